#pragma once
// A lock-free single-producer single-consumer queue of audio buffer lists, each record kept with
// its time stamp, its buffer count and each buffer's byte size. One thread appends, one other
// thread peeks and consumes (clearing counts as consuming); neither ever waits or allocates.
// Decided here:
// - The ring's length is the length asked for rounded up to whole memory pages, and its pages are
//   mapped twice in a row, so every record is contiguous wherever it starts.
// - Free space in frames is the largest append that would succeed now for a list of the given
//   stream description (one buffer per channel when it is non-interleaved, else one), record
//   header included.
// - A peeked list points into the ring and stays valid until it is consumed. A partial consume
//   moves every buffer of the record on by the frames taken (bytes per frame of the description);
//   a record left with nothing is removed.
#include <atomic>
#include <cstdint>

#include "platform/audiotoolbox/AudioBufferList.hpp"
#include "platform/audiotoolbox/AudioStreamBasicDescription.hpp"
#include "platform/audiotoolbox/AudioTimeStamp.hpp"

struct TPCircularBuffer {
    std::uint8_t* buffer = nullptr;  // 2 × length bytes of address space over length bytes of memory
    std::uint32_t length = 0;
    std::atomic<std::uint64_t> head{0};  // consumer position (bytes, ever-growing)
    std::atomic<std::uint64_t> tail{0};  // producer position
};

// False when the memory cannot be had (the buffer stays empty and unusable).
bool TPCircularBufferInit(TPCircularBuffer* buffer, std::uint32_t length);
void TPCircularBufferCleanup(TPCircularBuffer* buffer);
// Consumer side: drops every queued record.
void TPCircularBufferClear(TPCircularBuffer* buffer);

// Producer side.
std::uint32_t TPCircularBufferGetAvailableSpace(TPCircularBuffer* buffer, const AudioStreamBasicDescription* asbd);
// Appends a copy of the list (each buffer's mDataByteSize bytes) with the time stamp (zero when
// null). False, nothing queued, when there is no room or the list is null.
bool TPCircularBufferCopyAudioBufferList(TPCircularBuffer* buffer, const AudioBufferList* bufferList,
                                         const AudioTimeStamp* timestamp);

// Consumer side. The oldest record's list, or null when none is queued; its stamp into *outTimestamp.
AudioBufferList* TPCircularBufferNextBufferList(TPCircularBuffer* buffer, AudioTimeStamp* outTimestamp);
void TPCircularBufferConsumeNextBufferList(TPCircularBuffer* buffer);
// Takes `frames` frames from the front of the oldest record.
void TPCircularBufferConsumeNextBufferListPartial(TPCircularBuffer* buffer, std::uint32_t frames,
                                                  const AudioStreamBasicDescription* asbd);
