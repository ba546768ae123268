/*
 * Builds a buffer list and its sample memory as one aligned block, so a single delete frees both
 * and the data pointers die with the list.
 */
#include "platform/audiotoolbox/AudioBufferList.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
constexpr std::size_t kAlign = 16;
// Rounds up to a multiple of 16, so 40 becomes 48.
std::size_t roundUp(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
}  // namespace

std::size_t AudioBufferListByteSize(std::uint32_t numberBuffers) {
    std::uint32_t slots = numberBuffers == 0 ? 1 : numberBuffers;
    return offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * slots;
}

// The alignment must match the one given to operator new.
void AudioBufferListDeleter::operator()(AudioBufferList* list) const noexcept {
    ::operator delete(static_cast<void*>(list), std::align_val_t(kAlign));
}

AudioBufferListPtr AudioBufferListCreate(std::uint32_t numberBuffers, std::uint32_t bytesPerBuffer) {
    std::size_t head = roundUp(AudioBufferListByteSize(numberBuffers));
    std::size_t each = roundUp(bytesPerBuffer);
    std::size_t total = head + each * numberBuffers;
    void* block = ::operator new(total, std::align_val_t(kAlign));
    std::memset(block, 0, total);
    auto* list = static_cast<AudioBufferList*>(block);
    list->mNumberBuffers = numberBuffers;
    // With 64-bit pointers, 3 buffers of 40 bytes give a 64-byte head, then data at offsets 64,
    // 112 and 160.
    auto* data = static_cast<unsigned char*>(block) + head;
    for (std::uint32_t i = 0; i < numberBuffers; ++i) {
        list->mBuffers[i].mNumberChannels = 1;
        list->mBuffers[i].mDataByteSize = bytesPerBuffer;
        list->mBuffers[i].mData = bytesPerBuffer ? data + each * i : nullptr;
    }
    return AudioBufferListPtr(list);
}
