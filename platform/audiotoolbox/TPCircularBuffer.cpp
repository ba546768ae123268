/*
 * Keeps a queue of audio buffer lists with their timestamps in a ring that one producer and one
 * consumer can use without a lock. Init maps the same memory twice in a row, so a record that runs
 * over the ring's end is still contiguous. The producer copies a list in and then advances tail;
 * the consumer reads the oldest record in place and then advances head. Both are running byte
 * counts, reduced modulo the length only to find an address, so equal counts mean empty.
 */
#include "platform/audiotoolbox/TPCircularBuffer.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {
// A record: this header, the list with its buffers, then each buffer's bytes, all 8-aligned.
struct RecordHeader {
    // Bytes of the whole record, header and padding included; consuming advances head by this
    // much.
    std::uint32_t size;
    std::uint32_t reserved;
    AudioTimeStamp timestamp;
};

constexpr std::uint64_t align8(std::uint64_t n) { return (n + 7) & ~std::uint64_t(7); }

// The list type already contains one buffer entry, so an empty list is given room for one as well.
std::uint64_t headerBytes(std::uint32_t buffers) {
    return align8(sizeof(RecordHeader)) + align8(AudioBufferListByteSize(std::max<std::uint32_t>(buffers, 1)));
}

AudioBufferList* listOf(RecordHeader* r) {
    return reinterpret_cast<AudioBufferList*>(reinterpret_cast<std::uint8_t*>(r) + align8(sizeof(RecordHeader)));
}

// For the producer's side, which owns tail and can read it relaxed. The acquire on head pairs with
// the consumer's release, so freed bytes are reused only after the consumer is done with them.
std::uint64_t freeBytes(const TPCircularBuffer* b) {
    return b->length - (b->tail.load(std::memory_order_relaxed) - b->head.load(std::memory_order_acquire));
}

// For the consumer's side: the acquire on tail makes the record's contents visible before they are
// read.
RecordHeader* front(TPCircularBuffer* b) {
    const std::uint64_t h = b->head.load(std::memory_order_relaxed);
    if (h == b->tail.load(std::memory_order_acquire)) return nullptr;
    return reinterpret_cast<RecordHeader*>(b->buffer + h % b->length);
}

std::uint32_t buffersFor(const AudioStreamBasicDescription* asbd) {
    return (asbd->mFormatFlags & kAudioFormatFlagIsNonInterleaved) ? std::max<std::uint32_t>(asbd->mChannelsPerFrame, 1)
                                                                   : 1;
}
}  // namespace

bool TPCircularBufferInit(TPCircularBuffer* b, std::uint32_t length) {
    if (!b) return false;
    // Releases an earlier mapping, so the buffer pointer must be null or come from a previous
    // Init.
    TPCircularBufferCleanup(b);
    const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    // Mappings work in whole pages: with 4096-byte pages, 5000 becomes 8192 and 0 becomes 4096.
    const std::uint64_t rounded = (std::max<std::uint64_t>(length, 1) + page - 1) / page * page;
    if (rounded > 0x80000000u) return false;
    const int fd = memfd_create("TPCircularBuffer", MFD_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ftruncate(fd, static_cast<off_t>(rounded)) == 0;
    // Reserves addresses for both copies first, so that the fixed mappings below replace only this
    // range.
    void* base = ok ? mmap(nullptr, 2 * rounded, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) : MAP_FAILED;
    ok = base != MAP_FAILED;
    auto* bytes = static_cast<std::uint8_t*>(base);
    ok = ok && mmap(bytes, rounded, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0) != MAP_FAILED &&
         mmap(bytes + rounded, rounded, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0) != MAP_FAILED;
    // The mappings keep the memory alive without the descriptor.
    close(fd);
    if (!ok) {
        if (base != MAP_FAILED) munmap(base, 2 * rounded);
        return false;
    }
    b->buffer = bytes;
    b->length = static_cast<std::uint32_t>(rounded);
    b->head.store(0);
    b->tail.store(0);
    return true;
}

void TPCircularBufferCleanup(TPCircularBuffer* b) {
    if (!b) return;
    if (b->buffer) munmap(b->buffer, 2 * std::size_t(b->length));
    b->buffer = nullptr;
    b->length = 0;
    b->head.store(0);
    b->tail.store(0);
}

void TPCircularBufferClear(TPCircularBuffer* b) {
    if (!b || !b->buffer) return;
    // Drops everything queued by catching head up with tail. It writes head, so it belongs to the
    // consumer's side.
    b->head.store(b->tail.load(std::memory_order_acquire), std::memory_order_release);
}

// Frames that fit in one further record, not in several. With 4096 bytes free, 112 header bytes
// and two buffers of 4 bytes a frame, it gives (4096 - 112 - 16) / 8 = 496.
std::uint32_t TPCircularBufferGetAvailableSpace(TPCircularBuffer* b, const AudioStreamBasicDescription* asbd) {
    if (!b || !b->buffer || !asbd || asbd->mBytesPerFrame == 0) return 0;
    const std::uint32_t buffers = buffersFor(asbd);
    const std::uint64_t room = freeBytes(b);
    const std::uint64_t overhead = headerBytes(buffers) + 8ull * buffers;  // padding of each buffer
    if (room <= overhead) return 0;
    return static_cast<std::uint32_t>((room - overhead) / (std::uint64_t(asbd->mBytesPerFrame) * buffers));
}

bool TPCircularBufferCopyAudioBufferList(TPCircularBuffer* b, const AudioBufferList* list, const AudioTimeStamp* ts) {
    if (!b || !b->buffer || !list) return false;
    const std::uint32_t buffers = list->mNumberBuffers;
    std::uint64_t size = headerBytes(buffers);
    for (std::uint32_t i = 0; i < buffers; ++i) size += align8(list->mBuffers[i].mDataByteSize);
    // The list is stored whole or not at all; on failure nothing has been written.
    if (size > freeBytes(b)) return false;

    const std::uint64_t t = b->tail.load(std::memory_order_relaxed);
    // In a 4096-byte ring, a 200-byte record at offset 4000 runs to 4200, and its last 104 bytes
    // appear at the ring's start through the second mapping.
    std::uint8_t* base = b->buffer + t % b->length;
    auto* r = new (base) RecordHeader{static_cast<std::uint32_t>(size), 0, ts ? *ts : AudioTimeStamp{}};
    AudioBufferList* copy = listOf(r);
    copy->mNumberBuffers = buffers;
    std::uint8_t* data = base + headerBytes(buffers);
    for (std::uint32_t i = 0; i < buffers; ++i) {
        const AudioBuffer& src = list->mBuffers[i];
        copy->mBuffers[i] = {src.mNumberChannels, src.mDataByteSize, data};
        if (src.mDataByteSize) {
            // A buffer with a size but no data is stored as silence.
            if (src.mData) std::memcpy(data, src.mData, src.mDataByteSize);
            else std::memset(data, 0, src.mDataByteSize);
        }
        data += align8(src.mDataByteSize);
    }
    // Publishes the record, so it must come after all the writes above.
    b->tail.store(t + size, std::memory_order_release);
    return true;
}

// The list points into the ring and stays valid only until it is consumed; calling again without
// consuming returns the same record.
AudioBufferList* TPCircularBufferNextBufferList(TPCircularBuffer* b, AudioTimeStamp* outTimestamp) {
    RecordHeader* r = b && b->buffer ? front(b) : nullptr;
    if (!r) return nullptr;
    if (outTimestamp) *outTimestamp = r->timestamp;
    return listOf(r);
}

void TPCircularBufferConsumeNextBufferList(TPCircularBuffer* b) {
    RecordHeader* r = b && b->buffer ? front(b) : nullptr;
    if (!r) return;
    b->head.store(b->head.load(std::memory_order_relaxed) + r->size, std::memory_order_release);
}

// Trims the front record in place. Taking 30 frames of 4 bytes from 400 bytes moves the data
// pointer by 120 and leaves 280. Asking for more than is left ends this record without touching
// the next.
void TPCircularBufferConsumeNextBufferListPartial(TPCircularBuffer* b, std::uint32_t frames,
                                                  const AudioStreamBasicDescription* asbd) {
    RecordHeader* r = b && b->buffer ? front(b) : nullptr;
    if (!r || !asbd) return;
    AudioBufferList* list = listOf(r);
    const std::uint64_t bytes = std::uint64_t(frames) * asbd->mBytesPerFrame;
    bool left = false;
    for (std::uint32_t i = 0; i < list->mNumberBuffers; ++i) {
        AudioBuffer& buf = list->mBuffers[i];
        const std::uint32_t take = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, buf.mDataByteSize));
        buf.mData = static_cast<std::uint8_t*>(buf.mData) + take;
        buf.mDataByteSize -= take;
        left = left || buf.mDataByteSize > 0;
    }
    // Space returns to the producer only once all buffers are used up; the header's size was not
    // trimmed, so head skips the full record.
    if (!left) TPCircularBufferConsumeNextBufferList(b);
}
