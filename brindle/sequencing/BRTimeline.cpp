#include "brindle/sequencing/BRTimeline.hpp"

#include <algorithm>

#include "platform/audiotoolbox/HostTime.hpp"

BRTimeline::BRTimeline(const AudioStreamBasicDescription& format) : format_(format) {}

AudioTimeStamp BRTimeline::lastRenderTimeStamp() const {
    AudioTimeStamp ts;
    for (;;) {
        auto before = seq_.load(std::memory_order_acquire);
        ts.mSampleTime = lastSample_.load(std::memory_order_relaxed);
        ts.mHostTime = lastHost_.load(std::memory_order_relaxed);
        ts.mFlags = lastFlags_.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1u) == 0 && seq_.load(std::memory_order_relaxed) == before) return ts;
    }
}

void BRTimeline::setLastRenderTimeStamp(const AudioTimeStamp& ts) {
    seq_.fetch_add(1, std::memory_order_acq_rel);
    lastSample_.store(ts.mSampleTime, std::memory_order_relaxed);
    lastHost_.store(ts.mHostTime, std::memory_order_relaxed);
    lastFlags_.store(ts.mFlags, std::memory_order_relaxed);
    seq_.fetch_add(1, std::memory_order_acq_rel);
}

double BRTimeline::sampleOf(const AudioTimeStamp& ts, const AudioTimeStamp& cycle) const {
    if (ts.mFlags & kAudioTimeStampSampleTimeValid) return ts.mSampleTime;
    if ((ts.mFlags & kAudioTimeStampHostTimeValid) && (cycle.mFlags & kAudioTimeStampHostTimeValid)) {
        double nanos = static_cast<double>(AudioConvertHostTimeToNanos(ts.mHostTime)) -
                       static_cast<double>(AudioConvertHostTimeToNanos(cycle.mHostTime));
        return cycle.mSampleTime + nanos * 1e-9 * sampleRate();
    }
    return cycle.mSampleTime;
}

bool BRTimeline::render(const AudioTimeStamp& ts, AUAudioFrameCount frames, AudioTimeStamp* timelineTime) {
    Message m;
    while (commands_.pop(m)) {
        switch (m.command) {
            case Command::setTime:
                anchorPosition_ = m.position;
                anchorSample_ = sampleOf(m.ts, ts);
                anchored_ = true;
                break;
            case Command::start:
                if (running_) break;
                startSample_ = sampleOf(m.ts, ts);
                if (!anchored_) anchorSample_ = startSample_;
                anchored_ = true;
                running_ = true;
                break;
            case Command::stop:
                if (!running_) break;
                // A start that was not reached yet has moved nothing.
                anchorPosition_ += std::max(ts.mSampleTime, startSample_) - anchorSample_;
                anchored_ = false;
                running_ = false;
                break;
        }
    }

    AudioTimeStamp end = ts;
    end.mSampleTime = ts.mSampleTime + frames;
    if (ts.mFlags & kAudioTimeStampHostTimeValid)
        end.mHostTime = ts.mHostTime + AudioConvertNanosToHostTime(
                                           static_cast<std::uint64_t>(frames / sampleRate() * 1e9));
    setLastRenderTimeStamp(end);

    if (!running_ || startSample_ >= ts.mSampleTime + frames) return false;
    if (timelineTime) {
        *timelineTime = AudioTimeStamp{};
        timelineTime->mSampleTime = anchorPosition_ + (ts.mSampleTime - anchorSample_);
        timelineTime->mHostTime = ts.mHostTime;
        timelineTime->mFlags = kAudioTimeStampSampleTimeValid | (ts.mFlags & kAudioTimeStampHostTimeValid);
    }
    return true;
}

bool BRTimeline::setTimeAtTime(double position, const AudioTimeStamp& ts) {
    return commands_.push({Command::setTime, position, ts});
}

bool BRTimeline::startAtTime(const AudioTimeStamp& ts) {
    if (started_.exchange(true, std::memory_order_acq_rel)) return false;
    if (commands_.push({Command::start, 0, ts})) return true;
    started_.store(false, std::memory_order_release);
    return false;
}

bool BRTimeline::stop() {
    if (!started_.exchange(false, std::memory_order_acq_rel)) return false;
    if (commands_.push({Command::stop, 0, {}})) return true;
    started_.store(true, std::memory_order_release);
    return false;
}
