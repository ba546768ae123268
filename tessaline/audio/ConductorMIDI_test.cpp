#include <gtest/gtest.h>

#include <any>

#include "platform/audiotoolbox/HostTime.hpp"
#include "platform/coremidi/MIDIPacketListBuffer.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/audio/MIDICCDefinition.hpp"
#include "tessaline/audio/UniqueName.hpp"
#include "tessaline/testing/InstrumentRig.hpp"

namespace {
using P = BaseParameter;
using Lines = std::vector<std::string>;

// The Conductor listening to the shared hub, with one external source opened by name.
class ConductorMIDITest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        makeConductor();
        BRManager::midi()->addListener(conductor);
        keys = MIDIServer::shared().addSource("Keys");
        conductor->refreshMIDIInputs();
        recordEvents();
    }
    void send(const std::vector<std::vector<std::uint8_t>>& messages) {
        MIDIPacketListBuffer buffer;
        for (const auto& m : messages) buffer.add(0, m);
        MIDIServer::shared().inject(keys, buffer.list());
        MIDIServer::shared().flush();
    }
    MIDIEndpointRef keys = 0;
};
}  // namespace

TEST_F(ConductorMIDITest, ChannelFilterAndOmni) {
    conductor->omniMode = false;
    send({{0x91, 60, 100}, {0x90, 61, 100}});
    EXPECT_EQ(sentEvents(), (Lines{"1 90 61 99 @0", "2 90 61 99 @0"}));  // the taper at 1: 100 → 99
    recordEvents();
    conductor->omniMode = true;
    send({{0x91, 60, 100}, {0x81, 60, 0}});
    EXPECT_EQ(sentEvents(), (Lines{"1 91 60 99 @0", "2 91 60 99 @0", "1 81 60 0 @0", "2 81 60 0 @0"}));
}

TEST_F(ConductorMIDITest, VelocityZeroEndsTheNoteUnlessHeld) {
    PostedNotices posts;
    send({{0x90, 64, 0}});
    EXPECT_EQ(sentEvents(), (Lines{"1 80 64 0 @0", "2 80 64 0 @0"}));
    ASSERT_EQ(posts.named(KeyReleasedViaMIDI).size(), 1u);
    EXPECT_EQ(std::any_cast<std::uint8_t>(posts.named(KeyReleasedViaMIDI)[0].userInfo.at("key")), 64);
    EXPECT_EQ(posts.named(KeyReleasedViaMIDI)[0].object, &conductor->uid);

    recordEvents();
    posts.clear();
    conductor->holdMode = true;
    send({{0x90, 64, 0}, {0x80, 65, 10}});
    EXPECT_TRUE(sentEvents().empty());
    EXPECT_TRUE(posts.named(KeyReleasedViaMIDI).empty());

    send({{0x90, 66, 1}});  // a soft note-on still plays while held
    EXPECT_EQ(sentEvents(), (Lines{"1 90 66 1 @0", "2 90 66 1 @0"}));
    EXPECT_EQ(std::any_cast<std::uint8_t>(posts.named(KeyPressedViaMIDI).at(0).userInfo.at("key")), 66);
}

TEST_F(ConductorMIDITest, SustainPedalHoldsFromSixtyFour) {
    quietEffects();
    startRendering();
    render(0.3);
    // Level of the note a while after its note-off, with the pedal at `pedal`.
    auto afterRelease = [&](std::uint8_t pedal) {
        conductor->instrument->core->setEventSender(&MusicDeviceMIDIEvent);
        send({{0xB0, 64, pedal}, {0x90, 69, 100}});
        render(0.1);
        send({{0x80, 69, 0}});
        const float level = rms(render(0.3).left, 8820);
        send({{0xB0, 64, 0}});
        render(0.5);
        return level;
    };
    EXPECT_GT(afterRelease(64), 0.01f);
    EXPECT_LT(afterRelease(63), 1e-4f);
}

TEST_F(ConductorMIDITest, ControllersMoveTheirLearnedParametersBeforeTheModWheel) {
    PostedNotices posts;
    conductor->setModwheelDest(ModwheelDestination::tremolo);
    send({{0xB0, 1, 127}});
    EXPECT_NEAR(get(P::tremoloDepth), 1, 1e-6);
    EXPECT_EQ(conductor->modValue(), 127);
    EXPECT_EQ(std::any_cast<std::uint8_t>(posts.named(ModWheelViaMIDI).at(0).userInfo.at("modwheel")), 127);

    conductor->setMIDIControllers(P::filterCutoff, {20});
    conductor->setMIDIControllers(P::filterRez, {74, 20});
    conductor->setMIDIControllers(P::attack, {1});  // learned on the mod wheel too
    send({{0xB0, 20, 127}, {0xB0, 1, 0}});
    EXPECT_NEAR(get(P::filterCutoff), 1, 1e-6);
    EXPECT_NEAR(get(P::filterRez), 1, 1e-6);
    EXPECT_NEAR(get(P::attack), 0, 1e-6);
    EXPECT_NEAR(get(P::tremoloDepth), 0, 1e-6);

    conductor->omniMode = false;
    send({{0xB3, 20, 0}});  // another channel: ignored
    EXPECT_NEAR(get(P::filterCutoff), 1, 1e-6);

    const auto definitions = conductor->midiCCDefinitions();
    ASSERT_EQ(definitions.size(), 40u);
    EXPECT_EQ(definitions[0], (MIDICCDefinition{"tessalinevolumeControl", {}}));
    EXPECT_EQ(definitions[33], (MIDICCDefinition{"tessalinefilterRez", {74, 20}}));
}

TEST_F(ConductorMIDITest, PitchWheelBendsOnAnyChannel) {
    PostedNotices posts;
    startRendering(512);
    conductor->omniMode = false;
    // The layers' voice engines take the bend at its frame, in their next cycle.
    auto bend = [&] {
        render(512.0 / 44100);
        return conductor->instrument->core->sampler1->internalAU()->parameterWithAddress(1);
    };
    send({{0xE5, 0x7F, 0x7F}});
    EXPECT_NEAR(bend(), 1.99976, 1e-5);
    EXPECT_NEAR(std::any_cast<float>(posts.named(PitchBendViaMIDI).at(0).userInfo.at("pitchBend")), 16383 / 16384.0, 1e-7);
    send({{0xE0, 0x00, 0x40}});  // 8192: the centre exactly
    EXPECT_EQ(bend(), 0);
}

// All Notes Off and All Sound Off from a MIDI input end a held chord: the first through the
// release, as key releases (held by the pedal while it is down, and by hold mode), the second at
// once; both reach both layers at the message's frame.
TEST_F(ConductorMIDITest, AllNotesOffReleasesAsTheKeysWouldAndAllSoundOffStopsAtOnce) {
    send({{0xB0, 123, 0}, {0xBF, 120, 0}});
    EXPECT_EQ(sentEvents(), (Lines{"1 B0 123 0 @0", "2 B0 123 0 @0", "1 BF 120 0 @0", "2 BF 120 0 @0"}));
    set(P::release, 0.2f);
    startRendering(512, conductor->instrument->core);  // the layers, before any effect's tail
    render(0.3);
    conductor->instrument->core->setEventSender(&MusicDeviceMIDIEvent);
    const struct {
        const char* what;
        bool pedal, hold;
        std::vector<std::uint8_t> message;
        bool soundsOn, silentAtOnce;
    } cases[] = {
        {"All Notes Off", false, false, {0xB0, 123, 0}, false, false},
        {"All Notes Off under the pedal", true, false, {0xB0, 123, 0}, true, false},
        {"All Notes Off in hold mode", false, true, {0xB0, 123, 0}, true, false},
        {"All Sound Off", false, false, {0xB0, 120, 0}, false, true},
        {"All Sound Off under the pedal", true, false, {0xB0, 120, 0}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        conductor->holdMode = c.hold;
        send({{0xB0, 64, std::uint8_t(c.pedal ? 127 : 0)}, {0x90, 60, 100}, {0x90, 64, 100}, {0x90, 69, 100}});
        ASSERT_GT(rms(render(0.3).left, 4410), 0.01f);
        send({c.message});
        const auto next = render(512.0 / 44100).left;
        if (c.silentAtOnce) EXPECT_EQ(peak(next), 0.0f);
        else EXPECT_GT(rms(next), 0.01f);
        const auto later = render(1.5).left;
        if (c.soundsOn) EXPECT_GT(rms(later, later.size() - 4410), 0.01f);
        else EXPECT_LT(rms(later, later.size() - 4410), 1e-4f);
        conductor->holdMode = false;
        send({{0xB0, 64, 0}, {0x80, 60, 0}, {0x80, 64, 0}, {0x80, 69, 0}});
        const auto after = render(1.5).left;
        EXPECT_LT(rms(after, after.size() - 4410), 1e-4f);
    }
}

TEST_F(ConductorMIDITest, ASetupChangeOpensOnlyTheSourcesNotSeenBefore) {
    BRManager::midi()->closeInputByName("Keys");  // listed already: it must stay closed
    MIDIServer::shared().addSource("Pads");        // the server tells the hub of the new source
    MIDIServer::shared().flush();
    const auto inputs = conductor->midiInputs();
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].name, "Keys");
    EXPECT_EQ(inputs[1].name, "Pads");
    EXPECT_TRUE(inputs[1].isOpen);
    std::vector<std::string> open;  // the hub outlives each test's sources: only live ones have names
    for (const auto& [uid, endpoint] : BRManager::midi()->inputEndpoints())
        if (auto name = BRManager::midi()->inputName(uid)) open.push_back(*name);
    EXPECT_EQ(open, std::vector<std::string>{"Pads"});
}

TEST(MIDICCDefinition, WritesIdentifierThenControllersAndReadsOnlyWhatItNeeds) {
    EXPECT_EQ(MIDICCDefinition({"tessalinefilterCutoff", {74, 1}}).json().dump(),
              R"({"identifier":"tessalinefilterCutoff","ccs":[74,1]})");
    const struct {
        const char* json;
        std::optional<MIDICCDefinition> read;
    } cases[] = {
        {R"({"ccs":[7],"extra":true,"identifier":"tessalinedelayMix"})", MIDICCDefinition{"tessalinedelayMix", {7}}},
        {R"({"identifier":"a","ccs":[]})", MIDICCDefinition{"a", {}}},
        {R"({"identifier":"a"})", std::nullopt},
        {R"({"ccs":[1]})", std::nullopt},
        {R"({"identifier":"a","ccs":[256]})", std::nullopt},
        {R"({"identifier":"a","ccs":[-1]})", std::nullopt},
        {R"({"identifier":"a","ccs":["1"]})", std::nullopt},
        {R"([1])", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(MIDICCDefinition::fromJSON(nlohmann::json::parse(c.json)), c.read) << c.json;
}

TEST(UniqueName, CountsOnFromATrailingNumber) {
    const std::string top = "9223372036854775807";
    const struct {
        std::string proposed;
        std::vector<std::string> existing;
        std::string expected;
    } cases[] = {
        {"Pad", {}, "Pad"},
        {"Pad", {"Pad"}, "Pad 1"},
        {"Pad", {"Pad", "Pad 1", "Pad 2"}, "Pad 3"},
        {"Pad 3", {"Pad 3", "Pad 4"}, "Pad 5"},
        {"Pad +3", {"Pad +3"}, "Pad 3"},
        {"Pad -1", {"Pad -1"}, "Pad 0"},
        {"7", {"7"}, "7 1"},  // a lone number is no counter
        {"Soft  Pad", {"Soft  Pad"}, "Soft  Pad 1"},
        {"Soft  Pad 2", {"Soft  Pad 2", "Soft Pad 2"}, "Soft Pad 3"},
        {"Pad 3x", {"Pad 3x"}, "Pad 3x 1"},
        {"Pad " + top, {"Pad " + top}, "Pad " + top + " 1"},  // at the limit: no counter
        {"Pad 99999999999999999999", {"Pad 99999999999999999999"}, "Pad 99999999999999999999 1"},
        {"Pad 9223372036854775806", {"Pad 9223372036854775806", "Pad " + top},
         "Pad 9223372036854775806 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(uniqueName(c.proposed, c.existing), c.expected) << c.proposed;
}

TEST_F(ConductorMIDITest, AKeyboardPluggedInAgainPlaysAgain) {
    MIDIServer::shared().removeEndpoint(keys);
    conductor->refreshMIDIInputs();
    keys = MIDIServer::shared().addSource("Keys");
    conductor->refreshMIDIInputs();
    ASSERT_EQ(conductor->midiInputs().size(), 1u);
    EXPECT_TRUE(conductor->midiInputs()[0].isOpen);
    send({{0x90, 60, 100}});
    EXPECT_EQ(sentEvents(), (Lines{"1 90 60 99 @0", "2 90 60 99 @0"}));

    // Closed by the user, it stays closed through going away and coming back.
    conductor->setMIDIInputOpen("Keys", false);
    MIDIServer::shared().removeEndpoint(keys);
    conductor->refreshMIDIInputs();
    keys = MIDIServer::shared().addSource("Keys");
    conductor->refreshMIDIInputs();
    recordEvents();
    send({{0x90, 61, 100}});
    EXPECT_TRUE(sentEvents().empty());
}

// Notes keep the spacing of their time stamps, one cycle late, as a JACK MIDI client plays them:
// a burst stamped 1000 frames apart is sent 1000 frames apart from the start of the next cycle.
TEST_F(ConductorMIDITest, ABurstOfStampedNotesKeepsItsSpacingOneCycleLate) {
    HostClock::useManualClock(5'000'000'000);
    startRendering(512);
    render(512.0 / 44100);  // the cycle that starts at the clock's time
    const MIDITimeStamp start = 5'000'000'000;
    auto at = [&](double frames) { return start + static_cast<MIDITimeStamp>(std::llround(frames / 44100 * 1e9)); };
    MIDIPacketListBuffer buffer;
    buffer.add(at(300), {0x90, 60, 100});
    buffer.add(at(1300), {0x90, 62, 100});
    buffer.add(at(2300), {0x80, 60, 0});
    buffer.add(start - 1000, {0x90, 64, 100});  // older than the cycle: at its first frame
    MIDIServer::shared().inject(keys, buffer.list());
    MIDIServer::shared().flush();
    HostClock::restore();
    EXPECT_EQ(sentEvents(), (Lines{"1 90 60 99 @300", "2 90 60 99 @300", "1 90 62 99 @1300", "2 90 62 99 @1300",
                                   "1 80 60 0 @2300", "2 80 60 0 @2300", "1 90 64 99 @0", "2 90 64 99 @0"}));
}
