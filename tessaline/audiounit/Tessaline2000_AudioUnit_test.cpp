/*
 * Plays the host's part against the audio unit: each test builds one, feeds it MIDI and parameter
 * events, renders blocks and checks samples, sent events, notices or stored state. The fixture
 * holds the unit, its conductor, one output buffer and a running sample time that every call moves
 * on. Scheduled events wait for the next call, while a hand-made list goes straight into the
 * internal block. Settings such as the session's rate must be in place before the unit is built,
 * and a test that builds a second unit in the fixture's slot first frees and drops the one before
 * it.
 */
#include "tessaline/audiounit/Tessaline2000_AudioUnit.hpp"

#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <cmath>

#include "brindle/testing/BRSplitInvariance.hpp"
#include "platform/avfoundation/AVAudioNullDevice.hpp"
#include "platform/avfoundation/AVAudioSession.hpp"
#include "platform/testing/AllocationCounter.hpp"
#include "tessaline/presets/PresetsManager.hpp"
#include "tessaline/testing/InstrumentRig.hpp"
#include "tessaline/testing/PitchNear.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

namespace {
using P = BaseParameter;

// Packs the first character into the highest byte, so "aumu" becomes 0x61756D75. The array
// reference accepts only four-character literals, and the step through uint8_t keeps a char above
// 127 from sign-extending over its neighbours.
constexpr OSType fourCC(const char (&s)[5]) {
    return OSType(std::uint8_t(s[0])) << 24 | OSType(std::uint8_t(s[1])) << 16 | OSType(std::uint8_t(s[2])) << 8 |
           OSType(std::uint8_t(s[3]));
}
const AudioComponentDescription kDescription{fourCC("aumu"), fourCC("t2k0"), fourCC("Brnd"), 0, 0};

// A hand-made render-event list, in the order given.
struct EventList {
    // Adding an event may move the storage, so the next pointers are not set while the list grows.
    std::vector<AURenderEvent> events;
    void midi(AUEventSampleTime t, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
        AURenderEvent e{};
        e.MIDI.eventSampleTime = t;
        e.MIDI.eventType = AURenderEventMIDI;
        // Every message is given three bytes, even a program change, whose last byte is then just
        // a zero.
        e.MIDI.length = 3;
        e.MIDI.data[0] = status;
        e.MIDI.data[1] = d1;
        e.MIDI.data[2] = d2;
        events.push_back(e);
    }
    void parameter(AUEventSampleTime t, AUParameterAddress address, AUValue value) {
        AURenderEvent e{};
        e.parameter.eventSampleTime = t;
        e.parameter.eventType = AURenderEventParameter;
        e.parameter.parameterAddress = address;
        e.parameter.value = value;
        events.push_back(e);
    }
    // Links the events where they now lie and returns the first, or null for an empty list. The
    // pointers hold only until another event is added, so this is called last.
    const AURenderEvent* head() {
        // Written as i + 1 < size because size - 1 would wrap round for an empty list.
        for (std::size_t i = 0; i + 1 < events.size(); ++i) events[i].head.next = &events[i + 1];
        if (!events.empty()) events.back().head.next = nullptr;
        return events.empty() ? nullptr : &events[0];
    }
};

class AudioUnitTest : public InstrumentTest {
protected:
    // Also runs after a failed ASSERT, so the unit may still be allocated here, may never have
    // been allocated, or may be gone already; hence both checks.
    void TearDown() override {
        if (unit && unit->renderResourcesAllocated()) unit->deallocateRenderResources();
        unit.reset();
        InstrumentTest::TearDown();
    }
    // Builds a unit in the fixture's slot and points the fixture at that unit's conductor, so
    // later checks act on the right instrument. Tests that look only at state or presets pass
    // false and do without render resources.
    void makeUnit(bool allocate = true) {
        unit = std::make_shared<Tessaline2000_AudioUnit>(kDescription);
        conductor = unit->conductor;
        set(P::layer1Sound, 2);
        set(P::layer2Sound, 2);
        quietEffects();
        if (allocate) {
            // The frame limit has to be set before allocation. It matches the 4096 frames that
            // `out` can hold.
            unit->setMaximumFramesToRender(4096);
            unit->allocateRenderResources();
        }
    }
    // One host call through the unit's render block.
    AUAudioUnitStatus call(AUAudioFrameCount frames) {
        // Renders the next `frames` frames into `out`. The sample time moves on even when the
        // status is an error, so three calls of 4096 from 10000 leave it at 22288.
        AudioUnitRenderActionFlags flags = 0;
        AudioTimeStamp ts{};
        ts.mSampleTime = sampleTime;
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        // The byte sizes are set afresh each time since the previous call may have been shorter.
        // `frames` must not exceed 4096, the capacity of the buffers.
        for (UInt32 c = 0; c < 2; ++c) out->mBuffers[c].mDataByteSize = frames * sizeof(float);
        const auto status = unit->renderBlock()(&flags, &ts, frames, 0, out.get(), {});
        sampleTime += frames;
        return status;
    }
    // One call of the internal block with a hand-made list, stamped at `sampleTime`.
    AUAudioUnitStatus callWith(EventList& list, AUAudioFrameCount frames = 4096) {
        // Goes round the unit's scheduling blocks, so the order and stamps of the list reach the
        // render code exactly as the test wrote them.
        AudioUnitRenderActionFlags flags = 0;
        AudioTimeStamp ts{};
        ts.mSampleTime = sampleTime;
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        for (UInt32 c = 0; c < 2; ++c) out->mBuffers[c].mDataByteSize = frames * sizeof(float);
        const auto status = unit->internalRenderBlock()(&flags, &ts, frames, 0, out.get(), list.head(), {});
        sampleTime += frames;
        return status;
    }
    // Returns a copy, so a block stays valid after the next call overwrites `out`.
    std::vector<float> left(AUAudioFrameCount frames) const {
        const float* p = AudioBufferListChannel(out.get(), 0);
        return {p, p + frames};
    }
    // Sends any three-byte channel message, not just notes; controllers and bends go through it
    // too. `when` is an offset in frames from the start of the next call, not an absolute sample
    // time.
    void note(std::uint8_t status, std::uint8_t note, std::uint8_t velocity, AUEventSampleTime when = 0) {
        const std::uint8_t bytes[3] = {status, note, velocity};
        unit->scheduleMIDIEventBlock()(AUEventSampleTimeImmediate + when, 0, 3, bytes);
    }
    void automate(BaseParameter p, AUValue value) {
        unit->scheduleParameterBlock()(AUEventSampleTimeImmediate, 0, AUParameterAddress(p.rawValue()), value);
    }
    // Renders whole calls of 4096 until the length is reached, so the result is usually longer
    // than asked: 0.3 s needs 13230 samples and yields 16384. The count uses 44100 whatever the
    // host's rate, so at 48 kHz the same samples last a little less time.
    std::vector<float> renderLeft(double seconds) {
        std::vector<float> all;
        while (all.size() < std::size_t(seconds * 44100)) {
            EXPECT_EQ(call(4096), noErr);
            const auto block = left(4096);
            all.insert(all.end(), block.begin(), block.end());
        }
        return all;
    }

    ContainerFixture container;
    std::shared_ptr<Tessaline2000_AudioUnit> unit;
    AudioBufferListPtr out = AudioBufferListCreate(2, 4096 * sizeof(float));
    // Starts well above zero so that a test can stamp an event before the call and still use a
    // positive time.
    double sampleTime = 10000;
};
}  // namespace

TEST_F(AudioUnitTest, HostNotesReachBothLayersAtTheirOffsets) {
    makeUnit();
    recordEvents();
    EventList list;
    list.midi(10000 + 1500, 0x90, 60, 100);  // channel 1
    list.midi(10000 - 300, 0x93, 62, 100);   // stamped before the call: frame 0, channel 4
    list.midi(10000 + 2000, 0x90, 60, 0);    // velocity 0 stops
    list.midi(10000 + 2500, 0x83, 62, 64);
    list.midi(10000 + 2600, 0x45, 62, 64);   // no channel status: dropped
    ASSERT_EQ(callWith(list), noErr);
    // Velocity passes through the conductor's taper on its way to the layers, so the expected text
    // asks the same taper instead of fixing a number.
    const auto v = std::to_string(conductor->applyVelocityTaper(100));
    // Each message appears twice, once for layer 1 and once for layer 2, in list order and not in
    // time order: the note at offset 1500 comes before the one at 0. Both ways of stopping a note
    // arrive as status 8n with velocity 0, so the release velocity 64 is not passed on.
    EXPECT_EQ(sentEvents(), (std::vector<std::string>{
                                "1 90 60 " + v + " @1500", "2 90 60 " + v + " @1500", "1 93 62 " + v + " @0",
                                "2 93 62 " + v + " @0", "1 80 60 0 @2000", "2 80 60 0 @2000", "1 83 62 0 @2500",
                                "2 83 62 0 @2500"}));
}

TEST_F(AudioUnitTest, ControllersPostAndMoveLearnedParametersProgramChangesOnlyPrint) {
    makeUnit();
    recordEvents();
    // Ties controller 20 to the delay mix, so the message below must move the parameter as well as
    // post a notice; 127 is full scale and gives 1.0.
    conductor->setMIDIControllers(P::delayMix, {20});
    PostedNotices notices;
    EventList list;
    list.midi(10000, 0xB2, 20, 127);
    list.midi(10000, 0xC0, 5, 0);
    // The second data byte holds the upper seven bits: 0x60 << 7 is 12288, above the centre of
    // 8192.
    list.midi(10000, 0xE0, 0, 0x60);
    // The capture spans the call and the wait for the control thread, so text printed by either
    // one is caught.
    testing::internal::CaptureStdout();
    ASSERT_EQ(callWith(list), noErr);
    conductor->applyPendingChanges();  // waits for the control thread to finish too
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("deboog: non midi note event\n"), std::string::npos);
    EXPECT_TRUE(sentEvents().empty());
    const auto posted = notices.named("MIDIController");
    // Must be an ASSERT, because the lines below index the first notice.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].object, conductor.get());
    // The channel is the low nibble of 0xB2, counted from 0. The any_cast needs the stored type to
    // be exactly uint8_t and throws for any other integer.
    EXPECT_EQ(std::any_cast<std::uint8_t>(posted[0].userInfo.at("channel")), 2);
    EXPECT_EQ(std::any_cast<std::uint8_t>(posted[0].userInfo.at("controller")), 20);
    EXPECT_EQ(std::any_cast<std::uint8_t>(posted[0].userInfo.at("value")), 127);
    EXPECT_FLOAT_EQ(get(P::delayMix), 1.0f);
    EXPECT_EQ(notices.named("PitchBendViaMIDI").size(), 1u);
}

TEST_F(AudioUnitTest, AVolumeEventSilencesFromTheNextCallAndOfflineFromThatCall) {
    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "real time");
        makeUnit();
        unit->setRenderingOffline(offline);
        note(0x90, 69, 127);
        renderLeft(0.3);
        // Shows that the note is audible first; without this the silence checks below would pass
        // for a unit that never played.
        ASSERT_GT(rms(left(4096)), 0.05f);
        automate(P::mainVolume, 0);
        ASSERT_EQ(call(4096), noErr);
        const auto same = left(4096);
        // Offline the volume change must already be heard in the call that carries it. In real
        // time the control thread applies it, so the test waits for that thread and judges only
        // the next call.
        if (offline) EXPECT_LT(rms(same, 2048), 1e-3f);
        else conductor->applyPendingChanges();  // the control thread has had its cycle
        ASSERT_EQ(call(4096), noErr);
        EXPECT_LT(rms(left(4096), 2048), 1e-3f);  // below -60 dBFS
        unit->deallocateRenderResources();
        unit.reset();
        // The fixture holds its own reference to the conductor, so dropping the unit alone would
        // keep the old one alive into the next pass.
        conductor.reset();
    }
}

// A device as a real backend makes one: opening it reports its own rate and period to the session.
class ReportingDevice : public AVAudioNullDevice {
public:
    // Reports 44100 and 1024 frames, both different from the 48000 and 128 the test sets, so a
    // device opened by mistake shows in the session as well as in the count.
    ReportingDevice() : AVAudioNullDevice(44100, 2, 1024) {
        AVAudioSession::sharedInstance()->setHardwareSampleRate(44100);
        AVAudioSession::sharedInstance()->setHardwareIOBufferDuration(1024 / 44100.0);
    }
};

// A plug-in plays in its host's process at the host's rate and block length: it opens no device.
TEST_F(AudioUnitTest, MakingAndPlayingTheUnitOpensNoAudioDevice) {
    std::atomic<int> devices{0};
    // Puts the factory back on every way out, a failed ASSERT included. It is declared after
    // `devices` and so is destroyed first, which means the lambda is gone before the counter it
    // refers to.
    struct Restore {
        AVAudioIODevice::Factory saved = AVAudioIODevice::factory();
        ~Restore() { AVAudioIODevice::factory() = saved; }
    } restore;
    AVAudioIODevice::factory() = [&devices] {
        devices.fetch_add(1);
        return std::make_shared<ReportingDevice>();
    };
    const auto& session = AVAudioSession::sharedInstance();
    // Set before the unit is made: the output bus must show this rate further down.
    session->setHardwareSampleRate(48000);  // the host's
    session->setHardwareIOBufferDuration(128 / 48000.0);
    makeUnit();
    note(0x90, 69, 127);
    const auto on = renderLeft(0.3);
    EXPECT_GT(peak(on), 0.01f);
    EXPECT_EQ(devices.load(), 0);
    EXPECT_EQ(session->sampleRate(), 48000);
    EXPECT_EQ(session->ioBufferDuration(), 128 / 48000.0);
    EXPECT_EQ(unit->outputBusses()->operator[](0)->format()->sampleRate(), 48000);
    // The unit is taken down inside the test so that a device opened during teardown would still
    // be counted.
    unit->deallocateRenderResources();
    unit.reset();
    conductor.reset();
    EXPECT_EQ(devices.load(), 0);
}

TEST_F(AudioUnitTest, TheNoteSoundsAtItsPitchAtTheHostRateAndStopsWithNoteOff) {
    for (double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        // The rate must be known before makeUnit, since the graph is built for it.
        AVAudioSession::sharedInstance()->setHardwareSampleRate(rate);  // the host's rate
        makeUnit();
        EXPECT_EQ(unit->outputBusses()->operator[](0)->format()->sampleRate(), rate);
        note(0x90, 69, 127);
        const auto on = renderLeft(0.5);
        const double k = InstrumentAssets::kLow;
        // The tolerance is 0.2 %. A graph built for 44.1 kHz but played at 48 kHz would be sharp
        // by 48000 / 44100, nearly 9 %, so a mix-up of rates cannot pass.
        EXPECT_NEAR(pitchNear(on, 8192, 8192, k, rate), k, 0.002 * k);
        note(0x80, 69, 0);
        const auto off = renderLeft(0.5);
        EXPECT_LT(peak(off, off.size() - 4096), 1e-4f);
        unit->deallocateRenderResources();
        unit.reset();
        conductor.reset();
    }
}

TEST_F(AudioUnitTest, FullStateRestoresEveryParameterAtOnceAndKeepsTheCurrentPreset) {
    makeUnit(false);
    auto state = unit->fullState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->size(), 1u) << "no current preset: only the snapshot";
    ASSERT_TRUE(state->contains("appStatePreset"));

    // With a current preset the state gains a second entry beside the snapshot.
    const auto current = fixturePreset("Kept", "kept-1");
    conductor->setCurrentPreset(current);
    set(P::delayMix, 0.25f);
    set(P::attack, 0.75f);
    state = unit->fullState();
    ASSERT_TRUE(state->contains("lastLoadedPreset"));
    EXPECT_EQ((*state)["appStatePreset"]["name"], "savedState");
    EXPECT_EQ((*state)["appStatePreset"]["infoText"], "Your Preset");

    set(P::delayMix, 0.9f);
    set(P::attack, 0.1f);
    // A different preset becomes current before the restore, which shows that the state brings
    // back the values but not the preset it names: "Other" stays.
    conductor->setCurrentPreset(fixturePreset("Other", "other-1"));
    unit->setFullState(state);
    EXPECT_FLOAT_EQ(get(P::delayMix), 0.25f);  // at once, no main-queue delay
    EXPECT_FLOAT_EQ(get(P::attack), 0.75f);
    EXPECT_EQ(conductor->currentPreset()->name, "Other");
    // Taking the state again gives the same parameter values, so saving and restoring is a closed
    // round trip.
    EXPECT_EQ(unit->fullState()->at("appStatePreset")["parameterValues"], (*state)["appStatePreset"]["parameterValues"]);
}

TEST_F(AudioUnitTest, OlderStatesApplyTheirValuesAndAnEmptyOneTheDefaults) {
    makeUnit(false);
    auto old = fixturePreset("Old", "old-1", 0.3f).dictionary();
    ASSERT_TRUE(old);
    set(P::attack, 0.9f);
    // States under this key hold a bare preset dictionary. Attack was moved to 0.9 just before, so
    // finding the default shows that it was written and not merely left alone.
    unit->setFullState(AUAudioUnitState{{"savedStatePresetDict", *old}});
    EXPECT_FLOAT_EQ(get(P::mainVolume), 0.3f);
    EXPECT_FLOAT_EQ(get(P::attack), P(P::attack).defaultNormalizedValue());
    EXPECT_FALSE(conductor->currentPreset());

    set(P::mainVolume, 0.1f);
    // An empty object counts as a state without values and resets to the defaults; only a missing
    // state is ignored.
    unit->setFullState(AUAudioUnitState::object());
    EXPECT_FLOAT_EQ(get(P::mainVolume), P(P::mainVolume).defaultNormalizedValue());
    unit->setFullState(std::nullopt);  // nothing happens
    EXPECT_FLOAT_EQ(get(P::mainVolume), P(P::mainVolume).defaultNormalizedValue());
}

TEST_F(AudioUnitTest, PresetsFollowTheManagerAndANameAppliesItsFirstCarrier) {
    makeUnit(false);
    // A reference to the live list, so assigning to it changes what the unit offers. `saved` is a
    // copy and is put back at the end.
    auto& banks = unit->presetsList->banksLoaded;
    const auto saved = banks;
    PresetBank bank = fixtureBank("Alpha", 0, kAlphaID);
    bank.presets[1].name = "Twin";
    PresetBank other = fixtureBank("Beta", 1, kBetaID);
    other.presets[0] = fixturePreset("Twin", "twin-2", 0.9f);
    // "Twin" now stands in both banks, with volume 0.2 in the first and 0.9 in the second, so the
    // volume tells which one was applied.
    bank.presets[1].parameterValues = {std::make_shared<const ParameterValuePair>("tessalinevolumeControl", 0.2f)};
    banks = {bank, other};
    const auto all = unit->presetsList->allPresets();
    const auto factory = unit->factoryPresets();
    ASSERT_EQ(factory.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(*factory[i]->name(), all[i].name);
        EXPECT_EQ(factory[i]->number(), all[i].position);
    }
    // Before a choice is made there is a current preset object, but its name is null.
    EXPECT_EQ(unit->currentPreset()->name(), nullptr);

    auto twin = std::make_shared<AUAudioUnitPreset>();
    twin->setName("Twin");
    twin->setNumber(999);  // not looked at
    unit->setCurrentPreset(twin);
    EXPECT_FLOAT_EQ(get(P::mainVolume), 0.2f);
    EXPECT_EQ(*unit->currentPreset()->name(), "Twin");
    auto none = std::make_shared<AUAudioUnitPreset>();
    none->setName("Nobody");
    // Neither an unknown name nor a null preset changes anything: the volume stays at 0.2.
    unit->setCurrentPreset(none);
    unit->setCurrentPreset(nullptr);
    EXPECT_FLOAT_EQ(get(P::mainVolume), 0.2f);
    banks = saved;
}

TEST_F(AudioUnitTest, OverviewCounts) {
    makeUnit(false);
    auto a = [](BaseParameter p) { return AUParameterAddress(p.rawValue()); };
    const std::vector<AUParameterAddress> adsr{a(P::attack), a(P::decay), a(P::sustain), a(P::release)};
    std::vector<AUParameterAddress> eight = adsr;
    for (auto p : {P::phaserEnable, P::phaserSpeed, P::layer1Volume, P::layer2Volume}) eight.push_back(a(p));
    std::vector<AUParameterAddress> tree;
    for (const auto& p : unit->parameterTree()->allParameters()) tree.push_back(p->address());
    ASSERT_EQ(tree.size(), 40u);
    // Counts of 4 and 8 get chosen sets, the envelope and then the envelope with four more. The
    // other rows take the first entries in tree order, and 41, one more than the tree holds, gets
    // the whole tree.
    const struct {
        NSInteger count;
        std::vector<AUParameterAddress> expected;
    } rows[] = {{0, {}},
                {1, {a(P::attack)}},
                {2, {tree[0], tree[1]}},
                {4, adsr},
                {8, eight},
                {41, tree}};
    for (const auto& row : rows) EXPECT_EQ(unit->parametersForOverview(row.count), row.expected) << row.count;
}

TEST_F(AudioUnitTest, RenderingWithEventsAllocatesNothing) {
    makeUnit();
    // A first render outside the counter keeps one-time setup out of the measurement.
    call(4096);
    for (int i = 0; i < 4; ++i) {
        note(0x90, 60 + i, 100, 10);
        // Covers the different message kinds: modulation wheel, bend, sustain pedal, all notes off
        // (123), all sound off (120) and note off.
        note(0xB0, 1, 64, 20);
        note(0xE0, 0, 0x50, 30);
        note(0xB0, 64, 127, 40);
        note(0xB0, 123, 0, 200);
        note(0xB0, 120, 0, 300);
        note(0x80, 60 + i, 0, 400);
        automate(P::delayMix, 0.1f * i);
        // Counting starts after the events are queued, so only the render call itself is measured.
        AllocationCounter counter;
        // Alternates between one frame and 4096. In a one-frame call the offsets 10 to 400 all lie
        // past its end.
        ASSERT_EQ(call(i % 2 ? 4096 : 1), noErr);
        EXPECT_EQ(counter.count(), 0u) << "call " << i;
    }
}

TEST_F(AudioUnitTest, FailuresReachTheHost) {
    makeUnit(false);
    // The graph plays at the rate it was built for; another would put every note out of tune.
    EXPECT_THROW(unit->outputBusses()->operator[](0)->setFormat(AVAudioFormat::standard(48000, 2)), NSError);
    // A bus format the engine cannot render into: allocation throws.
    unit->outputBusses()->operator[](0)->setFormat(
        AVAudioFormat::make(AVAudioCommonFormat::pcmFormatFloat32, 44100, 2, true));
    EXPECT_THROW(unit->allocateRenderResources(), NSError);
    // A usable format goes back first, so the next failure can only come from the frame limit of
    // 8192. The successful allocation after it shows that failed attempts leave the unit usable.
    unit->outputBusses()->operator[](0)->setFormat(BRSettings::audioFormat());
    unit->setMaximumFramesToRender(8192);
    EXPECT_THROW(unit->allocateRenderResources(), NSError);
    unit->setMaximumFramesToRender(4096);
    unit->allocateRenderResources();
    // The engine stops under the unit: the render returns the engine's status with silence.
    unit->engine->stop();
    // Filled with ones so that the zeros found afterwards must have been written by the failing
    // call.
    for (UInt32 c = 0; c < 2; ++c) std::fill_n(AudioBufferListChannel(out.get(), c), 4096, 1.0f);
    EXPECT_EQ(call(512), AVAudioEngineManualRenderingErrorNotRunning);
    EXPECT_EQ(peak(left(512)), 0.0f);
}

TEST_F(AudioUnitTest, PrintoutCodesAndBufferLengths) {
    EXPECT_EQ(Tessaline2000_AudioUnit::fourCharacterCode(fourCC("aumu")), "aumu");
    // The second byte, 0xFF, is not a printable character, so the whole code is given as "fail".
    EXPECT_EQ(Tessaline2000_AudioUnit::fourCharacterCode(0x41FF4243), "fail");
    const std::string text = Tessaline2000_AudioUnit::describe({fourCC("aumu"), fourCC("t2k0"), fourCC("Brnd"), 2, 0});
    // The text starts with the process name, which depends on the test program, so the comparison
    // begins at the component's own block.
    EXPECT_EQ(text.substr(text.find("Tessaline_AU (")),
              "Tessaline_AU (\n          type: aumu\n       subtype: t2k0\n  manufacturer: Brnd\n"
              "         flags: 0x00000002\n)\n");
    EXPECT_EQ(text.rfind("\nProcess Name: ", 0), 0u);
    // The result is the smallest n from 5 to 12 for which 2^n holds the frames: 33 needs 64 and
    // gives 6, 441 needs 512 and gives 9, while 10000 would need 14 and is held at 12.
    const struct {
        double frames;
        int raw;
    } rows[] = {{1, 5}, {32, 5}, {33, 6}, {256, 8}, {441, 9}, {1024, 10}, {4096, 12}, {10000, 12}};
    for (const auto& row : rows) EXPECT_EQ(Tessaline2000_AudioUnit::bufferLengthRaw(row.frames), row.raw) << row.frames;
}

TEST_F(AudioUnitTest, TwoUnitsPlayIndependently) {
    makeUnit();
    auto first = unit;
    auto second = std::make_shared<Tessaline2000_AudioUnit>(kDescription);
    // Uses sound 20 where the fixture's unit has 2, so the two instruments are set up differently
    // while both run.
    second->conductor->control(P::layer1Sound).param->setValue(20);
    second->conductor->control(P::layer2Sound).param->setValue(20);
    second->setMaximumFramesToRender(4096);
    second->allocateRenderResources();
    EXPECT_TRUE(first->engine->isRunning());
    EXPECT_TRUE(second->engine->isRunning());
    note(0x90, 69, 127);
    renderLeft(0.3);
    EXPECT_GT(rms(left(4096)), 0.05f);
    // The second unit was given no note.
    AudioBufferListPtr other = AudioBufferListCreate(2, 4096 * sizeof(float));
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp ts{};
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    ASSERT_EQ(second->renderBlock()(&flags, &ts, 4096, 0, other.get(), {}), noErr);
    // Exactly zero, not merely quiet: nothing of the first unit's note may leak into the second.
    EXPECT_EQ(peak(std::vector<float>(AudioBufferListChannel(other.get(), 0), AudioBufferListChannel(other.get(), 0) + 4096)), 0.0f);
    second->deallocateRenderResources();
    second.reset();
    renderLeft(0.1);
    EXPECT_GT(rms(left(4096)), 0.05f) << "the first plays on when the second goes";
}

// A host phrase with the wheels and the pedal renders the same samples however the host splits its
// calls: each message acts at its frame (on the voices' 16-frame grid), not from the start of the
// call that carries it. Offline, so what the control thread does is done before each call; at the
// host's rate, 44.1 or 48 kHz.
TEST_F(AudioUnitTest, WheelsAndPedalActAtTheirFrameHoweverTheHostSplitsItsCalls) {
    struct Message {
        std::uint32_t at;
        std::uint8_t status, d1, d2;
    };
    // Both early notes are released while the pedal is down, so they sound on until it lifts at
    // 17011. The bend goes to its top, 16383, and then to 0x20 << 7 = 4096, halfway below the
    // centre. The last note starts 2050 frames before the end.
    const std::vector<Message> phrase = {
        {37, 0x90, 69, 100},      {4000, 0xB0, 64, 127},     {6003, 0x80, 69, 0},     {7010, 0x90, 76, 90},
        {9001, 0xE0, 0x7F, 0x7F}, {11005, 0xB0, 1, 127},     {13007, 0x80, 76, 0},    {15009, 0xE0, 0x00, 0x20},
        {17011, 0xB0, 64, 0},     {19013, 0xB0, 1, 0},       {20000, 0x90, 72, 100},
    };
    // Every render starts from a new unit and sample time 10000, so nothing carries over and the
    // absolute stamps fall on the same frames. All messages are queued ahead, and each call takes
    // those that fall within it.
    const BRSplitScene scene = [&](AVAudioFrameCount) -> BRSplitRender {
        if (unit) unit->deallocateRenderResources();
        unit.reset();
        conductor.reset();
        sampleTime = 10000;
        makeUnit();
        set(P::release, 0.3f);
        unit->setRenderingOffline(true);
        for (const Message& m : phrase) {
            const std::uint8_t bytes[3] = {m.status, m.d1, m.d2};
            unit->scheduleMIDIEventBlock()(AUEventSampleTime(10000 + m.at), 0, 3, bytes);
        }
        // Captures only `this`, since the scene's locals are gone by the time it runs. Its
        // parameter `out` hides the fixture's buffer, which call() and left() still use.
        return [this](AVAudioFrameCount frames, BRSplitFrames& out) {
            out.resize(1);
            // At most 4096 frames a call, as the plug-in cuts a longer host block.
            for (AVAudioFrameCount done = 0; done < frames;) {
                // The unsplit render of 22050 frames is therefore five calls of 4096 and one of
                // 1570.
                const AVAudioFrameCount n = std::min<AVAudioFrameCount>(frames - done, 4096);
                ASSERT_EQ(call(n), noErr);
                const auto block = left(n);
                out[0].insert(out[0].end(), block.begin(), block.end());
                done += n;
            }
        };
    };
    for (double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        AVAudioSession::sharedInstance()->setHardwareSampleRate(rate);
        const BRSplitFrames whole = BRSplitRenderScene(scene, {22050});
        // Two silent renders would match under any split, so the phrase must be heard.
        ASSERT_GT(rms(whole[0]), 0.01f);
        for (const auto& schedule : BRSplitSchedules()) {
            SCOPED_TRACE(schedule.name);
            const BRSplitFrames split = BRSplitRenderScene(scene, schedule.cycles(22050));
            // Only feeds the trace message; the verdict is left to the split check below. The
            // floor of 1e-12 turns equal renders into -240 dB instead of minus infinity.
            float worst = 0;
            for (std::size_t i = 0; i < whole[0].size() && i < split[0].size(); ++i)
                worst = std::max(worst, std::fabs(whole[0][i] - split[0][i]));
            SCOPED_TRACE("largest difference " + std::to_string(20 * std::log10(std::max(worst, 1e-12f))) + " dBFS");
            BRExpectSplitMatches({"Phrase", scene, 22050}, whole, split);
        }
    }
}

// A bend in the middle of a 4096-frame call changes the sound from the voices' chunk that holds
// its frame on, at the host's rate: compared with the same note unbent, the first sample to
// differ lies in that chunk or just after it.
TEST_F(AudioUnitTest, ABendInsideALongCallTakesEffectAtItsFrame) {
    // Twelve full calls end at 49152, so the bend falls 1848 frames into the thirteenth, well away
    // from either edge.
    constexpr std::uint32_t kBend = 51000;
    for (double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        AVAudioSession::sharedInstance()->setHardwareSampleRate(rate);
        // Both renders start from a fresh unit at the same sample time, so the samples can be
        // compared for exact equality up to the bend.
        auto play = [&](bool bend) {
            if (unit) unit->deallocateRenderResources();
            unit.reset();
            conductor.reset();
            sampleTime = 10000;
            makeUnit();
            unit->setRenderingOffline(true);
            const std::uint8_t on[3] = {0x90, 69, 127}, wheel[3] = {0xE0, 0x7F, 0x7F};
            unit->scheduleMIDIEventBlock()(AUEventSampleTime(10000), 0, 3, on);
            if (bend) unit->scheduleMIDIEventBlock()(AUEventSampleTime(10000 + kBend), 0, 3, wheel);
            return renderLeft(double(kBend + 4096) / 44100);
        };
        const auto straight = play(false), bent = play(true);
        // If the bend is lost, this runs to the end of the 57344 samples and the upper limit
        // fails.
        std::size_t first = 0;
        while (first < straight.size() && straight[first] == bent[first]) ++first;
        // The unsigned difference in the message is printed only when `first` is smaller, so it
        // cannot wrap there.
        EXPECT_GE(first, kBend) << (kBend - first) << " frames early";
        EXPECT_LT(first, kBend + 2 * 16);
    }
}
