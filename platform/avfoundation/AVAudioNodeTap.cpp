/*
 * Moves audio from the render thread to the tap thread through a ring with one writer and one
 * reader. push alone advances written_ and deliver alone advances read_. Both are running totals
 * of frames, so their difference is the number of frames waiting, and only the modulo with
 * capacity_ turns one into a ring position. Samples lie channel after channel, capacity_ floats
 * for each.
 */
#include "platform/avfoundation/AVAudioNodeTap.hpp"

#include <algorithm>
#include <cstring>

#include "platform/audiotoolbox/HostTime.hpp"
#include "platform/avfoundation/AVAudioChannelMapping.hpp"

AVAudioNodeTap::AVAudioNodeTap(AVAudioNodeBus bus, AVAudioFrameCount bufferSize, std::shared_ptr<AVAudioFormat> format,
                               AVAudioNodeTapBlock block)
    : bus_(bus), bufferSize_(bufferSize == 0 ? 4096 : bufferSize), format_(std::move(format)), block_(std::move(block)) {
    channels_ = format_ ? format_->channelCount() : 2;
    // The ring holds at least eight buffers and at least 32768 frames: a bufferSize of 4096 gives
    // 32768, one of 8192 gives 65536.
    capacity_ = std::max<std::size_t>({std::size_t(bufferSize_) * 8, 32768});
    ring_.assign(capacity_ * channels_, 0.0f);
    staging_ = AudioBufferListCreate(channels_);
}

void AVAudioNodeTap::push(const AudioBufferList* data, AUAudioFrameCount frames, const AudioTimeStamp& ts) {
    if (isRemoved() || frames == 0) return;
    const std::uint64_t w = written_.load(std::memory_order_relaxed);
    const std::uint64_t r = read_.load(std::memory_order_acquire);
    // A cycle goes in whole or not at all. With a capacity of 32768 and 32500 frames waiting, a
    // cycle of 512 would need 33012, so it is dropped and counted.
    if (w - r + frames > capacity_) {
        dropped_.fetch_add(frames, std::memory_order_relaxed);
        return;
    }
    if (!started_.load(std::memory_order_relaxed)) {
        firstSampleTime_.store(ts.mSampleTime, std::memory_order_relaxed);
        firstHostTime_.store(ts.mHostTime, std::memory_order_relaxed);
        started_.store(true, std::memory_order_release);
    }
    // Up to two runs because of the wrap; each run maps the bus channels onto the tap's.
    std::size_t pos = w % capacity_;
    AUAudioFrameCount done = 0;
    while (done < frames) {
        // With a capacity of 32768 and pos at 32600, a cycle of 512 becomes a run of 168 frames up
        // to the end and one of 344 from position 0.
        AUAudioFrameCount run = static_cast<AUAudioFrameCount>(std::min<std::size_t>(frames - done, capacity_ - pos));
        for (std::uint32_t c = 0; c < channels_; ++c)
            staging_->mBuffers[c] = {1, run * 4u, &ring_[c * capacity_ + pos]};
        // A view of the source shifted by `done` frames, on the stack.
        constexpr std::uint32_t kMax = 64;
        alignas(AudioBufferList) unsigned char storage[sizeof(AudioBufferList) + sizeof(AudioBuffer) * kMax];
        auto* view = reinterpret_cast<AudioBufferList*>(storage);
        view->mNumberBuffers = std::min<std::uint32_t>(data->mNumberBuffers, kMax);
        for (std::uint32_t c = 0; c < view->mNumberBuffers; ++c) {
            view->mBuffers[c] = data->mBuffers[c];
            view->mBuffers[c].mData = static_cast<float*>(data->mBuffers[c].mData) + done;
        }
        AVAudioChannelMap(view, staging_.get(), run, false);
        done += run;
        pos = 0;
    }
    // The release comes after the samples and the first times are stored, so a tap thread that
    // sees the new total through its acquire load sees them too.
    written_.store(w + frames, std::memory_order_release);
}

bool AVAudioNodeTap::hasWholeBuffer() const {
    return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed) >= bufferSize_;
}

std::size_t AVAudioNodeTap::deliver() {
    std::size_t count = 0;
    while (!isRemoved() && hasWholeBuffer()) {
        const std::uint64_t r = read_.load(std::memory_order_relaxed);
        auto buffer = AVAudioPCMBuffer::create(format_ ? format_ : AVAudioFormat::standard(44100, channels_), bufferSize_);
        if (!buffer) return count;
        float* const* out = buffer->floatChannelData();
        for (std::uint32_t c = 0; c < channels_ && out; ++c) {
            std::size_t pos = r % capacity_;
            std::size_t first = std::min<std::size_t>(bufferSize_, capacity_ - pos);
            std::memcpy(out[c], &ring_[c * capacity_ + pos], first * sizeof(float));
            if (first < bufferSize_) std::memcpy(out[c] + first, &ring_[c * capacity_], (bufferSize_ - first) * sizeof(float));
        }
        buffer->setFrameLength(bufferSize_);
        // The samples are already copied out, so their space goes back to push before the block
        // runs, however long the block takes.
        read_.store(r + bufferSize_, std::memory_order_release);
        const double rate = buffer->format()->sampleRate();
        const double sample = firstSampleTime_.load(std::memory_order_relaxed) + static_cast<double>(r);
        const std::uint64_t host = firstHostTime_.load(std::memory_order_relaxed) +
                                   AVAudioTime::hostTimeForSeconds(static_cast<double>(r) / rate);
        block_(buffer, AVAudioTime::withHostTime(host, static_cast<std::int64_t>(sample), rate));
        ++count;
    }
    return count;
}
