/*
 * Plays a list of timed parameter changes into an audio unit while its timeline runs. The driving
 * thread fills fixed slots through addPoint and raises a shared count; the tap's block calls
 * Store::scan on the render side, which hands each due point to the unit's schedule block and
 * marks it as triggered. startAutomationAt pins timeline position 0 to an anchor, so point times
 * count from there. stopAutomation halts the timeline and empties the list, so points for another
 * run have to be added again.
 */
#include "brindle/internals/BRParameterAutomation.hpp"

#include <cstdio>
#include <thread>

#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {
// The pattern must name a long long, a double and a long long in that order; text beyond 159
// characters is cut off.
std::string format(const char* pattern, long long a, double b, long long c) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}
// The sample time just past the timeline's last rendered buffer.
double renderedUntil(const BRTimeline* timeline) {
    const auto render = BRTimelineReadRenderState(timeline);
    // With a last buffer of 512 frames at 1536, the result is 2048.
    return render.lastRenderTime.mSampleTime + render.lastRenderFrames;
}
}  // namespace

void BRParameterAutomation::Store::scan(const AudioTimeStamp& timeStamp, AUAudioFrameCount offset,
                                       AUAudioFrameCount frames) {
    // Raised before the count is read, while clear zeroes the count before it reads this flag.
    // With both sides sequentially consistent, either this scan sees the zero or clear sees the
    // flag and waits; a weaker order would let both miss.
    scanning.store(true);
    const auto base = static_cast<AUEventSampleTime>(timeStamp.mSampleTime);
    const auto end = base + static_cast<AUEventSampleTime>(frames);
    // One pass per point; the count is read again after each point.
    for (std::int32_t i = 0; i < count.load(); ++i) {
        Slot& slot = slots[static_cast<std::size_t>(i)];
        if (slot.triggered.load(std::memory_order_relaxed)) continue;
        const auto t = slot.sampleTime.load(std::memory_order_relaxed);
        AUEventSampleTime when;
        // For a cycle with base 512 and offset 0, a point at 700 is scheduled 188 frames in. A
        // point at 10 is late and goes to the segment's first frame, and one at 1024 waits for a
        // later scan.
        if (t == AUEventSampleTimeImmediate || t < base) when = AUEventSampleTimeImmediate + offset;
        else if (t < end) when = AUEventSampleTimeImmediate + offset + (t - base);
        else continue;
        if (schedule) schedule(when, slot.rampDuration, slot.address, slot.value);
        slot.triggered.store(true, std::memory_order_relaxed);
    }
    scanning.store(false);
}

BRParameterAutomation::BRParameterAutomation(std::shared_ptr<AUAudioUnit> auAudioUnit,
                                             std::shared_ptr<AVAudioUnit> avAudioUnit)
    : store_(std::make_shared<Store>()), auAudioUnit_(std::move(auAudioUnit)), avAudioUnit_(std::move(avAudioUnit)) {
    // Set before the tap exists, because the block may run on the render thread once it is
    // installed and schedule is a plain field.
    if (auAudioUnit_) store_->schedule = auAudioUnit_->scheduleParameterBlock();
    timelineBlock_ = [store = store_](BRTimeline*, const AudioTimeStamp* ts, UInt32 offset, UInt32 frames,
                                      AudioBufferList*) {
        if (ts) store->scan(*ts, offset, frames);
    };
    tap_ = BRTimelineTap::initWithNode(avAudioUnit_, timelineBlock_);
    // Running ahead of the unit's render lets a change land in the same cycle in which it falls
    // due.
    if (tap_) tap_->setPreRender(true);
}

BRParameterAutomation::~BRParameterAutomation() {
    stopAutomation();
    tap_.reset();
}

void BRParameterAutomation::startAutomationAt(const std::shared_ptr<AVAudioTime>& time,
                                              const std::shared_ptr<AVAudioTime>& duration) {
    if (!tap_) return;
    BRTimeline* timeline = tap_->timeline();
    if (BRTimelineIsStarted(timeline)) {
        NSLog("startAutomationAt() Timeline is already running");
        return;
    }
    // Offline, times count from the start of the rendering, not from a device's last cycle.
    auto engine = avAudioUnit_ ? avAudioUnit_->engine() : nullptr;
    const bool offline = engine && engine->isInManualRenderingMode() &&
                         engine->manualRenderingMode() == AVAudioEngineManualRenderingMode::offline;
    const double rate = timeline->format.mSampleRate;
    lastRenderTime_ = offline ? 0.0 : renderedUntil(timeline);
    // A null time counts as 0, so the anchor is then the last rendered position itself; the sum is
    // truncated to a whole sample.
    const auto anchorSample =
        static_cast<std::int64_t>(static_cast<double>(time ? time->sampleTime() : 0) + lastRenderTime_);
    anchorTime_ = AVAudioTime::withHostTime(time ? time->hostTime() : 0, anchorSample, rate);
    endTime_ = duration ? duration->sampleTime() : 0;
    NSLog(format("starting automation at time %lld, lastRenderTime %f, duration %lld",
                 static_cast<long long>(anchorSample), lastRenderTime_, static_cast<long long>(endTime_)));
    // Position 0 is set before the start, so the first segment already counts from the anchor:
    // with an anchor of 300, a point at 250 falls on sample 550.
    BRTimelineSetTimeAtTime(timeline, 0, anchorTime_->audioTimeStamp());
    BRTimelineStartAtTime(timeline, anchorTime_->audioTimeStamp());
}

void BRParameterAutomation::stopAutomation() {
    if (tap_ && BRTimelineIsStarted(tap_->timeline())) {
        BRTimelineStop(tap_->timeline());
        lastRenderTime_ = renderedUntil(tap_->timeline());
    }
    clear();
}

void BRParameterAutomation::addPoint(AUParameterAddress address, AUValue value, AUEventSampleTime sampleTime,
                                     AUEventSampleTime anchorTime, AUAudioFrameCount rampDuration) {
    addPoint(AutomationPoint{address, value, sampleTime, anchorTime, rampDuration, false});
}

void BRParameterAutomation::addPoint(const AutomationPoint& point) {
    const auto n = store_->count.load(std::memory_order_relaxed);
    if (n >= kMaximumPoints) {
        NSLog("Max number of points was reached.");
        return;
    }
    // Slot n lies past the published count, so no scan reads it while its plain fields are
    // written.
    auto& slot = store_->slots[static_cast<std::size_t>(n)];
    slot.address = point.address;
    slot.value = point.value;
    slot.sampleTime.store(point.sampleTime, std::memory_order_relaxed);
    slot.anchorTime = point.anchorTime;
    slot.rampDuration = point.rampDuration;
    slot.triggered.store(point.triggered, std::memory_order_relaxed);
    store_->count.store(n + 1);  // publishes the point
}

void BRParameterAutomation::clear() {
    const auto n = store_->count.load(std::memory_order_relaxed);
    store_->count.store(0);
    // A scan that read the old count may still be reading the points.
    while (store_->scanning.load()) std::this_thread::yield();
    for (std::int32_t i = 0; i < n; ++i) {
        auto& slot = store_->slots[static_cast<std::size_t>(i)];
        slot.address = 0;
        slot.value = 0;
        slot.sampleTime.store(0, std::memory_order_relaxed);
        slot.anchorTime = 0;
        slot.rampDuration = 0;
        slot.triggered.store(false, std::memory_order_relaxed);
    }
}

void BRParameterAutomation::validatePoints(const std::shared_ptr<AVAudioTime>& time) {
    const double now = time ? static_cast<double>(time->sampleTime()) : 0.0;
    const auto n = store_->count.load(std::memory_order_relaxed);
    for (std::int32_t i = 0; i < n; ++i) {
        auto& slot = store_->slots[static_cast<std::size_t>(i)];
        const auto old = slot.sampleTime.load(std::memory_order_relaxed);
        // With now at 500, a point at 100 moves to 500 and one at 900 stays. The triggered mark is
        // untouched, so a point that has fired does not fire again.
        if (old == AUEventSampleTimeImmediate || old == 0 || !(static_cast<double>(old) < now)) continue;
        slot.sampleTime.store(static_cast<AUEventSampleTime>(now), std::memory_order_relaxed);
        std::printf("→→→ Adjusted late point's time to %f was %lld\n", now, static_cast<long long>(old));
    }
}

std::int32_t BRParameterAutomation::numberOfPoints() const { return store_->count.load(std::memory_order_acquire); }

std::vector<AutomationPoint> BRParameterAutomation::points() const {
    std::vector<AutomationPoint> out;
    const auto n = numberOfPoints();
    for (std::int32_t i = 0; i < n; ++i) {
        const auto& slot = store_->slots[static_cast<std::size_t>(i)];
        out.push_back({slot.address, slot.value, slot.sampleTime.load(std::memory_order_relaxed), slot.anchorTime,
                       slot.rampDuration, slot.triggered.load(std::memory_order_relaxed)});
    }
    return out;
}
