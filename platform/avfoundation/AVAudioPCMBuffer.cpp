/*
 * Builds a PCM buffer in which one memory block serves two buffer lists and a typed table of
 * channel pointers. create checks the format and the size first, then allocates, then points both
 * lists and the matching table into the block. It returns a finished buffer or null.
 */
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"

#include <limits>
#include <new>

#include "platform/foundation/NSException.hpp"

std::shared_ptr<AVAudioPCMBuffer> AVAudioPCMBuffer::create(std::shared_ptr<AVAudioFormat> format,
                                                           AVAudioFrameCount frameCapacity) {
    if (!format || format->commonFormat() == AVAudioCommonFormat::otherFormat || format->channelCount() == 0)
        return nullptr;
    const auto& asbd = format->streamDescription();
    const std::uint32_t channels = format->channelCount();
    const bool interleaved = format->isInterleaved();
    const std::uint32_t buffers = interleaved ? 1 : channels;
    const std::uint64_t bytesPerFrame = asbd.mBytesPerFrame;  // per buffer
    // The product is taken in 64 bits and then checked, because mDataByteSize holds only 32.
    // 0xFFFFFFFF frames of 4 bytes are 17179869180 bytes and are refused before anything is
    // allocated.
    const std::uint64_t bufferBytes = bytesPerFrame * frameCapacity;
    if (bytesPerFrame == 0 || bufferBytes > std::numeric_limits<std::uint32_t>::max()) return nullptr;

    std::shared_ptr<AVAudioPCMBuffer> b(new AVAudioPCMBuffer());
    b->format_ = std::move(format);
    b->frameCapacity_ = frameCapacity;
    b->stride_ = interleaved ? channels : 1;
    try {
        std::size_t total = static_cast<std::size_t>(bufferBytes) * buffers;
        // The trailing parentheses zero the memory. A capacity of 0 still gets one byte, so the
        // pointers taken from the block below are not null.
        b->memory_.reset(new unsigned char[total == 0 ? 1 : total]());
        b->list_ = AudioBufferListCreate(buffers);
        b->mutableList_ = AudioBufferListCreate(buffers);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (std::uint32_t i = 0; i < buffers; ++i) {
        AudioBuffer buf{interleaved ? channels : 1u, static_cast<std::uint32_t>(bufferBytes),
                        b->memory_.get() + bufferBytes * i};
        b->list_->mBuffers[i] = buf;
        b->mutableList_->mBuffers[i] = buf;
    }
    // Channel pointers: one per channel when deinterleaved, the single interleaved run otherwise.
    auto pointers = [&](auto& out, auto* base) {
        using T = std::remove_pointer_t<decltype(base)>;
        for (std::uint32_t i = 0; i < buffers; ++i)
            out.push_back(reinterpret_cast<T*>(b->memory_.get() + bufferBytes * i));
    };
    // Only one table is filled. Interleaved stereo floats give a single pointer with a stride of
    // 2; a format outside these three leaves all tables empty.
    switch (b->format_->commonFormat()) {
        case AVAudioCommonFormat::pcmFormatFloat32: pointers(b->floats_, static_cast<float*>(nullptr)); break;
        case AVAudioCommonFormat::pcmFormatInt16: pointers(b->int16s_, static_cast<std::int16_t*>(nullptr)); break;
        case AVAudioCommonFormat::pcmFormatInt32: pointers(b->int32s_, static_cast<std::int32_t*>(nullptr)); break;
        default: break;
    }
    return b;
}

void AVAudioPCMBuffer::setFrameLength(AVAudioFrameCount length) {
    if (length > frameCapacity_)
        NSException::raise(NSInvalidArgumentException, "frameLength exceeds frameCapacity");
    frameLength_ = length;
}
