/*
 * Holds decoded frames with a stream description worked out once at construction, plus
 * null-tolerant free functions over the shared pointer.
 */
#include "platform/avfoundation/CMSampleBuffer.hpp"

CMSampleBuffer::CMSampleBuffer(double sampleRate, std::uint32_t channels, CMTime presentationTimeStamp,
                               std::vector<double> samples)
    : pts_(presentationTimeStamp), samples_(std::move(samples)) {
    format_.mSampleRate = sampleRate;
    format_.mFormatID = kAudioFormatLinearPCM;
    format_.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
    // At least one channel, since numSamples() divides by this count.
    format_.mChannelsPerFrame = channels > 0 ? channels : 1;
    format_.mBitsPerChannel = 64;
    format_.mFramesPerPacket = 1;
    // Stereo gives 8 * 2 = 16 bytes a frame.
    format_.mBytesPerFrame = 8 * format_.mChannelsPerFrame;
    format_.mBytesPerPacket = format_.mBytesPerFrame;
}

CMTime CMSampleBuffer::duration() const {
    // The rate loses any fraction as a timescale; below 1 it becomes 0 and the duration is
    // invalid.
    return CMTimeMake(numSamples(), static_cast<CMTimeScale>(format_.mSampleRate));
}

CMItemCount CMSampleBufferGetNumSamples(const CMSampleBufferRef& buffer) { return buffer ? buffer->numSamples() : 0; }

CMTime CMSampleBufferGetPresentationTimeStamp(const CMSampleBufferRef& buffer) {
    return buffer ? buffer->presentationTimeStamp() : kCMTimeInvalid;
}
