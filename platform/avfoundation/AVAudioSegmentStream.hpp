#pragma once
// A segment of a file streamed from disk for the player node: a reader thread (one for every
// stream of the process) reads ahead of the play position into a lock-free ring, converting the
// file's rate to the node's output rate on the way; the render thread only copies out of the ring.
// - The stream reads through its own file object, opened again from the file's URL, so the
//   caller's object is never read from two threads; memory stays at the ring and one read block
//   whatever the segment's length.
// - A render that finds the ring short plays silence for the missing frames (the node counts an
//   under-run) and goes on at the frame it should have reached (the reader drops what it has been passed by).
// - A read that fails (a file cut short or damaged while it plays) ends the segment at the frames
//   read so far.
#include <atomic>
#include <cstdint>
#include <memory>
#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/avfoundation/AVAudioRateConverter.hpp"

class AVAudioSegmentStream : public std::enable_shared_from_this<AVAudioSegmentStream> {
public:
    static constexpr std::uint32_t kRingFrames = 32768;
    static constexpr std::uint32_t kBlockFrames = 2048;

    // Throws the file's NSError when it cannot be opened again or is not float.
    static std::shared_ptr<AVAudioSegmentStream> create(const AVAudioFile& file, AVAudioFramePosition startingFrame,
                                                        AVAudioFrameCount frameCount, double outputRate);
    ~AVAudioSegmentStream();

    std::uint32_t channels() const { return channels_; }
    // Frames the segment gives at the output rate; lowered when a read fails.
    std::int64_t length() const { return length_.load(std::memory_order_acquire); }
    // Reads ahead until the ring holds `frames` (or is full, or the segment is read); caller's thread.
    void prefill(std::uint32_t frames);
    // Stops reading (the item was stopped or interrupted).
    void cancel() { cancelled_.store(true, std::memory_order_release); }

    // Render thread: hands what the ring holds of frames [from, from + n) to
    // copy(channel, data, count, offset), piece by contiguous piece, and returns how many it held.
    // `advance` moves the play position on (also past frames the ring did not hold).
    template <class Copy>
    std::uint32_t available(std::int64_t from, std::uint32_t n, Copy&& copy) const {
        const std::int64_t written = written_.load(std::memory_order_acquire);
        const std::int64_t have = written > from ? written - from : 0;
        const auto take = static_cast<std::uint32_t>(std::min<std::int64_t>(have, n));
        std::uint32_t done = 0;
        while (done < take) {
            const auto slot = static_cast<std::uint32_t>((from + done) % kRingFrames);
            const std::uint32_t piece = std::min<std::uint32_t>(take - done, kRingFrames - slot);
            for (std::uint32_t c = 0; c < channels_; ++c) copy(c, ring_[c].data() + slot, piece, done);
            done += piece;
        }
        return take;
    }
    // Whether the ring holds everything up to `end` that the segment has.
    bool holds(std::int64_t end) const {
        return finished() || written_.load(std::memory_order_acquire) >= std::min(end, length());
    }
    void advance(std::int64_t position) { read_.store(position, std::memory_order_release); }

    // Has the reader look at once rather than at its next poll (not from a real-time thread).
    static void wakeReader();

    // Reader thread.
    bool fill(std::uint32_t upTo = kRingFrames);
    bool finished() const { return finished_.load(std::memory_order_acquire) || cancelled_.load(); }

private:
    AVAudioSegmentStream() = default;
    void produce(std::uint32_t frames);

    std::shared_ptr<AVAudioFile> file_;
    std::uint32_t channels_ = 0;
    AVAudioFramePosition fileStart_ = 0;
    AVAudioFramePosition fileEnd_ = 0;  // past the segment's last file frame
    std::unique_ptr<AVAudioRateConverter> converter_;
    std::shared_ptr<AVAudioPCMBuffer> block_;
    std::vector<std::vector<float>> converted_;
    std::vector<float*> convertedPointers_;
    std::vector<std::vector<float>> ring_;
    std::mutex fillMutex_;                 // reader thread and prefill
    std::int64_t produced_ = 0;            // output frames made so far
    std::atomic<std::int64_t> written_{0};  // ring holds output frames below this
    std::atomic<std::int64_t> read_{0};     // the render's play position
    std::atomic<std::int64_t> length_{0};
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancelled_{false};
};
