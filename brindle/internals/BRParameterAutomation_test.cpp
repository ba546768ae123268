/*
 * Runs automation through an offline rig and checks on which sample each change reaches the
 * kernel. AutomatedRig chains a RecordingUnit into the rig and attaches a BRParameterAutomation to
 * its node; RecordingDSP notes ramp starts with their absolute time. The tests add points, start
 * the timeline, render cycles of 512 frames and compare the recorded events, the log text and the
 * state of the list.
 */
#include "brindle/internals/BRParameterAutomation.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRAudioUnitBase.hpp"
#include "brindle/internals/BRComponent.hpp"
#include "brindle/testing/BROfflineRig.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

// A pass-through kernel that records every ramp it is asked for with its sample time.
class RecordingDSP : public BRDSPBase {
public:
    // The time is absolute: the cycle's first sample plus the frames already rendered in it.
    struct Event {
        AUParameterAddress address;
        float value;
        std::uint32_t duration;
        std::int64_t time;
    };

    void process(std::uint32_t frames, std::uint32_t offset) override {
        enterCycle();
        for (UInt32 c = 0; c < outBufferListPtr->mNumberBuffers; ++c) {
            float* out = AudioBufferListChannel(outBufferListPtr, c) + offset;
            const float* in = AudioBufferListChannel(inBufferListPtr, c) + offset;
            // The two may be the same buffer when rendering in place, and memcpy must not be given
            // overlapping ranges.
            if (out != in) std::memcpy(out, in, frames * sizeof(float));
        }
        // In the cycle from 512, a segment of 188 frames from offset 0 leaves 188 here, so a ramp
        // started next is recorded at 700.
        position = offset + frames;
    }
    void startRamp(AUParameterAddress address, float value, std::uint32_t duration) override {
        enterCycle();
        // Recording into a fixed array keeps this step off the heap; ramps past the 64th are
        // dropped.
        if (count < events.size()) events[count++] = {address, value, duration, now + position};
    }
    // Called from both process and startRamp, since an event due on the first frame is applied
    // before anything is rendered. Without the reset here it would be recorded with the previous
    // cycle's position: 1536 + 512 in place of 1536.
    void enterCycle() {
        if (now == cycle) return;
        cycle = now;
        position = 0;
    }

    std::array<Event, 64> events{};
    std::size_t count = 0;
    std::int64_t cycle = -1;
    std::uint32_t position = 0;
};

class RecordingUnit : public BRAudioUnitBase {
public:
    explicit RecordingUnit(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options = 0)
        : BRAudioUnitBase(desc, options) {
        createKernel();
        // The one parameter has address 0, which is the address the tests' points carry.
        setParameterTree(AUParameterTreeExt::treeWithChildren(
            {AUParameterExt::parameterWithIdentifier("level", "Level", 0, 0, 1, AudioUnitParameterUnit::Generic,
                                                     AudioUnitParameterOptionsDefault)}));
    }
    BRDSPBase* initDSPWithSampleRate(double sampleRate, AVAudioChannelCount channels) override {
        auto* dsp = new RecordingDSP;
        dsp->init(static_cast<std::int32_t>(channels), sampleRate);
        return dsp;
    }
    // The cast relies on initDSPWithSampleRate above making a RecordingDSP.
    RecordingDSP& recorder() const { return *static_cast<RecordingDSP*>(kernel()); }
};

struct AutomatedRig {
    BROfflineRig rig{{1.0f, 1.0f}, 512};
    std::shared_ptr<AVAudioUnit> node;
    // Declared last, so it is destroyed first, while the node and the rig still exist.
    std::unique_ptr<BRParameterAutomation> automation;

    AutomatedRig() {
        const auto desc = BRComponentDescription::effect("arec");
        // The subclass has to be registered before the description can be instantiated.
        AUAudioUnit::registerSubclass<RecordingUnit>(desc, "Local RecordingUnit", BRComponentVersion);
        node = BROfflineRig::instantiate(desc);
        rig.chain({node});
        automation = std::make_unique<BRParameterAutomation>(node->auAudioUnit(), node);
    }
    RecordingDSP& recorder() const { return static_cast<RecordingUnit&>(*node->auAudioUnit()).recorder(); }
    std::vector<RecordingDSP::Event> events() const {
        auto& r = recorder();
        return {r.events.begin(), r.events.begin() + static_cast<std::ptrdiff_t>(r.count)};
    }
    void render(int cycles) {
        for (int i = 0; i < cycles; ++i) rig.render(512);
    }
};

bool logged(const OSLogCapture& capture, const std::string& text) {
    for (const auto& m : capture.messages())
        if (m.find(text) != std::string::npos) return true;
    return false;
}

TEST(BRParameterAutomationTest, PointsFireOnceOnTheirFrameAndLatePointsAtTheCycleStart) {
    AutomatedRig r;
    ASSERT_TRUE(r.automation->tap());
    // Added first but due at 100, so the immediate point behind it is still recorded ahead of it.
    r.automation->addPoint(0, 0.25f, 100, 7, 0);
    r.automation->addPoint(0, 0.5f, AUEventSampleTimeImmediate, 0, 0);
    r.automation->addPoint(0, 0.75f, 700, 0, 64);
    r.automation->startAutomationAt(nullptr, nullptr);
    r.render(3);

    auto events = r.events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].time, 0);  // immediate: in the first cycle after the start
    EXPECT_EQ(events[0].value, 0.5f);
    EXPECT_EQ(events[1].time, 100);
    EXPECT_EQ(events[1].value, 0.25f);
    EXPECT_EQ(events[2].time, 700);  // the second cycle, 188 frames in
    EXPECT_EQ(events[2].duration, 64u);
    for (const auto& p : r.automation->points()) EXPECT_TRUE(p.triggered);

    // Added while running, and already past: at the start of the next cycle.
    r.automation->addPoint(0, 0.125f, 10, 0, 0);
    r.render(1);
    events = r.events();
    ASSERT_EQ(events.size(), 4u);
    // Three cycles of 512 frames have passed, so the fourth starts at 1536.
    EXPECT_EQ(events[3].time, 1536);
    EXPECT_EQ(events[3].value, 0.125f);
}

TEST(BRParameterAutomationTest, AStartInTheFutureCountsFromItsOwnFrame) {
    AutomatedRig r;
    r.automation->addPoint(0, 0.5f, 0, 0, 0);
    r.automation->addPoint(0, 0.25f, 250, 0, 0);
    r.automation->startAutomationAt(AVAudioTime::withSampleTime(300, 44100), AVAudioTime::withSampleTime(441, 44100));
    EXPECT_EQ(r.automation->anchorTime()->sampleTime(), 300);
    EXPECT_EQ(r.automation->endTime(), 441);
    r.render(2);
    auto events = r.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].time, 300);
    // The first cycle holds 212 timeline frames, 300 to 511, so the second starts at position 212
    // and the point lies 38 frames into it: 512 + 38 = 550.
    EXPECT_EQ(events[1].time, 550);
}

TEST(BRParameterAutomationTest, TheListHolds2047PointsAndStartStopFollowTheTimeline) {
    AutomatedRig r;
    OSLogCapture capture;
    // All these times lie far beyond the 2048 frames rendered below, so a scan walks the whole
    // list and no point fires.
    for (int i = 0; i < BRParameterAutomation::kMaximumPoints; ++i) r.automation->addPoint(0, 0, 100000 + i, 0, 0);
    EXPECT_EQ(r.automation->numberOfPoints(), 2047);
    EXPECT_FALSE(logged(capture, "Max number of points was reached."));
    r.automation->addPoint(0, 1, 5, 0, 0);
    EXPECT_EQ(r.automation->numberOfPoints(), 2047);
    EXPECT_TRUE(logged(capture, "Max number of points was reached."));

    // Anchored at the timeline's last render, with host time 0.
    r.automation->startAutomationAt(nullptr, nullptr);
    EXPECT_EQ(r.automation->anchorTime()->sampleTime(), 0);
    EXPECT_EQ(r.automation->anchorTime()->hostTime(), 0u);
    EXPECT_TRUE(logged(capture, "starting automation at time 0, lastRenderTime 0.000000, duration 0"));
    capture.clear();
    r.automation->startAutomationAt(nullptr, nullptr);
    EXPECT_TRUE(logged(capture, "startAutomationAt() Timeline is already running"));

    // A full scan of the whole list stays off the heap.
    {
        AllocationCounter counter;
        r.render(4);
        EXPECT_EQ(counter.count(), 0u);
    }
    r.automation->stopAutomation();
    EXPECT_EQ(r.automation->numberOfPoints(), 0);
    // Four cycles of 512 frames.
    EXPECT_EQ(r.automation->lastRenderTime(), 2048);
    EXPECT_FALSE(BRTimelineIsStarted(r.automation->tap()->timeline()));

    // Idle: a stop only clears.
    r.automation->addPoint(0, 1, 0, 0, 0);
    r.automation->stopAutomation();
    EXPECT_EQ(r.automation->numberOfPoints(), 0);
    r.render(1);
    // Also shows that none of the earlier points fired, as the recorder is never reset.
    EXPECT_EQ(r.events().size(), 0u);
}

TEST(BRParameterAutomationTest, ValidatePointsMovesOnlyLateTimedPoints) {
    AutomatedRig r;
    r.automation->addPoint(0, 0, 100, 0, 0);
    r.automation->addPoint(0, 0, 0, 0, 0);
    r.automation->addPoint(0, 0, AUEventSampleTimeImmediate, 0, 0);
    r.automation->addPoint(0, 0, 900, 0, 0);
    r.automation->validatePoints(AVAudioTime::withSampleTime(500, 44100));
    auto points = r.automation->points();
    // Only the point at 100 is both timed and earlier than 500; the one at 900 is still ahead.
    EXPECT_EQ(points[0].sampleTime, 500);
    EXPECT_EQ(points[1].sampleTime, 0);
    EXPECT_EQ(points[2].sampleTime, AUEventSampleTimeImmediate);
    EXPECT_EQ(points[3].sampleTime, 900);
}

}  // namespace
