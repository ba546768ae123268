#pragma once
// A PCM buffer: a format, a capacity in frames and a valid length. The sample memory is one zeroed
// block; in a deinterleaved format channel c starts at c * capacity samples (channels are contiguous).
// Only the channel-data view of the buffer's own sample type is present: `floatChannelData` for
// float32, `int16ChannelData` for int16, `int32ChannelData` for int32; the others are null.
// `audioBufferList` always describes the whole capacity with the buffer's own memory;
// `mutableAudioBufferList` starts the same and may be re-pointed and re-sized by its users.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audiotoolbox/AudioBufferList.hpp"
#include "platform/avfoundation/AVAudioFormat.hpp"

class AVAudioPCMBuffer {
public:
    // Null when the format is null or not linear PCM, or the memory cannot be had.
    static std::shared_ptr<AVAudioPCMBuffer> create(std::shared_ptr<AVAudioFormat> pcmFormat,
                                                    AVAudioFrameCount frameCapacity);

    const std::shared_ptr<AVAudioFormat>& format() const { return format_; }
    AVAudioFrameCount frameCapacity() const { return frameCapacity_; }
    AVAudioFrameCount frameLength() const { return frameLength_; }
    // A length above the capacity raises NSInvalidArgumentException.
    void setFrameLength(AVAudioFrameCount length);
    // Samples between two frames of one channel: the channel count when interleaved, else 1.
    std::size_t stride() const { return stride_; }

    float* const* floatChannelData() const { return floats_.empty() ? nullptr : floats_.data(); }
    std::int16_t* const* int16ChannelData() const { return int16s_.empty() ? nullptr : int16s_.data(); }
    std::int32_t* const* int32ChannelData() const { return int32s_.empty() ? nullptr : int32s_.data(); }

    const AudioBufferList* audioBufferList() const { return list_.get(); }
    AudioBufferList* mutableAudioBufferList() { return mutableList_.get(); }

    AVAudioPCMBuffer(const AVAudioPCMBuffer&) = delete;
    AVAudioPCMBuffer& operator=(const AVAudioPCMBuffer&) = delete;

private:
    AVAudioPCMBuffer() = default;
    std::shared_ptr<AVAudioFormat> format_;
    AVAudioFrameCount frameCapacity_ = 0;
    AVAudioFrameCount frameLength_ = 0;
    std::size_t stride_ = 1;
    std::unique_ptr<unsigned char[]> memory_;
    AudioBufferListPtr list_;
    AudioBufferListPtr mutableList_;
    std::vector<float*> floats_;
    std::vector<std::int16_t*> int16s_;
    std::vector<std::int32_t*> int32s_;
};
