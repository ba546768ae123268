#pragma once
// The platform's buffer list: a count followed by that many buffers, laid out as one block so a
// list can be handed to C-style render code. Lists of any length are made by `AudioBufferListCreate`.
#include <cstddef>
#include <cstdint>
#include <memory>

struct AudioBuffer {
    std::uint32_t mNumberChannels = 0;
    std::uint32_t mDataByteSize = 0;
    void* mData = nullptr;
};

struct AudioBufferList {
    std::uint32_t mNumberBuffers = 0;
    AudioBuffer mBuffers[1];  // really mNumberBuffers entries
};

// Bytes taken by a list of n buffers (at least one buffer slot, as the platform lays it out).
std::size_t AudioBufferListByteSize(std::uint32_t numberBuffers);

struct AudioBufferListDeleter {
    void operator()(AudioBufferList* list) const noexcept;
};
using AudioBufferListPtr = std::unique_ptr<AudioBufferList, AudioBufferListDeleter>;

// A zeroed list of n buffers of one channel each. With bytesPerBuffer > 0 every buffer also gets
// that many zeroed, 16-byte aligned bytes of its own, in the same allocation; otherwise mData is null.
AudioBufferListPtr AudioBufferListCreate(std::uint32_t numberBuffers, std::uint32_t bytesPerBuffer = 0);

// Float view of buffer i (no checks: the render path calls it).
inline float* AudioBufferListChannel(const AudioBufferList* list, std::uint32_t i) {
    return static_cast<float*>(list->mBuffers[i].mData);
}
