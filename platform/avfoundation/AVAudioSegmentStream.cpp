/*
 * Reads each stream's file on one shared background thread and leaves the samples, converted when
 * the rates differ, in the stream's ring. create opens and clamps the segment and lists the
 * stream; the thread then calls fill, which has produce make blocks of up to 2048 frames, copies
 * them into the ring and publishes the new end in written_. The play position comes back through
 * read_, so reader and render thread share only atomics and the ring. A failed read lowers
 * length_, and reaching length_ finishes the stream and takes it off the list.
 */
#include "platform/avfoundation/AVAudioSegmentStream.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <thread>

#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/foundation/NSError.hpp"

namespace {
// One thread reads ahead for every stream; it polls, so the render thread never wakes it.
class ReaderThread {
public:
    static ReaderThread& shared() {
        static ReaderThread thread;
        return thread;
    }
    // Notifies without the lock; a wake-up that falls between two waits is lost, and the 1 ms poll
    // makes up for it.
    void wake() { wake_.notify_all(); }
    // Held weakly, so being listed here does not keep a stream alive.
    void add(std::weak_ptr<AVAudioSegmentStream> stream) {
        std::lock_guard<std::mutex> lock(mutex_);
        streams_.push_back(std::move(stream));
    }
    ~ReaderThread() {
        {
            // Scoped so that the lock is free again before join: run() needs it to return from its
            // wait and see quit_.
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    ReaderThread() : thread_([this] { run(); }) {}
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!quit_) {
            wake_.wait_for(lock, std::chrono::milliseconds(1));
            // Works on a copy, so the disk reads in fill() run unlocked and add() does not wait
            // for them.
            auto streams = streams_;
            lock.unlock();
            for (const auto& weak : streams)
                if (auto s = weak.lock()) s->fill();
            streams.clear();  // the last owner may be here: let it go outside the lock
            lock.lock();
            std::erase_if(streams_, [](const auto& w) {
                auto s = w.lock();
                return !s || s->finished();
            });
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::weak_ptr<AVAudioSegmentStream>> streams_;
    bool quit_ = false;
    // Declared last: run() starts during construction and uses the members above, which must exist
    // by then.
    std::thread thread_;
};
}  // namespace

std::shared_ptr<AVAudioSegmentStream> AVAudioSegmentStream::create(const AVAudioFile& file,
                                                                   AVAudioFramePosition startingFrame,
                                                                   AVAudioFrameCount frameCount, double outputRate) {
    std::shared_ptr<AVAudioSegmentStream> s(new AVAudioSegmentStream);
    s->file_ = AVAudioFile::forReading(file.url());
    const auto& format = s->file_->processingFormat();
    // Interleaved mono passes, since with one channel both layouts are the same.
    if (format->commonFormat() != AVAudioCommonFormat::pcmFormatFloat32 ||
        (format->isInterleaved() && format->channelCount() > 1))
        throw NSError(NSOSStatusErrorDomain, kAudioFileUnsupportedDataFormatError);
    const AVAudioFramePosition length = s->file_->length();
    // A start past the end gives an empty segment. With a length of 1000, start 900 and count 500
    // give 100 frames, file frames 900 to 999.
    startingFrame = std::clamp<AVAudioFramePosition>(startingFrame, 0, length);
    const AVAudioFramePosition frames = std::min<AVAudioFramePosition>(frameCount, length - startingFrame);
    s->fileStart_ = startingFrame;
    s->fileEnd_ = startingFrame + frames;
    s->file_->setFramePosition(startingFrame);
    s->channels_ = format->channelCount();
    const double fileRate = format->sampleRate();
    s->block_ = AVAudioPCMBuffer::create(format, kBlockFrames);
    if (!s->block_ || !s->block_->floatChannelData()) throw NSError(NSOSStatusErrorDomain, kAudioFileUnsupportedDataFormatError);
    std::int64_t out = frames;
    if (outputRate > 0 && outputRate != fileRate) {
        s->converter_ = std::make_unique<AVAudioRateConverter>(fileRate, outputRate, s->channels_, kBlockFrames / 2,
                                                               kBlockFrames);
        s->converted_.assign(s->channels_, std::vector<float>(kBlockFrames, 0.0f));
        // These pointers go stale if converted_ is resized, so its vectors keep this size.
        for (auto& c : s->converted_) s->convertedPointers_.push_back(c.data());
        // For example, 1000 file frames from 44100 to 48000 Hz give 1088 output frames.
        out = std::llround(double(frames) * outputRate / fileRate);
    }
    s->length_.store(out);
    s->ring_.assign(s->channels_, std::vector<float>(kRingFrames, 0.0f));
    // Comes last because the reader thread may call fill() as soon as the stream is listed.
    ReaderThread::shared().add(s);
    return s;
}

AVAudioSegmentStream::~AVAudioSegmentStream() = default;

void AVAudioSegmentStream::wakeReader() { ReaderThread::shared().wake(); }

// fill works in blocks, so prefill(3000) on a new, long segment makes 4096 frames.
void AVAudioSegmentStream::prefill(std::uint32_t frames) { fill(std::min(frames, kRingFrames)); }

// Makes the next `frames` output frames in block_ (same rate) or converted_; a failed read ends
// the segment where the good frames end.
void AVAudioSegmentStream::produce(std::uint32_t frames) {
    // Reads up to n frames, stopping at fileEnd_, and pads the rest with silence; returns the
    // count of real frames.
    auto readInto = [&](float* const* into, std::uint32_t n) -> std::uint32_t {
        std::uint32_t got = 0;
        const AVAudioFramePosition left = fileEnd_ - file_->framePosition();
        const auto want = static_cast<std::uint32_t>(std::clamp<AVAudioFramePosition>(left, 0, n));
        if (want > 0 && !finished_.load()) {
            try {
                file_->read(*block_, want);
                got = block_->frameLength();
            } catch (const NSError&) {
                got = 0;
            }
        }
        for (std::uint32_t c = 0; c < channels_; ++c) {
            // Without a converter the target is block_ itself, and memcpy must not be given
            // overlapping ranges.
            if (into != block_->floatChannelData()) std::memcpy(into[c], block_->floatChannelData()[c], got * sizeof(float));
            std::fill(into[c] + got, into[c] + n, 0.0f);
        }
        return got;
    };
    if (!converter_) {
        const std::uint32_t got = readInto(block_->floatChannelData(), frames);
        // fill never asks past the segment's end, so a short read here is a failure. With 4096
        // frames made and 500 read, the length becomes 4596.
        if (got < frames) length_.store(produced_ + got, std::memory_order_release);
        return;
    }
    bool failed = false;
    converter_->render(convertedPointers_.data(), frames, [&](float* const* into, std::uint32_t n) {
        const AVAudioFramePosition before = file_->framePosition();
        const std::uint32_t got = readInto(into, n);
        // Running short at fileEnd_ is normal, as the converter may want input beyond it; only a
        // shortfall before it counts, and only the first one.
        if (got < n && before + got < fileEnd_ && !failed) {
            failed = true;
            const double ratio = converter_->outputRate() / converter_->inputRate();
            // From 44100 to 48000 Hz, 4410 good file frames end the segment at output frame 4800.
            const auto end = std::llround(double(before + got - fileStart_) * ratio);
            // Kept at or above produced_, since those frames are already published, and never
            // above the old length.
            length_.store(std::max<std::int64_t>(produced_, std::min<std::int64_t>(end, length_.load())));
        }
    });
}

bool AVAudioSegmentStream::fill(std::uint32_t upTo) {
    std::lock_guard<std::mutex> lock(fillMutex_);
    bool worked = false;
    for (;;) {
        if (cancelled_.load(std::memory_order_acquire)) return worked;
        const std::int64_t length = length_.load(std::memory_order_acquire);
        if (produced_ >= length) {
            finished_.store(true, std::memory_order_release);
            return worked;
        }
        const std::int64_t read = read_.load(std::memory_order_acquire);
        const std::int64_t ahead = produced_ > read ? produced_ - read : 0;
        // Also stops when a whole block no longer fits, as with 31000 frames ahead (1768 free), so
        // unplayed frames are not overwritten.
        if (ahead >= upTo || kRingFrames - ahead < kBlockFrames) return worked;
        const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(kBlockFrames, length - produced_));
        produce(n);
        // Computed again because produce may have lowered length_.
        const std::int64_t made = std::min<std::int64_t>(n, length_.load(std::memory_order_acquire) - produced_);
        float* const* from = converter_ ? convertedPointers_.data() : block_->floatChannelData();
        // Frames the render has passed are still produced, to keep file and converter in step, but
        // not copied. With produced_ at 4096 and read at 5000, copying starts at index 904 of the
        // block.
        for (std::int64_t f = std::max(produced_, read); f < produced_ + made; ++f) {
            const auto slot = static_cast<std::size_t>(f % kRingFrames);
            for (std::uint32_t c = 0; c < channels_; ++c) ring_[c][slot] = from[c][f - produced_];
        }
        produced_ += std::max<std::int64_t>(made, 0);
        // Stored after the samples with release order, so a render that acquires this value also
        // sees them.
        written_.store(produced_, std::memory_order_release);
        worked = true;
    }
}
