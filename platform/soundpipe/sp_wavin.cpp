/*
 * Streams a WAV file through a small cache shared by a reader thread and the thread that asks for
 * samples. Reads publish the play head and bump a request counter; the reader wakes, works out
 * which blocks are wanted and fills slots with them. Each slot's atomic block number tells whether
 * its data can be used, so no mutex is involved. Opening a file builds a new Stream, and
 * destroying a Stream stops and joins its reader before the file is closed.
 */
#include "platform/soundpipe/sp_wavin.hpp"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {
// At 44.1 kHz a block lasts about 93 ms, so two blocks ahead give the reader roughly 186 ms.
constexpr std::int64_t blockFrames = 4096;
constexpr std::size_t slotCount = 8;

// One cached block. The reader thread alone changes `block` and refills `data`; other threads only
// read them.
struct Slot {
    std::atomic<std::int64_t> block{-1};  // -1 while empty or being filled
    std::vector<float> data;              // blockFrames × channels, allocated at open
};

// One open file with its reader thread; replaced whole when another file is opened.
struct Stream {
    SNDFILE* file = nullptr;
    double sampleRate = 0;
    std::uint32_t channels = 0;
    std::int64_t frames = 0;
    std::array<Slot, slotCount> slots;
    std::atomic<std::int64_t> headFrame{0};
    std::atomic<int> direction{1};
    std::atomic<std::int64_t> loopFrame{0};
    std::atomic<std::uint64_t> requests{0};  // bumped to wake the reader
    // Starts at a value that requests does not have, so the stream counts as unsettled until the
    // first pass is done.
    std::atomic<std::uint64_t> served{~std::uint64_t{0}};  // the requests the reader has answered
    std::atomic<bool> quit{false};
    std::atomic<std::uint64_t> misses{0}, blocksRead{0};
    std::vector<float> scratch;
    std::thread reader;
    std::thread::id readerId;

    ~Stream() {
        // quit is set before the counter is bumped, so the reader sees it when it wakes. The join
        // must precede sf_close, since the reader may still be inside a read.
        quit.store(true);
        requests.fetch_add(1);
        requests.notify_one();
        if (reader.joinable()) reader.join();
        if (file) sf_close(file);
    }

    // The count must change as well as the notification be sent, because the reader's wait returns
    // only once the value differs from the one it saw.
    void wake() {
        requests.fetch_add(1, std::memory_order_release);
        requests.notify_one();
    }

    void readBlock(Slot& slot, std::int64_t block) {
        assert(std::this_thread::get_id() == readerId && "the file is read on the reader thread only");
        // Withdraws the slot before its data changes, so a lookup for the old block no longer
        // matches.
        slot.block.store(-1, std::memory_order_release);
        const std::int64_t start = block * blockFrames;
        const std::int64_t count = std::min(blockFrames, frames - start);
        // Zeros fill the rest of a short last block. After a failed seek the whole block is
        // published as silence, so it is not requested again while cached.
        std::fill(slot.data.begin(), slot.data.end(), 0.0f);
        if (count > 0 && sf_seek(file, start, SEEK_SET) == start) sf_readf_float(file, slot.data.data(), count);
        blocksRead.fetch_add(1, std::memory_order_relaxed);
        // The release store comes last, so a thread that sees this number also sees the data.
        slot.block.store(block, std::memory_order_release);
    }

    void run() {
        readerId = std::this_thread::get_id();
        const std::int64_t lastBlock = frames > 0 ? (frames - 1) / blockFrames : -1;
        // The counter is read before the play head. A request that arrives during the pass then
        // makes the wait below return at once instead of being missed.
        std::uint64_t seen = requests.load(std::memory_order_acquire);
        while (!quit.load()) {
            const std::int64_t head = headFrame.load(std::memory_order_acquire) / blockFrames;
            const int dir = direction.load(std::memory_order_acquire);
            // With the head in block 5 moving forwards and the loop at frame 0, blocks 5, 6, 7 and
            // 0 are wanted, most urgent first.
            const std::int64_t wanted[] = {head, head + dir, head + 2 * dir,
                                           loopFrame.load(std::memory_order_acquire) / blockFrames};
            auto isWanted = [&](std::int64_t b) { return std::find(std::begin(wanted), std::end(wanted), b) != std::end(wanted); };
            for (std::int64_t b : wanted) {
                // Near either end of the file some wanted blocks do not exist; an empty file has
                // lastBlock -1 and reads nothing.
                if (b < 0 || b > lastBlock) continue;
                bool cached = false;
                for (auto& s : slots) cached = cached || s.block.load(std::memory_order_acquire) == b;
                if (cached) continue;
                // An empty slot first, so blocks still cached stay for a later jump back.
                Slot* target = nullptr;
                for (auto& s : slots)
                    if (s.block.load(std::memory_order_acquire) < 0) {
                        target = &s;
                        break;
                    }
                // With no empty slot, the first one holding an unwanted block is reused. At most
                // four of the eight slots can be wanted, so one is found.
                for (auto& s : slots)
                    if (!target && !isWanted(s.block.load(std::memory_order_acquire))) target = &s;
                if (target) readBlock(*target, b);
            }
            // Records the count seen before this pass, not the current one, so later requests
            // still show as unserved.
            served.store(seen, std::memory_order_release);
            requests.wait(seen, std::memory_order_acquire);
            seen = requests.load(std::memory_order_acquire);
        }
    }
};
}  // namespace

// `stream` is the pointer the reading functions load; `owned` holds the same object and controls
// its lifetime.
struct sp_wavin {
    std::atomic<Stream*> stream{nullptr};
    std::unique_ptr<Stream> owned;
    std::atomic<std::int64_t> lastBlock{-1};
    std::atomic<std::size_t> lastSlot{0};  // where the last read found its block
};

int sp_wavin_create(sp_wavin** p) {
    *p = new sp_wavin();
    return SP_OK;
}

int sp_wavin_destroy(sp_wavin** p) {
    if (!p || !*p) return SP_NOT_OK;
    // Destroys the owned Stream as well, which waits for its reader thread to finish.
    delete *p;
    *p = nullptr;
    return SP_OK;
}

// A refusal returns before p is touched, so a file opened earlier stays in use.
int sp_wavin_init(sp_data*, sp_wavin* p, const char* filename) {
    if (!p || !filename) return SP_NOT_OK;
    SF_INFO info{};
    SNDFILE* file = sf_open(filename, SFM_READ, &info);
    if (!file) return SP_NOT_OK;
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV && (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAVEX) {
        sf_close(file);
        return SP_NOT_OK;
    }
    auto stream = std::make_unique<Stream>();
    stream->file = file;
    stream->sampleRate = info.samplerate;
    stream->channels = static_cast<std::uint32_t>(std::max(info.channels, 0));
    stream->frames = info.frames;
    // Every slot is allocated before the thread starts; from then on the buffers are only
    // refilled.
    for (auto& s : stream->slots) s.data.assign(static_cast<std::size_t>(blockFrames) * std::max(1u, stream->channels), 0.0f);
    Stream* raw = stream.get();
    stream->reader = std::thread([raw] { raw->run(); });
    // Opening happens off the render thread, which callers stop from reading this reader first.
    p->stream.store(raw, std::memory_order_release);
    // Dropping the previous Stream here joins its thread and closes its file, after the new
    // pointer has been published.
    p->owned = std::move(stream);
    // The first read then counts as a block change and wakes the reader, but says nothing about
    // direction.
    p->lastBlock.store(-1);
    return SP_OK;
}

SPFLOAT sp_wavin_get_sample(sp_data* sp, sp_wavin* p, SPFLOAT index) {
    Stream* s = p ? p->stream.load(std::memory_order_acquire) : nullptr;
    // Written as a negated comparison so that NaN is rejected too.
    if (!s || s->channels == 0 || !(index >= 0)) return 0;
    const std::uint32_t ch = s->channels;
    const auto i0 = static_cast<std::int64_t>(index);
    const double frac = static_cast<double>(index) - static_cast<double>(i0);
    // In stereo, index 5.25 becomes frame 2.25 of channel 1.
    return sp_wavin_get_sample_at(sp, p, static_cast<double>(i0 / ch) + frac, static_cast<std::uint32_t>(i0 % ch));
}

SPFLOAT sp_wavin_get_sample_at(sp_data*, sp_wavin* p, double position, std::uint32_t channel) {
    Stream* s = p ? p->stream.load(std::memory_order_acquire) : nullptr;
    if (!s || channel >= s->channels || !(position >= 0) || position >= static_cast<double>(s->frames)) return 0;
    const std::uint32_t ch = s->channels;
    const auto frame = static_cast<std::int64_t>(position);
    const double frac = position - static_cast<double>(frame);

    // Follow the play head: the reader prefetches around it, in the direction it moves.
    const std::int64_t block = frame / blockFrames;
    // The reader is woken only when the head enters another block, not for each sample.
    if (p->lastBlock.load(std::memory_order_relaxed) != block) {
        const std::int64_t last = p->lastBlock.exchange(block, std::memory_order_relaxed);
        // Only a step to a neighbouring block tells the direction: a loop's wrap jumps back
        // while the play head keeps moving forwards.
        if (last >= 0 && (block == last + 1 || block == last - 1))
            s->direction.store(block < last ? -1 : 1, std::memory_order_release);
        s->headFrame.store(frame, std::memory_order_release);
        s->wake();
    }
    // Looks a frame up in the cache and returns false when its block is absent; a frame past the
    // end counts as a found 0, so the last sample fades towards silence.
    auto read = [&](std::int64_t f, float& out) {
        if (f >= s->frames) {
            out = 0;
            return true;
        }
        const std::int64_t b = f / blockFrames;
        // Searching starts at the slot that matched last, which usually still holds the block.
        const std::size_t hint = p->lastSlot.load(std::memory_order_relaxed);
        for (std::size_t k = 0; k < slotCount; ++k) {
            const std::size_t i = (hint + k) % slotCount;
            Slot& slot = s->slots[i];
            if (slot.block.load(std::memory_order_acquire) != b) continue;
            out = slot.data[static_cast<std::size_t>((f - b * blockFrames) * ch + channel)];
            // A slot refilled meanwhile no longer holds this block.
            if (slot.block.load(std::memory_order_acquire) != b) continue;
            if (i != hint) p->lastSlot.store(i, std::memory_order_relaxed);
            return true;
        }
        return false;
    };
    float a = 0, b = 0;
    // Wakes the reader even if the head is still in the same block, since the block-change test
    // above would stay silent.
    if (!read(frame, a)) {
        s->misses.fetch_add(1, std::memory_order_relaxed);
        s->headFrame.store(frame, std::memory_order_release);
        s->wake();
        return 0;
    }
    if (frac == 0) return a;
    // At frame 4095.5 the neighbour lies in the next block. If that is not cached, the current
    // sample is held and no miss is counted.
    if (!read(frame + 1, b)) b = a;
    return static_cast<SPFLOAT>(a + (b - a) * frac);
}

void sp_wavin_seek(sp_data*, sp_wavin* p, std::uint64_t sample) {
    Stream* s = p ? p->stream.load(std::memory_order_acquire) : nullptr;
    if (!s || s->channels == 0) return;
    // Stereo sample 9000 is frame 4500, in block 1. Targets past the end are held to the last
    // frame.
    const auto frame = std::min<std::int64_t>(static_cast<std::int64_t>(sample / s->channels), std::max<std::int64_t>(s->frames - 1, 0));
    s->headFrame.store(frame, std::memory_order_release);
    // Stops the next read from treating the jump as a step to a neighbouring block, which could
    // turn the prefetch direction.
    p->lastBlock.store(frame / blockFrames, std::memory_order_relaxed);
    s->wake();
}

void sp_wavin_reset_to_start(sp_data* sp, sp_wavin* p) { sp_wavin_seek(sp, p, 0); }

void sp_wavin_set_loop_start(sp_data*, sp_wavin* p, std::uint64_t frame) {
    Stream* s = p ? p->stream.load(std::memory_order_acquire) : nullptr;
    if (!s) return;
    // Held to the last frame, so the loop block is one that exists in a non-empty file.
    s->loopFrame.store(std::min<std::int64_t>(static_cast<std::int64_t>(frame), std::max<std::int64_t>(s->frames - 1, 0)));
    s->wake();
}

// This and the getters below return 0 while no file is open.
double sp_wavin_sample_rate(const sp_wavin* p) {
    auto* s = p ? p->stream.load() : nullptr;
    return s ? s->sampleRate : 0;
}
std::uint32_t sp_wavin_channels(const sp_wavin* p) {
    auto* s = p ? p->stream.load() : nullptr;
    return s ? s->channels : 0;
}
std::uint64_t sp_wavin_total_samples(const sp_wavin* p) {
    auto* s = p ? p->stream.load() : nullptr;
    return s ? static_cast<std::uint64_t>(s->frames) * s->channels : 0;
}
std::uint64_t sp_wavin_misses(const sp_wavin* p) {
    auto* s = p ? p->stream.load() : nullptr;
    return s ? s->misses.load() : 0;
}
// With no file open there is nothing to wait for, so the answer is true. Otherwise a request made
// after the reader's last pass began keeps it false until another pass ends.
bool sp_wavin_settled(const sp_wavin* p) {
    auto* s = p ? p->stream.load() : nullptr;
    return !s || s->served.load(std::memory_order_acquire) == s->requests.load(std::memory_order_acquire);
}
std::uint64_t sp_wavin_blocks_read(const sp_wavin* p) {
    auto* s = p ? p->stream.load() : nullptr;
    return s ? s->blocksRead.load() : 0;
}
