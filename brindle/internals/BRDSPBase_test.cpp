/*
 * Covers the kernel base's event slicing and dispatch, the bypass of the Soundpipe base and the
 * linear parameter ramp. The slicing tests run a kernel that logs its calls as text, so one string
 * comparison checks segment lengths, offsets and the order of events at once. The other tests
 * compare sample values, context fields or ramp positions with hand-computed numbers.
 */
#include "brindle/internals/BRDSPBase.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brindle/internals/BRLinearParameterRamp.hpp"
#include "brindle/internals/BRSoundpipeDSPBase.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

// Records segments and events as text: "p3@0" is process(3, 0), "e5" an event of value 5.
class LoggingKernel : public BRDSPBase {
public:
    void process(std::uint32_t frames, std::uint32_t offset) override {
        log.push_back("p" + std::to_string(frames) + "@" + std::to_string(offset));
    }
    // Logs the value only, which the slicing test uses as the event's index.
    void startRamp(AUParameterAddress, float value, std::uint32_t) override {
        log.push_back("e" + std::to_string(static_cast<int>(value)));
    }
    void handleMIDIEvent(const AUMIDIEvent& e) override { log.push_back("m" + std::to_string(e.data[1])); }
    std::vector<std::string> log;
};

AURenderEvent parameterEvent(AUEventSampleTime t, float value) {
    // Zeroing leaves the next pointer null, so an unlinked event ends its list.
    AURenderEvent e{};
    e.parameter.eventSampleTime = t;
    e.parameter.eventType = AURenderEventParameter;
    e.parameter.value = value;
    return e;
}

// Links the events in order and returns the head.
const AURenderEvent* link(std::vector<AURenderEvent>& events) {
    // The links point into the vector's storage, so it must not grow or go away while the list is
    // in use. Writing i + 1 < size() instead of subtracting keeps an empty vector from wrapping
    // the unsigned count.
    for (std::size_t i = 0; i + 1 < events.size(); ++i) events[i].head.next = &events[i + 1];
    return events.empty() ? nullptr : &events[0];
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

struct SliceCase {
    const char* name;
    AUAudioFrameCount frames;
    std::vector<AUEventSampleTime> offsets;  // relative to the cycle's first sample (1000)
    const char* expected;
};

TEST(BRDSPBaseTest, SlicesTheCycleAtEventTimes) {
    // In the duplicates case, offsets 3, 3 and 8 cut 16 frames into 3 + 5 + 8, with both events at
    // 3 applied before the second segment. In the clamping case, 40 and 90 lie beyond the 16
    // frames, so their events follow the last segment.
    const SliceCase cases[] = {
        {"no events", 16, {}, "p16@0"},
        {"at +0", 16, {0}, "e0 p16@0"},
        {"at +3", 16, {3}, "p3@0 e0 p13@3"},
        {"past, no empty segment", 16, {-50}, "e0 p16@0"},
        {"duplicates together", 16, {3, 3, 8}, "p3@0 e0 e1 p5@3 e2 p8@8"},
        {"past the end clamps to it", 16, {4, 40, 90}, "p4@0 e0 p12@4 e1 e2"},
        {"zero frames applies nothing", 0, {0}, ""},
    };
    for (const auto& c : cases) {
        LoggingKernel k;
        std::vector<AURenderEvent> events;
        // Each event's value is its index, so the log shows the order in which events were
        // applied.
        for (std::size_t i = 0; i < c.offsets.size(); ++i)
            events.push_back(parameterEvent(1000 + c.offsets[i], static_cast<float>(i)));
        AudioTimeStamp ts{};
        // The fraction checks truncation: rounding to 1001 would move the event at +3 to offset 2.
        ts.mSampleTime = 1000.7;
        k.processWithEvents(&ts, c.frames, link(events));
        EXPECT_EQ(joined(k.log), c.expected) << c.name;
        // The slicer must not advance now per segment, as process() gets the offset separately.
        EXPECT_EQ(k.now, 1000) << c.name;
    }
}

TEST(BRDSPBaseTest, DispatchesByEventTypeAndSkipsOthers) {
    LoggingKernel k;
    std::vector<AURenderEvent> events(3);
    events[0] = parameterEvent(0, 7);
    // Ramp events share the parameter layout, so the value 7 still reaches startRamp.
    events[0].head.eventType = AURenderEventParameterRamp;
    events[1].MIDI.eventType = AURenderEventMIDI;
    events[1].MIDI.data[1] = 60;
    // This type leaves no log entry. All three events have time 0, so they come before the single
    // segment.
    events[2].head.eventType = AURenderEventMIDISysEx;
    AudioTimeStamp ts{};
    k.processWithEvents(&ts, 4, link(events));
    EXPECT_EQ(joined(k.log), "e7 m60 p4@0");
}

TEST(BRDSPBaseTest, RenderEntryDoesNotAllocate) {
    BRSoundpipeDSPBase k;
    k.init(2, 44100);
    auto in = AudioBufferListCreate(2, 64 * 4);
    auto out = AudioBufferListCreate(2, 64 * 4);
    std::vector<AURenderEvent> events = {parameterEvent(3, 1), parameterEvent(9, 2)};
    AudioTimeStamp ts{};
    k.setBuffers(in.get(), out.get());
    // Counting starts after the context, buffers and events exist, so only the render call is
    // measured. Its events split the 64 frames into 3, 6 and 55.
    AllocationCounter counter;
    k.processWithEvents(&ts, 64, link(events));
    EXPECT_EQ(counter.count(), 0u);
}

class GainKernel : public BRSoundpipeDSPBase {
public:
    void processSample(std::int32_t, float* in, float* out) override { *out = *in * 2; }
};

TEST(BRSoundpipeDSPBaseTest, StopBypassesAndStartResumes) {
    GainKernel k;
    // The fractional rate shows that the context stores a truncated whole number.
    k.init(2, 48000.9);
    ASSERT_NE(k.sp, nullptr);
    EXPECT_EQ(k.sp->sr, 48000);
    EXPECT_EQ(k.sp->nchan, 2);
    sp_data* first = k.sp;
    k.init(1, 44100);
    EXPECT_EQ(k.sp, first);  // a second init keeps the context
    EXPECT_EQ(k.sp->nchan, 1);
    k.init(2, 44100);

    auto in = AudioBufferListCreate(2, 4 * 4);
    auto out = AudioBufferListCreate(2, 4 * 4);
    // Each sample is distinct: channel 1, frame 3 holds 3 + 1 + 10 = 14, which the gain doubles to
    // 28.
    for (std::uint32_t c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i) AudioBufferListChannel(in.get(), c)[i] = static_cast<float>(i + 1 + c * 10);
    k.setBuffers(in.get(), out.get());
    AudioTimeStamp ts{};
    k.processWithEvents(&ts, 4, nullptr);
    EXPECT_EQ(AudioBufferListChannel(out.get(), 1)[3], 28.0f);
    k.stop();
    EXPECT_FALSE(k.isPlaying());
    // While stopped, the input must arrive unchanged on both channels, so processSample's doubling
    // may not show.
    k.processWithEvents(&ts, 4, nullptr);
    for (std::uint32_t c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(AudioBufferListChannel(out.get(), c)[i], AudioBufferListChannel(in.get(), c)[i]);
    k.start();
    k.processWithEvents(&ts, 4, nullptr);
    EXPECT_EQ(AudioBufferListChannel(out.get(), 0)[0], 2.0f);
}

TEST(BRLinearParameterRampTest, RampsRestartsAndSettles) {
    BRLinearParameterRamp r;
    r.setUp(0, 10000);
    r.target = 1;
    EXPECT_EQ(r.advance(100), 0.0f);  // the ramp begins at 100
    // 5000 of 10000 samples have passed since the start at 100.
    EXPECT_FLOAT_EQ(r.advance(5100), 0.5f);
    r.target = 0;  // mid-ramp: a fresh ramp from 0.5, over the whole duration from 6000
    // The new ramp starts from the last computed value, 0.5 at 5100, not from the 0.59 the old
    // ramp would have reached at 6000.
    EXPECT_FLOAT_EQ(r.advance(6000), 0.5f);
    EXPECT_EQ(r.startSample, 6000);
    EXPECT_FLOAT_EQ(r.advance(11000), 0.25f);
    r.target = 0;  // the same target again changes nothing
    // 7500 of 10000 samples have passed since 6000, leaving a quarter of 0.5.
    EXPECT_FLOAT_EQ(r.advance(13500), 0.125f);
    EXPECT_EQ(r.startSample, 6000);
    EXPECT_EQ(r.advance(16000), 0.0f);
    r.target = 2;
    r.advance(20000);
    EXPECT_FLOAT_EQ(r.advance(25000), 1.0f);
    EXPECT_EQ(r.advance(40000), 2.0f);  // over: settles on the target
    // Settling clears the start, so the earlier time passed next cannot disturb the value.
    EXPECT_EQ(r.startSample, 0);
    EXPECT_EQ(r.advance(10), 2.0f);

    r.durationInSamples = 0;
    r.target = 3;
    EXPECT_EQ(r.advance(50000), 3.0f);  // no length: jumps at the next advance
    // The immediate form changes the value at once, before another advance.
    r.setTarget(-1, true);
    EXPECT_EQ(r.value.load(), -1.0f);
    EXPECT_EQ(r.advance(50008), -1.0f);
}

}  // namespace
