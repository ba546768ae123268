/*
 * Tests the unit base class through a fake subclass, both by its own methods and by the C
 * functions that act on its audioUnit handle. makeUnit registers and instantiates the fake, and
 * renderOnce runs one cycle at a given sample time, which succeeds only after
 * allocateRenderResources. The fake notes the events that reach its render block, and the tests
 * compare them with what they scheduled. The last test stands apart and checks the scope that
 * flushes denormals to zero.
 */
#include "platform/audiotoolbox/AUAudioUnit.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/audiotoolbox/AudioUnit.hpp"
#include "platform/audiotoolbox/ScopedFlushToZero.hpp"
#include "platform/foundation/JSONFile.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NSException.hpp"

namespace {
constexpr AudioComponentDescription kDesc{kAudioUnitType_Effect, 0x74737431 /*tst1*/, 0x54657374 /*Test*/, 2, 0};

// An event as the render block saw it, copied out of the linked list so that a test can look at it
// after the cycle.
struct Seen {
    AUEventSampleTime time;
    AURenderEventType type;
    std::uint32_t payload;  // address or first MIDI byte
};

// Records the events of each cycle and copies its input (or writes 1.0) to the output.
class FakeUnit : public AUAudioUnit {
public:
    FakeUnit(const AudioComponentDescription& d, AudioComponentInstantiationOptions o) : AUAudioUnit(d, o) {
        auto f = AVAudioFormat::standard(44100, 2);
        outputs_ = std::make_shared<AUAudioUnitBusArray>(this, AUAudioUnitBusType::Output,
                                                         std::vector{AUAudioUnitBus::create(f)});
        inputs_ = std::make_shared<AUAudioUnitBusArray>(this, AUAudioUnitBusType::Input,
                                                        std::vector{AUAudioUnitBus::create(f)});
        // Room taken up front keeps push_back in the render block from allocating until more than
        // 1024 events pile up; clear() between cycles keeps that room.
        seen.reserve(1024);
    }
    std::shared_ptr<AUAudioUnitBusArray> inputBusses() override { return inputs_; }
    std::shared_ptr<AUAudioUnitBusArray> outputBusses() override { return outputs_; }
    AUInternalRenderBlock internalRenderBlock() override {
        // The block holds a bare this, so it may be called only while the unit lives.
        return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount frames, NSInteger,
                      AudioBufferList* out, const AURenderEvent* events, const AURenderPullInputBlock&) {
            // Types other than MIDI are read through the parameter member, which covers both the
            // plain and the ramp events scheduled here.
            for (auto* e = events; e; e = e->head.next)
                seen.push_back({e->head.eventSampleTime, e->head.eventType,
                                e->head.eventType == AURenderEventMIDI ? e->MIDI.data[0]
                                                                       : static_cast<std::uint32_t>(e->parameter.parameterAddress)});
            // The output is 1.0 throughout; the pull block goes unused, so renderOnce can pass an
            // empty one.
            for (UInt32 b = 0; b < out->mNumberBuffers; ++b)
                for (UInt32 i = 0; i < frames; ++i) AudioBufferListChannel(out, b)[i] = 1.0f;
            return noErr;
        };
    }
    std::vector<Seen> seen;

private:
    std::shared_ptr<AUAudioUnitBusArray> inputs_, outputs_;
};

// Registers on every call because another test may have put a different factory under the same
// description. The last registration wins, so this puts FakeUnit back; with another class in place
// the cast would give null.
std::shared_ptr<FakeUnit> makeUnit() {
    AUAudioUnit::registerSubclass<FakeUnit>(kDesc, "Test: Fake", 7);
    return std::dynamic_pointer_cast<FakeUnit>(AUAudioUnit::instantiate(kDesc));
}

AudioTimeStamp at(double sample) {
    AudioTimeStamp ts;
    ts.mSampleTime = sample;
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    return ts;
}

// The samples go to static memory of 4096 frames per channel, so frames must not exceed 4096. The
// byte size follows from it at 4 bytes per float: 64 frames make 256 bytes. Calls share this
// memory, so they must not run at the same time.
AUAudioUnitStatus renderOnce(AUAudioUnit& u, double sample, AUAudioFrameCount frames) {
    static float memory[2][4096];
    auto list = AudioBufferListCreate(2);
    for (int c = 0; c < 2; ++c) list->mBuffers[c] = {1, frames * 4, memory[c]};
    auto ts = at(sample);
    AudioUnitRenderActionFlags flags = 0;
    return u.renderBlock()(&flags, &ts, frames, 0, list.get(), {});
}
}  // namespace

TEST(AUAudioUnit, RegistrationIsSynchronousAndTheLastOneWins) {
    bool called = false;
    AUAudioUnit::registerSubclass<FakeUnit>(kDesc, "Test: Fake", 7);
    AUAudioUnit::instantiateWithComponentDescription(kDesc, 0, [&](std::shared_ptr<AUAudioUnit> u, std::optional<NSError> e) {
        called = true;
        ASSERT_TRUE(u);
        EXPECT_FALSE(e);
        // The registered name is split at the colon: "Test: Fake" gives the manufacturer "Test"
        // and the unit name "Fake".
        EXPECT_EQ(u->audioUnitName(), "Fake");
        EXPECT_EQ(u->manufacturerName(), "Test");
        EXPECT_EQ(u->componentVersion(), 7u);
    });
    EXPECT_TRUE(called);  // before instantiate returned

    int replaced = 0;
    AUAudioUnit::registerSubclass(
        [&](const AudioComponentDescription& d, AudioComponentInstantiationOptions o) -> std::shared_ptr<AUAudioUnit> {
            ++replaced;
            return std::make_shared<FakeUnit>(d, o);
        },
        kDesc, "Local Second", 0xFFFFFFFF);
    auto u = AUAudioUnit::instantiate(kDesc);
    // The factory ran once, for the instantiate call; registering alone does not build a unit.
    EXPECT_EQ(replaced, 1);
    // Without a colon the whole text is the unit name.
    EXPECT_EQ(u->audioUnitName(), "Local Second");
    // The second registration took the place of the first under this description, so one component
    // is found, not two.
    EXPECT_EQ(AudioComponentCount(&kDesc), 1u);

    // A subtype that was not registered: instantiate reports it by throwing, not by returning
    // null.
    AudioComponentDescription unknown{kAudioUnitType_Effect, 0x6E6F6E65, 0x54657374, 0, 0};
    try {
        AUAudioUnit::instantiate(unknown);
        FAIL();
    } catch (const NSError& e) {
        EXPECT_EQ(e.domain(), NSOSStatusErrorDomain);
    }
}

TEST(AUAudioUnit, RenderBlockChecksAllocationAndFrameCount) {
    auto u = makeUnit();
    EXPECT_EQ(renderOnce(*u, 0, 64), kAudioUnitErr_Uninitialized);
    u->setMaximumFramesToRender(256);
    u->allocateRenderResources();
    // The limit is fixed while render resources are allocated.
    EXPECT_THROW(u->setMaximumFramesToRender(512), NSException);
    // One frame over the limit of 256 is refused, while exactly 256 is accepted below.
    EXPECT_EQ(renderOnce(*u, 0, 257), kAudioUnitErr_TooManyFramesToProcess);
    EXPECT_EQ(renderOnce(*u, 0, 256), noErr);

    std::vector<AudioUnitRenderActionFlags> flags;
    auto token = u->tokenByAddingRenderObserver(
        [&](AudioUnitRenderActionFlags f, const AudioTimeStamp*, AUAudioFrameCount, NSInteger) { flags.push_back(f); });
    renderOnce(*u, 256, 16);
    u->removeRenderObserver(token);
    // The observer is gone by now, so this cycle must add nothing. The two flags expected below
    // both come from the cycle at 256, one call before the render and one after.
    renderOnce(*u, 272, 16);
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_TRUE(flags[0] & kAudioUnitRenderAction_PreRender);
    EXPECT_TRUE(flags[1] & kAudioUnitRenderAction_PostRender);
}

TEST(AUAudioUnit, RenderObserversAndNotificationsAreCalledWhileAnyRemains) {
    auto u = makeUnit();
    u->allocateRenderResources();
    int observed = 0, notified = 0;
    // A lambda without captures converts to the plain function pointer the C interface takes, so
    // the counter has to come in through refCon.
    auto countPre = [](void* refCon, AudioUnitRenderActionFlags* f, const AudioTimeStamp*, UInt32, UInt32,
                       AudioBufferList*) -> OSStatus {
        if (*f & kAudioUnitRenderAction_PreRender) ++*static_cast<int*>(refCon);
        return noErr;
    };
    auto other = [](void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32, AudioBufferList*) -> OSStatus {
        return noErr;
    };
    auto token = u->tokenByAddingRenderObserver([&](AudioUnitRenderActionFlags f, const AudioTimeStamp*, AUAudioFrameCount,
                                                    NSInteger) { observed += (f & kAudioUnitRenderAction_PreRender) ? 1 : 0; });
    ASSERT_EQ(u->addRenderNotify(countPre, &notified), noErr);
    renderOnce(*u, 0, 16);
    EXPECT_EQ(observed, 1);
    EXPECT_EQ(notified, 1);

    // Removing what is not there (again, or never added) must not silence the one left.
    u->removeRenderObserver(token);
    u->removeRenderObserver(token);
    // The user data matches the registered entry but the function does not, so the error shows
    // that both take part in the match.
    EXPECT_EQ(u->removeRenderNotify(other, &notified), kAudio_ParamError);
    renderOnce(*u, 16, 16);
    EXPECT_EQ(observed, 1);
    EXPECT_EQ(notified, 2);

    EXPECT_EQ(u->removeRenderNotify(countPre, &notified), noErr);
    renderOnce(*u, 32, 16);
    EXPECT_EQ(notified, 2);
    // Both lists are empty at this point, so this checks that calls start again for a newcomer. It
    // counts without testing the flag, so one cycle takes observed from 1 to 3.
    u->tokenByAddingRenderObserver([&](AudioUnitRenderActionFlags, const AudioTimeStamp*, AUAudioFrameCount, NSInteger) {
        ++observed;
    });
    renderOnce(*u, 48, 16);
    EXPECT_EQ(observed, 3);  // pre and post
}

TEST(AUAudioUnit, ScheduledEventsReachTheirCycleAtTheirOffsets) {
    auto u = makeUnit();
    u->allocateRenderResources();
    const auto& schedule = u->scheduleParameterBlock();
    // An immediate time plus an offset counts from the start of the next cycle. That cycle starts
    // at 1000, so this event lands at 1010.
    schedule(AUEventSampleTimeImmediate + 10, 0, 1, 0.5f);
    schedule(AUEventSampleTimeImmediate + 3, 64, 2, 0.5f);   // ramp; sorted before the first
    // 1000 + 500 lies beyond the 64 frames, so the time is held to 1000 + 63 = 1063.
    schedule(AUEventSampleTimeImmediate + 500, 0, 3, 0.5f);  // past the cycle's end: last frame
    schedule(100, 0, 4, 0.5f);                               // already past: first frame
    schedule(1000 + 70, 0, 5, 0.5f);                         // a later cycle
    schedule(AUEventSampleTimeImmediate + 10, 0, 6, 0.5f);   // same time as address 1: after it
    const std::uint8_t noteOn[3] = {0x90, 60, 100};
    u->scheduleMIDIEventBlock()(AUEventSampleTimeImmediate + 5, 0, 3, noteOn);
    // The last argument is an offset in frames, which puts this event at 1007.
    MusicDeviceMIDIEvent(u->audioUnit(), 0x80, 60, 0, 7);

    ASSERT_EQ(renderOnce(*u, 1000, 64), noErr);
    std::vector<std::pair<AUEventSampleTime, std::uint32_t>> got;
    for (auto& s : u->seen) got.push_back({s.time, s.payload});
    std::vector<std::pair<AUEventSampleTime, std::uint32_t>> want = {
        {1000, 4}, {1003, 2}, {1005, 0x90}, {1007, 0x80}, {1010, 1}, {1010, 6}, {1063, 3}};
    // Events come out ordered by time, and equal times keep the order of scheduling: address 1
    // before address 6, both at 1010.
    EXPECT_EQ(got, want);
    // Entry 1 is address 2, whose ramp length of 64 makes it a ramp; address 4 in entry 0 has
    // length 0 and is a plain parameter event.
    EXPECT_EQ(u->seen[1].type, AURenderEventParameterRamp);
    EXPECT_EQ(u->seen[0].type, AURenderEventParameter);

    u->seen.clear();
    renderOnce(*u, 1064, 64);
    // Just one event shows two things: the event for 1070 was held back from the first cycle, and
    // nothing from that cycle is delivered twice.
    ASSERT_EQ(u->seen.size(), 1u);
    // 1070 falls within 1064 to 1127, so the time is left as it was scheduled.
    EXPECT_EQ(u->seen[0].time, 1070);
    EXPECT_EQ(u->seen[0].payload, 5u);
}

TEST(AUAudioUnit, EventsAPreRenderObserverSchedulesLandInThatCycle) {
    auto u = makeUnit();
    u->allocateRenderResources();
    const auto schedule = u->scheduleParameterBlock();
    u->tokenByAddingRenderObserver([&](AudioUnitRenderActionFlags f, const AudioTimeStamp*, AUAudioFrameCount, NSInteger) {
        if (f & kAudioUnitRenderAction_PreRender) schedule(AUEventSampleTimeImmediate + 20, 0, 9, 1.0f);
    });
    // The event can arrive at 0 + 20 only if the unit gathers its events after the pre-render
    // observers have run. Gathering them earlier would leave seen empty in this cycle.
    renderOnce(*u, 0, 64);
    ASSERT_EQ(u->seen.size(), 1u);
    EXPECT_EQ(u->seen[0].time, 20);
}

TEST(AUAudioUnit, EventsFromManyThreadsAreAllDeliveredOrCountedAsDropped) {
    auto u = makeUnit();
    u->setMaximumFramesToRender(4096);
    u->allocateRenderResources();
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&] {
            // Four threads with 400 events each make the 1600 expected at the end.
            for (int i = 0; i < 400; ++i) u->scheduleParameterBlock()(AUEventSampleTimeImmediate, 0, 1, 1.0f);
        });
    std::size_t delivered = 0;
    double sample = 0;
    for (int cycle = 0; cycle < 200; ++cycle) {
        // The render block runs inside this call, so only this thread touches seen; the producers
        // touch nothing but the schedule block.
        renderOnce(*u, sample, 16);
        sample += 16;
        delivered += u->seen.size();
        // Cleared after counting, or the next cycle would count the same events again.
        u->seen.clear();
    }
    // Joining comes before the last render. A producer may still be scheduling when the loop ends,
    // and its late events would otherwise be neither delivered nor counted as dropped.
    for (auto& p : producers) p.join();
    renderOnce(*u, sample, 16);
    delivered += u->seen.size();
    // How many events are dropped depends on thread timing, so only the sum can be checked.
    EXPECT_EQ(delivered + u->droppedEventCount(), 1600u);
}

TEST(AUAudioUnit, BusFormatsAndTheCPropertyInterface) {
    auto u = makeUnit();
    // The scope starts at 99, which is not the value expected below, so a match proves that the
    // listener wrote it.
    struct Heard { int count = 0; AudioUnitScope scope = 99; } heard;
    auto listener = [](void* ref, AudioUnit, AudioUnitPropertyID, AudioUnitScope scope, AudioUnitElement) {
        auto* h = static_cast<Heard*>(ref);
        ++h->count;
        h->scope = scope;
    };
    ASSERT_EQ(AudioUnitAddPropertyListener(u->audioUnit(), kAudioUnitProperty_StreamFormat, listener, &heard), noErr);

    UInt32 size = 0;
    Boolean writable = false;
    ASSERT_EQ(AudioUnitGetPropertyInfo(u->audioUnit(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0,
                                       &size, &writable), noErr);
    EXPECT_EQ(size, sizeof(AudioStreamBasicDescription));
    EXPECT_TRUE(writable);
    AudioStreamBasicDescription asbd;
    // size goes in as the room available and still holds the struct size from the info call above.
    ASSERT_EQ(AudioUnitGetProperty(u->audioUnit(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &asbd,
                                   &size), noErr);
    EXPECT_EQ(asbd.mChannelsPerFrame, 2u);
    // Two channels but only 4 bytes per frame: the format is not interleaved, so a frame in one
    // buffer is a single float.
    EXPECT_EQ(asbd.mBytesPerFrame, 4u);

    asbd = AVAudioFormat::standard(48000, 1)->streamDescription();
    EXPECT_EQ(AudioUnitSetProperty(u->audioUnit(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &asbd,
                                   sizeof asbd), noErr);
    // Read from the bus itself, which shows that the C setter changed the bus and not a copy of
    // its format.
    EXPECT_EQ((*u->inputBusses())[0]->format()->sampleRate(), 48000);
    EXPECT_EQ(heard.count, 1);
    // The scope comes from the bus type, so a change on the input bus is reported as input.
    EXPECT_EQ(heard.scope, kAudioUnitScope_Input);

    // The unit has one input bus, at element 0, so element 3 does not exist. An unknown property
    // gives a different error, as the next check shows.
    EXPECT_EQ(AudioUnitGetPropertyInfo(u->audioUnit(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 3,
                                       &size, &writable), kAudioUnitErr_InvalidElement);
    EXPECT_EQ(AudioUnitGetPropertyInfo(u->audioUnit(), 9999, kAudioUnitScope_Global, 0, &size, &writable),
              kAudioUnitErr_InvalidProperty);

    auto bus = (*u->outputBusses())[0];
    bus->setMaximumChannelCount(2);
    EXPECT_THROW(bus->setFormat(AVAudioFormat::standard(44100, 3)), NSError);
    u->allocateRenderResources();
    try {
        // Two channels are within the limit set above, so the refusal can come only from the
        // allocated render resources.
        bus->setFormat(AVAudioFormat::standard(48000, 2));
        FAIL();
    } catch (const NSError& e) {
        EXPECT_EQ(e.code(), kAudioUnitErr_CannotDoInCurrentContext);
    }
    EXPECT_EQ(AudioUnitRemovePropertyListenerWithUserData(u->audioUnit(), kAudioUnitProperty_StreamFormat, listener,
                                                          &heard), noErr);
    // The first call removed the listener, so a second one finds no match and must report an
    // error.
    EXPECT_NE(AudioUnitRemovePropertyListenerWithUserData(u->audioUnit(), kAudioUnitProperty_StreamFormat, listener,
                                                          &heard), noErr);
}

TEST(AUAudioUnit, FullStateCarriesParameterValues) {
    auto u = makeUnit();
    // The parameter has address 3 and a range of 0 to 4. The address is what the saved state and
    // the C calls below use to find it.
    auto gain = AUParameterTree::createParameter("gain", "Gain", 3, 0, 4, AudioUnitParameterUnit::LinearGain,
                                                 std::nullopt, 0xC2000000);
    u->setParameterTree(AUParameterTree::createTree({gain}));
    gain->setValue(2.5f);
    auto state = u->fullState();
    ASSERT_TRUE(state);
    // Values are stored under "data", keyed by the address written as a decimal string.
    EXPECT_EQ((*state)["data"]["3"].get<float>(), 2.5f);
    // Moved away from 2.5 first, so that only the restore can bring that value back.
    gain->setValue(0);
    u->setFullState(state);
    EXPECT_EQ(gain->value(), 2.5f);
    // Restoring damaged text: what no parameter value can be is skipped, and text no double
    // holds is an error before any unit sees it.
    for (const char* damaged : {R"({"data": {"3": 1e300}})", R"({"data": {"3": "1"}})", R"({"data": [1]})", "[]"})
        u->setFullState(parseJSON(damaged));
    // The four texts parse but hold no usable value: a number too large for a float, a string, an
    // array in place of the data object, and an array at the top. The parameter keeps its value
    // through them all.
    EXPECT_EQ(gain->value(), 2.5f);
    EXPECT_THROW(parseJSON(R"({"data": {"3": 1e400}})"), NSError);

    AudioUnitParameterValue v = 0;
    EXPECT_EQ(AudioUnitGetParameter(u->audioUnit(), 3, kAudioUnitScope_Global, 0, &v), noErr);
    EXPECT_EQ(v, 2.5f);
    // The C call reaches the same parameter object, so gain shows the new value at once.
    EXPECT_EQ(AudioUnitSetParameter(u->audioUnit(), 3, kAudioUnitScope_Global, 0, 1.0f, 0), noErr);
    EXPECT_EQ(gain->value(), 1.0f);
    // No parameter in the tree has address 4; the 4 given to gain is its upper bound.
    EXPECT_EQ(AudioUnitSetParameter(u->audioUnit(), 4, kAudioUnitScope_Global, 0, 1.0f, 0), kAudioUnitErr_InvalidParameter);
}

TEST(ScopedFlushToZero, FlushesDenormalsInsideTheScopeOnly) {
    // volatile makes the multiplications happen at run time, under the mode then in force; a
    // compiler could otherwise work them out in advance. 1e-38 * 0.01 is about 1e-40, below the
    // smallest normal float of about 1.2e-38 but still above the smallest denormal.
    volatile float tiny = 1e-38f;
    {
        ScopedFlushToZero ftz;
        EXPECT_TRUE(ScopedFlushToZero::isActive());
        volatile float r = tiny * 0.01f;
        EXPECT_EQ(r, 0.0f);
        // A scope inside one (a render inside a render cycle) leaves the mode as it found it.
        { ScopedFlushToZero inner; }
        EXPECT_TRUE(ScopedFlushToZero::isActive());
        r = tiny * 0.01f;
        EXPECT_EQ(r, 0.0f);
    }
    // Leaving the outer scope restores the mode from before it, so the same product now survives
    // as a denormal instead of turning into zero.
    EXPECT_FALSE(ScopedFlushToZero::isActive());
    volatile float r = tiny * 0.01f;
    EXPECT_NE(r, 0.0f);
}
