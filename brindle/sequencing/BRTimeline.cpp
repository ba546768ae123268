/*
 * Maps audio time stamps to a looping timeline position and hands the frames to a callback. The
 * control functions edit the plain fields and queue a snapshot of the whole state; the render call
 * copies the snapshots into its own underscore fields and works from those. In the other direction
 * it publishes its time stamps under a sequence counter, which lets the control side convert
 * between host and sample time. The position is the sample time minus the base time. A base time
 * without a valid field means stopped, and `idleTime` then holds the position. `BRTimelineInit`
 * has to come first.
 */
#include "brindle/sequencing/BRTimeline.hpp"

#include <chrono>
#include <cmath>
#include <thread>

#include "brindle/internals/BRLog.hpp"
#include "platform/audiotoolbox/HostTime.hpp"

namespace {

// The timebase ratio gives nanoseconds per tick, scaled here to seconds. Threads that meet on
// first use compute and store the same number, and nothing else depends on the store, so relaxed
// order is enough.
double secondsPerHostTick() {
    // Computed on first use; 0 means not yet.
    static std::atomic<double> cached{0};
    double s = cached.load(std::memory_order_relaxed);
    if (s == 0) {
        mach_timebase_info_data_t info;
        mach_timebase_info(&info);
        s = static_cast<double>(info.numer) / static_cast<double>(info.denom) * 1e-9;
        cached.store(s, std::memory_order_relaxed);
    }
    return s;
}

// Halves away from zero.
std::int64_t roundToInteger(double x) { return static_cast<std::int64_t>(std::llround(x)); }

void refuse(const char* function, const char* condition) {
    BRLog(std::string(function) + ": precondition failed in BRTimeline: " + condition + "; refused");
}

// Moves the valid fields only; `frames` may be negative. With one-nanosecond ticks at 44100 Hz,
// 512 frames are 11609977 ticks.
void advanceTime(AudioTimeStamp& t, std::int64_t frames, double sampleRate) {
    if (SampleTimeValid(t)) t.mSampleTime += static_cast<double>(frames);
    if (HostTimeValid(t)) {
        const std::int64_t ticks = roundToInteger(static_cast<double>(frames) / sampleRate / secondsPerHostTick());
        // Host time is unsigned: a step back past zero would wrap to a huge value, so the host
        // field is then left as it was.
        if (!(ticks < 0 && t.mHostTime < static_cast<std::uint64_t>(-ticks)))
            t.mHostTime = static_cast<std::uint64_t>(static_cast<std::int64_t>(t.mHostTime) + ticks);
    }
}

// False, the stamp unchanged, when the precondition does not hold.
bool extrapolateTime(AudioTimeStamp& t, const AudioTimeStamp& anchor, double sampleRate) {
    if (!((SampleTimeValid(t) || HostTimeValid(t)) && SampleAndHostTimeValid(anchor))) return false;
    // A valid sample time takes precedence: the host time is recomputed from it even if the stamp
    // already had one.
    if (SampleTimeValid(t)) {
        const double ticks = (t.mSampleTime - anchor.mSampleTime) / sampleRate / secondsPerHostTick();
        t.mHostTime = static_cast<std::uint64_t>(roundToInteger(ticks) + static_cast<std::int64_t>(anchor.mHostTime));
        t.mFlags |= kAudioTimeStampHostTimeValid;
    } else {
        // The unsigned difference is read as signed, so a stamp earlier than the anchor gives a
        // negative distance.
        const auto delta = static_cast<std::int64_t>(t.mHostTime - anchor.mHostTime);
        t.mSampleTime =
            anchor.mSampleTime + static_cast<double>(roundToInteger(secondsPerHostTick() * static_cast<double>(delta) *
                                                                    sampleRate));
        t.mFlags |= kAudioTimeStampSampleTimeValid;
    }
    return true;
}

// A refusal is logged and leaves the stamp incomplete, so callers that need a field must test it
// afterwards. The render call uses `extrapolateTime` directly and does not log.
void extrapolateOnControlSide(AudioTimeStamp& t, const AudioTimeStamp& anchor, double sampleRate,
                              const char* function) {
    if (!extrapolateTime(t, anchor, sampleRate))
        refuse(function, "(SampleTimeValid(timeStamp) || HostTimeValid(timeStamp)) && SampleAndHostTimeValid(anchorTime)");
}

AudioTimeStamp now() {
    AudioTimeStamp t;
    t.mHostTime = mach_absolute_time();
    t.mFlags = kAudioTimeStampHostTimeValid;
    return t;
}

bool hasAnyTime(const AudioTimeStamp& t) { return SampleTimeValid(t) || HostTimeValid(t); }

void publishRenderState(BRTimeline* tl, const AudioTimeStamp& ts, UInt32 frames) {
    // One render thread writes: plain stores, no locked read-modify-writes.
    const auto sequence = tl->renderSequence.load(std::memory_order_relaxed);
    // An odd count marks a write in progress. The fence keeps the field writes from becoming
    // visible ahead of it, and the final release store makes the count even again.
    tl->renderSequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    // The first stamp with both times becomes the fixed reference for conversions. Until one
    // arrives, each render replaces the anchor.
    if (!SampleAndHostTimeValid(tl->anchorTime)) tl->anchorTime = ts;
    tl->lastRenderTime = ts;
    tl->lastRenderFrames = frames;
    tl->renderSequence.store(sequence + 2, std::memory_order_release);
}

}  // namespace

// Copies the fields and keeps the copy only if the count was even and has not moved. If it read 4
// before and 5 or 6 after, the copy may mix two renders and is taken again. It can spin, so it
// belongs on the control side.
BRTimelineRenderState BRTimelineReadRenderState(const BRTimeline* tl) {
    BRTimelineRenderState s;
    for (;;) {
        const auto before = tl->renderSequence.load(std::memory_order_acquire);
        s.anchorTime = tl->anchorTime;
        s.lastRenderTime = tl->lastRenderTime;
        s.lastRenderFrames = tl->lastRenderFrames;
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1u) == 0 && tl->renderSequence.load(std::memory_order_relaxed) == before) return s;
        std::this_thread::yield();
    }
}

std::int32_t BRTimelineInit(BRTimeline* tl, AudioStreamBasicDescription format, BRTimelineCallback callback,
                            void* callbackRef) {
    // The lock holds off only the draining of the queue. The render stamps are reset here without
    // the sequence count, so this must run before rendering begins.
    std::lock_guard lock(tl->messageQueueLock);
    tl->loopStart = tl->loopEnd = tl->_loopStart = tl->_loopEnd = 0;
    tl->baseTime = tl->waitStart = tl->_baseTime = tl->_waitStart = AudioTimeStamp{};
    tl->anchorTime = tl->lastRenderTime = AudioTimeStamp{};
    tl->lastRenderFrames = 0;
    tl->format = format;
    tl->messageQueue.head.store(0);
    tl->messageQueue.tail.store(0);
    tl->callBack = callback;
    tl->callbackRef = callbackRef;
    tl->idleTime = 0;
    return 0;
}

bool BRTimelineIsStarted(const BRTimeline* tl) { return hasAnyTime(tl->baseTime); }

// Queues the complete control state. The tail is written only here and the head and tail count up
// without wrapping to the capacity; the remainder picks the slot.
void BRTimelineSynchronize(BRTimeline* tl) {
    auto& q = tl->messageQueue;
    const BRTimelineCommand command{static_cast<Float64>(tl->loopStart), static_cast<Float64>(tl->loopEnd),
                                    tl->baseTime, tl->waitStart};
    const auto tail = q.tail.load(std::memory_order_relaxed);
    if (tail - q.head.load(std::memory_order_acquire) >= BRTimelineQueue::kCapacity) {
        // Every command holds the whole state, so the oldest ones can go.
        std::lock_guard lock(tl->messageQueueLock);
        // The lock keeps the renderer from draining while the head is moved. The head is read
        // again under it because a drain may have made room in the meantime.
        while (tail - q.head.load(std::memory_order_acquire) >= BRTimelineQueue::kCapacity)
            q.head.fetch_add(1, std::memory_order_acq_rel);
    }
    q.units[tail % BRTimelineQueue::kCapacity] = command;
    // The release store comes after the slot is filled, so a renderer that sees the new tail also
    // sees the command.
    q.tail.store(tail + 1, std::memory_order_release);
}

// Makes `sampleTime` the position at `audioTime` by moving the base back. Position 1000 at sample
// 5000 gives base 4000, so sample 5512 is position 1512.
void BRTimelineSetState(BRTimeline* tl, std::int64_t sampleTime, UInt32 loopStart, UInt32 loopEnd,
                        AudioTimeStamp audioTime) {
    if (!hasAnyTime(audioTime)) {
        refuse("BRTimelineSetState", "SampleTimeValid(audioTime) || HostTimeValid(audioTime)");
        return;
    }
    const double rate = tl->format.mSampleRate;
    AudioTimeStamp base = audioTime;
    advanceTime(base, -sampleTime, rate);
    const auto render = BRTimelineReadRenderState(tl);
    // Before the first complete render stamp there is no anchor; the base is then queued as it is
    // and the render call fills in the missing field.
    if (SampleAndHostTimeValid(render.anchorTime)) extrapolateOnControlSide(base, render.anchorTime, rate, "BRTimelineSetState");
    tl->baseTime = base;
    tl->loopStart = loopStart;
    tl->loopEnd = loopEnd;
    BRTimelineSynchronize(tl);
}

void BRTimelineStartAtTime(BRTimeline* tl, AudioTimeStamp audioTime) {
    if (BRTimelineIsStarted(tl)) return;
    const auto render = BRTimelineReadRenderState(tl);
    if (SampleAndHostTimeValid(render.anchorTime))
        extrapolateOnControlSide(audioTime, render.anchorTime, tl->format.mSampleRate, "BRTimelineStartAtTime");
    if (!hasAnyTime(audioTime)) {
        refuse("BRTimelineStartAtTime", "SampleTimeValid(audioTime) || HostTimeValid(audioTime)");
        return;
    }
    // Set before `BRTimelineSetState`, which queues it along with the rest. With an idle position
    // of 300 and a start at 1234, the base is 934; the wait keeps positions 0 to 299 from being
    // played before the start.
    tl->waitStart = audioTime;
    BRTimelineSetState(tl, static_cast<std::int64_t>(std::trunc(tl->idleTime)), tl->loopStart, tl->loopEnd, audioTime);
}

// Blocks until a render has been seen or the wait runs out, so it must not be called from the
// render thread. It then starts at the first frame after the last cycle: a cycle of 512 at 1024
// gives 1536.
bool BRTimelineStart(BRTimeline* tl) {
    if (BRTimelineIsStarted(tl)) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kBRTimelineStartWait);
    auto render = BRTimelineReadRenderState(tl);
    while (render.lastRenderFrames == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            BRLog("BRTimelineStart: no render within " + std::to_string(kBRTimelineStartWait) +
                  " seconds, the timeline was not started");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(1000));
        render = BRTimelineReadRenderState(tl);
    }
    AudioTimeStamp next = render.lastRenderTime;
    advanceTime(next, render.lastRenderFrames, tl->format.mSampleRate);
    BRTimelineStartAtTime(tl, next);
    // The start may have been refused, so the state is asked instead of assumed.
    return BRTimelineIsStarted(tl);
}

void BRTimelineSetLoop(BRTimeline* tl, Float64 start, Float64 duration) {
    // Written as a negated condition so that NaN is refused too.
    if (!(start >= 0 && duration >= 0)) {
        refuse("BRTimelineSetLoop", "start >= 0 && duration >= 0");
        return;
    }
    const auto s = static_cast<UInt32>(std::min(start, 4294967295.0));
    const auto e = static_cast<UInt32>(std::min(static_cast<double>(s) + duration, 4294967295.0));
    // An empty loop would never move on: it means no loop.
    tl->loopStart = s;
    // Stored as an end, not a duration: 500 and 2900 give 500 to 3400. A duration of 0.4 truncates
    // to the start itself and so turns looping off.
    tl->loopEnd = e > s ? e : 0;
    BRTimelineSynchronize(tl);
}

Float64 BRTimelineTimeAtTime(BRTimeline* tl, AudioTimeStamp audioTime) {
    const auto render = BRTimelineReadRenderState(tl);
    if (!BRTimelineIsStarted(tl) || !SampleAndHostTimeValid(render.anchorTime)) return tl->idleTime;
    const double rate = tl->format.mSampleRate;
    // The completed base is written back, so later calls need not convert it again.
    if (!SampleTimeValid(tl->baseTime)) extrapolateOnControlSide(tl->baseTime, render.anchorTime, rate, "BRTimelineTimeAtTime");
    if (!SampleTimeValid(audioTime)) extrapolateOnControlSide(audioTime, render.anchorTime, rate, "BRTimelineTimeAtTime");
    if (!SampleTimeValid(audioTime) || !SampleTimeValid(tl->baseTime)) return tl->idleTime;
    const double d = audioTime.mSampleTime - tl->baseTime.mSampleTime;
    if (tl->loopEnd == 0 || d < tl->loopEnd) return d;
    // Only positions at or past the loop end are folded. In a loop from 500 to 3400, 3500 becomes
    // 3000 mod 2900 + 500 = 600.
    return std::fmod(d - tl->loopStart, static_cast<double>(tl->loopEnd) - tl->loopStart) + tl->loopStart;
}

void BRTimelineStop(BRTimeline* tl) {
    if (!BRTimelineIsStarted(tl)) return;
    // Read before the base is cleared: once stopped, the query would just return the old idle
    // position.
    tl->idleTime = BRTimelineTimeAtTime(tl, now());
    tl->baseTime = AudioTimeStamp{};
    tl->waitStart = AudioTimeStamp{};
    BRTimelineSynchronize(tl);
}

void BRTimelineSetTime(BRTimeline* tl, std::int64_t sampleTime) {
    if (!BRTimelineIsStarted(tl)) {
        tl->idleTime = static_cast<Float64>(sampleTime);
        return;
    }
    // Drops a pending start wait, so the new position counts from now on.
    tl->waitStart = AudioTimeStamp{};
    BRTimelineSetState(tl, sampleTime, tl->loopStart, tl->loopEnd, now());
}

void BRTimelineSetTimeAtTime(BRTimeline* tl, std::int64_t sampleTime, AudioTimeStamp audioTime) {
    // Tested before the wait is cleared, so that a refused call changes nothing. Accepted on a
    // stopped timeline, it sets a base and thereby starts it.
    if (!hasAnyTime(audioTime)) {
        refuse("BRTimelineSetState", "SampleTimeValid(audioTime) || HostTimeValid(audioTime)");
        return;
    }
    tl->waitStart = AudioTimeStamp{};
    BRTimelineSetState(tl, sampleTime, tl->loopStart, tl->loopEnd, audioTime);
}

void BRTimelineRender(BRTimeline* tl, const AudioTimeStamp* inTimeStamp, UInt32 frames, AudioBufferList*) {
    if (!inTimeStamp) return;
    const AudioTimeStamp& T = *inTimeStamp;
    // The render thread does not wait: if the control side holds the lock, this cycle runs on the
    // previous state and the commands stay queued for a later one.
    if (tl->messageQueueLock.try_lock()) {
        auto& q = tl->messageQueue;
        const auto tail = q.tail.load(std::memory_order_acquire);
        for (auto head = q.head.load(std::memory_order_acquire); head != tail; ++head) {
            const auto& c = q.units[head % BRTimelineQueue::kCapacity];
            tl->_loopStart = static_cast<UInt32>(c.loopStart);
            tl->_loopEnd = static_cast<UInt32>(c.loopEnd);
            tl->_baseTime = c.baseTime;
            tl->_waitStart = c.waitStart;
            // The slot is released only after its fields have been copied; from then on the
            // control side may overwrite it.
            q.head.store(head + 1, std::memory_order_release);
        }
        tl->messageQueueLock.unlock();
    }
    // Published before the returns below, because `BRTimelineStart` needs the stamps of a timeline
    // that is still stopped.
    publishRenderState(tl, T, frames);

    const double rate = tl->format.mSampleRate;
    if (!hasAnyTime(tl->_baseTime)) return;
    if (!SampleAndHostTimeValid(tl->_baseTime) && SampleAndHostTimeValid(T)) extrapolateTime(tl->_baseTime, T, rate);
    if (!SampleTimeValid(tl->_baseTime) || !SampleTimeValid(T)) return;

    double W = 0;
    if (SampleTimeValid(tl->_waitStart)) {
        W = tl->_waitStart.mSampleTime - tl->_baseTime.mSampleTime;
    } else if (HostTimeValid(tl->_waitStart) && extrapolateTime(tl->_waitStart, tl->anchorTime, rate)) {
        W = tl->_waitStart.mSampleTime - tl->_baseTime.mSampleTime;
    }
    // Output begins at this position. At least 0, so frames before position 0 are skipped even
    // without a wait.
    W = std::trunc(std::max(W, 0.0));

    const double P = T.mSampleTime - tl->_baseTime.mSampleTime;
    AudioTimeStamp L;
    L.mSampleTime = P;
    L.mHostTime = T.mHostTime;
    L.mFlags = kAudioTimeStampSampleHostTimeValid;
    UInt32 count = frames;
    if (P < W) {
        const double skip = W - P;
        if (skip >= frames) return;
        // Base 1234 and a cycle of 512 at 1024 give P = -210: 210 frames are skipped, and the
        // callback gets 302 frames at offset 210, starting at position 0.
        count = static_cast<UInt32>(frames - skip);
        advanceTime(L, static_cast<std::int64_t>(skip), rate);
    }

    const UInt32 loopStart = tl->_loopStart, loopEnd = tl->_loopEnd;
    if (loopEnd <= loopStart) {
        if (tl->callBack) tl->callBack(tl->callbackRef, &L, count, frames - count, nullptr);
        return;
    }
    if (count == 0) return;
    const UInt32 len = loopEnd - loopStart;
    UInt32 remaining = count;
    double pos = L.mSampleTime;
    // `pos` runs on unfolded while `L` carries the folded position. With a loop from 500 to 3400,
    // a 512-frame cycle at 3300 becomes 100 frames at 3300, then 412 frames at 500 with offset
    // 100. Positions before the loop start play once, as a lead-in.
    while (remaining > 0) {
        if (pos >= loopEnd) L.mSampleTime = std::fmod(pos - loopStart, static_cast<double>(len)) + loopStart;
        const double room = static_cast<double>(loopEnd) - std::trunc(L.mSampleTime);
        UInt32 chunk = room >= remaining ? remaining : static_cast<UInt32>(std::max(room, 0.0));
        if (chunk == 0) chunk = 1;  // a fractional position just short of the end still moves on
        if (tl->callBack) tl->callBack(tl->callbackRef, &L, chunk, frames - remaining, nullptr);
        advanceTime(L, chunk, rate);
        pos += chunk;
        remaining -= chunk;
    }
}
