/*
 * Tests the conductor against a real instrument graph: values go in through the parameter tree,
 * MIDI-style calls or presets, and are then read back from both the tree and the audio nodes. A
 * table drives the check of the parameters, and the tests after it cover text for hosts, lifetime,
 * presets, velocity, wheels, sound choice and a failed start. The fixture's makeConductor builds a
 * fresh conductor, and some tests call it again midway to start from the defaults. Notices are
 * caught by PostedNotices objects, which must exist before the change they are meant to see.
 */
#include "tessaline/audio/Conductor.hpp"

#include <gtest/gtest.h>

#include <any>

#include "brindle/internals/BRManager.hpp"
#include "tessaline/testing/InstrumentRig.hpp"

namespace {
using P = BaseParameter;

// One check: value is set through the parameter, read fetches the result from the node as a
// double, and node is just a label for failure messages. A readBack apart from value covers
// parameters that the tree doesn't return as given, such as monoEnable, set to 0.01 and read back
// as 1.
struct Row {
    BaseParameter parameter;
    float value;
    const char* node;
    double (*read)(Conductor&);
    double expected;
    float readBack;  // the value the tree reads back
};

TessalineInstrument& in(Conductor& c) { return *c.instrument; }
GeneratorBank& bank(Conductor& c) { return *c.instrument->core; }
// Settings both layers take alike are checked on layer 2: the tree reads them back from layer 1.
BRSampler& s2(Conductor& c) { return *c.instrument->core->sampler2; }

// Rows run in order on one conductor, so the order matters: layer1Semi at 0.75 leaves +6
// semitones, and layer1Detune at 0.25 then adds -0.5 to give 5.5. Layer 2 does the same from -6 to
// -5.5. The expected numbers include each range and taper: delayTime at 0.5 gives 0.01 + 0.99 *
// 0.25 = 0.2575, and mainVolume at 0.5 gives 0.5 * 1.1 = 0.55. A parameter that drives two nodes,
// such as autopanAmount, has two rows.
const std::vector<Row> kRows = {
    {P::mainVolume, 0.5f, "master attenuator", [](Conductor& c) { return in(c).masterAttenuator->volume(); }, 0.55, 0.5f},
    {P::tremoloDepth, 0.3f, "tremolo depth", [](Conductor& c) { return in(c).tremolo->depth(); }, 0.3, 0.3f},
    {P::layer1Volume, 0.3f, "layer 1 gain", [](Conductor& c) { return bank(c).sampler1->masterVolume(); }, 3, 0.3f},
    {P::layer2Volume, 0.4f, "layer 2 gain", [](Conductor& c) { return s2(c).masterVolume(); }, 4, 0.4f},
    {P::layer1Sound, 20, "layer 1 sound", [](Conductor& c) { return double(bank(c).layer1SFZ->id); }, 20, 20},
    {P::layer2Sound, 2, "layer 2 sound", [](Conductor& c) { return double(bank(c).layer2SFZ->id); }, 2, 2},
    {P::verbEnable, 0.4f, "reverb send", [](Conductor& c) { return in(c).reverbInputBypass->volume(); }, 0.4, 0.4f},
    {P::verbSize, 0.5f, "reverb feedback", [](Conductor& c) { return in(c).reverb->feedback(); }, 0.745, 0.5f},
    {P::verbMix, 0.3f, "reverb return", [](Conductor& c) { return in(c).reverbOutputAmplifier->volume(); }, 0.3, 0.3f},
    {P::limiterAmount, 0, "limiter pre-gain", [](Conductor& c) { return in(c).limiter.limiter->preGain(); }, -20, 0},
    {P::limiterAmount, 1, "limiter pre-gain", [](Conductor& c) { return in(c).limiter.limiter->preGain(); }, 0, 1},
    {P::autopanAmount, 0.5f, "auto-pan depth", [](Conductor& c) { return in(c).autopan->depth(); }, 0.5, 0.5f},
    {P::autopanAmount, 0.5f, "auto-pan rate", [](Conductor& c) { return in(c).autopan->frequency(); }, 2.625, 0.5f},
    {P::delayEnable, 0.7f, "delay balance", [](Conductor& c) { return in(c).delayMixer->balance(); }, 0.7, 0.7f},
    {P::delayTime, 0.5f, "delay time", [](Conductor& c) { return in(c).delay->time(); }, 0.2575, 0.5f},
    {P::delayFeedback, 0.6f, "delay feedback", [](Conductor& c) { return in(c).delay->feedback(); }, 0.6, 0.6f},
    {P::delayMix, 0.2f, "delay dry/wet (inverted)", [](Conductor& c) { return in(c).delay->dryWetMix(); }, 0.8, 0.2f},
    {P::monoEnable, 0.01f, "mono", [](Conductor& c) { return double(s2(c).isMonophonic()); }, 1, 1},
    {P::glideTime, 0.5f, "glide", [](Conductor& c) { return s2(c).glideRate(); }, 0.25, 0.5f},
    {P::attack, 0.5f, "attack", [](Conductor& c) { return s2(c).attackDuration(); }, 1.5, 0.5f},
    {P::decay, 0.5f, "decay", [](Conductor& c) { return s2(c).decayDuration(); }, 1.5, 0.5f},
    {P::sustain, 0.4f, "sustain", [](Conductor& c) { return s2(c).sustainLevel(); }, 0.4, 0.4f},
    {P::release, 0.5f, "release (taper 1.505)", [](Conductor& c) { return s2(c).releaseDuration(); },
     0.05 + 7.95 * std::pow(0.5, 1.505), 0.5f},
    {P::layer1Semi, 0.75f, "layer 1 transposition", [](Conductor& c) { return bank(c).sampler1->pitchBend(); }, 6, 0.75f},
    {P::layer1Detune, 0.25f, "layer 1 detune, over +6", [](Conductor& c) { return bank(c).sampler1->pitchBend(); }, 5.5, 0.25f},
    {P::layer1Pan, 0.25f, "layer 1 pan", [](Conductor& c) { return bank(c).sampler1Panner->pan(); }, -0.5, 0.25f},
    {P::layer2Semi, 0.25f, "layer 2 transposition", [](Conductor& c) { return s2(c).pitchBend(); }, -6, 0.25f},
    {P::layer2Detune, 0.75f, "layer 2 detune, over -6", [](Conductor& c) { return s2(c).pitchBend(); }, -5.5, 0.75f},
    {P::layer2Pan, 1, "layer 2 pan", [](Conductor& c) { return bank(c).sampler2Panner->pan(); }, 1, 1},
    {P::phaserEnable, 0.3f, "phaser balance", [](Conductor& c) { return in(c).phaserMixer->balance(); }, 0.3, 0.3f},
    {P::phaserSpeed, 0.5f, "phaser rate", [](Conductor& c) { return in(c).phaser->lfoBPM(); }, 100.5, 0.5f},
    {P::phaserFeedback, 0.5f, "phaser feedback", [](Conductor& c) { return in(c).phaser->feedback(); }, 0.4, 0.5f},
    {P::phaserNotch, 0.5f, "phaser notch width", [](Conductor& c) { return in(c).phaser->notchWidth(); }, 1550, 0.5f},
    {P::filterEnable, 0, "harmonic filter", [](Conductor& c) { return double(s2(c).filterEnable()); }, 0, 0},
    {P::filterCutoff, 0.5f, "cutoff", [](Conductor& c) { return s2(c).filterCutoff(); }, 5, 0.5f},
    {P::filterRez, 0.5f, "resonance", [](Conductor& c) { return s2(c).filterResonance(); }, 10, 0.5f},
    {P::filterTracking, 0.25f, "key tracking", [](Conductor& c) { return s2(c).keyTrackingFraction(); }, 0.5, 0.25f},
    {P::filterAttack, 0.5f, "filter attack", [](Conductor& c) { return s2(c).filterAttackDuration(); }, 1.5, 0.5f},
    {P::filterDecay, 0.5f, "filter decay", [](Conductor& c) { return s2(c).filterDecayDuration(); }, 1.5, 0.5f},
    {P::filterSustain, 0.3f, "filter sustain", [](Conductor& c) { return s2(c).filterSustainLevel(); }, 0.3, 0.3f},
    {P::filterRelease, 0.5f, "filter release (taper 1)", [](Conductor& c) { return s2(c).filterReleaseDuration(); },
     4.025, 0.5f},
    {P::filterStength, 0.2f, "filter strength", [](Conductor& c) { return s2(c).filterStrength(); }, 5, 0.2f},
};

class ConductorTest : public InstrumentTest {};
}  // namespace

// Sets each row's parameter and checks four things: the node, the value read back, a single
// notice, and what that notice carries. The second autopanAmount row sets the same 0.5 again and
// still expects a notice, so an unchanged value must not be swallowed.
TEST_F(ConductorTest, EachParameterReachesItsNodeAndReadsBack) {
    makeConductor();
    // Holds distinct parameters, so a second row for the same one doesn't count twice. The size
    // check at the end fails when a parameter is added without a row.
    std::set<int> covered;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.parameter.identifier() + " (" + row.node + ")");
        covered.insert(row.parameter.rawValue());
        // Made anew for each row and before the set, so it holds this row's notices and none from
        // earlier rows.
        PostedNotices posts;
        set(row.parameter, row.value);
        EXPECT_NEAR(row.read(*conductor), row.expected, 1e-4);
        EXPECT_NEAR(get(row.parameter), row.readBack, 1e-5);
        const auto notices = posts.named(row.parameter.identifier());
        ASSERT_EQ(notices.size(), 1u);
        // Compares addresses: observers filter by this conductor's own uid member, so an equal
        // copy elsewhere would not match.
        EXPECT_EQ(notices[0].object, &conductor->uid);
        // The notice carries the value as it was set, not as it reads back: for monoEnable 0.01,
        // not 1. Exact equality is meant, as no conversion may touch it.
        EXPECT_EQ(std::any_cast<float>(notices[0].userInfo.at("normalized")), row.value);
        EXPECT_EQ(std::any_cast<BaseParameter>(notices[0].userInfo.at("param")), row.parameter);
    }
    EXPECT_EQ(covered.size(), std::size_t(BaseParameter::count));
}

// Pins the order of the list through its length, two keys in the middle and the last one. Moving
// or inserting a parameter shifts those positions and fails here.
TEST_F(ConductorTest, TheTreeHoldsTheFortyParametersInPresetOrderWithTheirDefaultsApplied) {
    makeConductor();
    const auto all = conductor->allParameters();
    ASSERT_EQ(all.size(), 40u);
    EXPECT_EQ(all[12]->fullKey(), "tessalinedelayTime");
    EXPECT_EQ(all[14]->fullKey(), "tessalinedelayMix");
    EXPECT_EQ(all.back()->fullKey(), "tessalinefilterStrength");
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Same object, not just an equal one: a host changing child i of the tree changes the
        // conductor's own parameter i.
        EXPECT_EQ(conductor->parameterTree->children()[i].get(), all[i]->param.get());
        EXPECT_EQ(all[i]->instrumentID, conductor->instrument->uid);
    }
    // Defaults reached the graph through the observer: a few that differ from the nodes' own.
    EXPECT_NEAR(conductor->instrument->masterAttenuator->volume(), 0.777 * 1.1, 1e-6);
    EXPECT_TRUE(conductor->instrument->core->sampler2->filterEnable());
    EXPECT_NEAR(conductor->instrument->delay->time(), 0.01 + 0.99 * 0.01, 1e-6);
}

TEST_F(ConductorTest, TheTestOscillatorIsASquareNeverConnectedNorStarted) {
    makeConductor();
    const auto& osc = conductor->testOsc;
    ASSERT_TRUE(osc && osc->unit());
    // The two samples read next lie on either side of the table's middle, 2048: one must be low
    // and the other high.
    EXPECT_EQ(osc->waveform().count(), 4096);
    EXPECT_EQ(osc->waveform()[100], -1.0f);
    EXPECT_EQ(osc->waveform()[3000], 1.0f);
    EXPECT_EQ(osc->frequency(), 440);
    EXPECT_EQ(osc->amplitude(), 1);
    EXPECT_FALSE(osc->isStarted());
    EXPECT_TRUE(BRManager::engine()->outputConnectionPoints(osc->avAudioUnit(), 0).empty());
}

TEST_F(ConductorTest, HostTextsAndUnknownAddresses) {
    makeConductor();
    const float half = 0.5f;
    // The text follows the release taper: 0.05 + 7.95 * 0.5^1.505 is about 2.851, shown with two
    // decimals.
    EXPECT_EQ(conductor->releaseControl.param->stringFromValue(&half), "2.85");
    // Address 99 belongs to none of the conductor's parameters. Such a parameter gets plain
    // three-decimal text and the value 0, and a change to it is ignored without an error.
    auto stranger = AUParameterTree::createParameter("x", "x", 99, 0, 1, AudioUnitParameterUnit::Generic, std::nullopt, 0);
    EXPECT_EQ(conductor->valueString(*stranger, &half), "0.500");
    EXPECT_EQ(conductor->valueString(*conductor->releaseControl.param, nullptr), "0.000");
    EXPECT_EQ(conductor->currentValue(*stranger), 0.0f);
    conductor->parameterChanged(*stranger, 1);  // matches no key: nothing to do
}

// A host may keep the tree after the instrument is gone. The copies taken here keep the tree and a
// parameter alive past the reset, so their callbacks run with no conductor behind them and must
// fall back to 0 and empty text. The 0.3 set afterwards is therefore not read back.
TEST_F(ConductorTest, TreeCallbacksOutliveTheConductorQuietly) {
    makeConductor();
    auto tree = conductor->parameterTree;
    auto param = conductor->releaseControl.param;
    conductor.reset();
    const float half = 0.5f;
    param->setValue(0.3f);
    EXPECT_EQ(param->value(), 0.0f);
    EXPECT_EQ(param->stringFromValue(&half), "");
}

TEST_F(ConductorTest, PresetsFillMissingValuesWithDefaultsAndSavedStateNeverBecomesCurrent) {
    makeConductor();
    set(P::filterRez, 0.9f);
    set(P::mainVolume, 0.1f);
    // Names the main volume twice and the resonance not at all. Both were moved away from their
    // defaults above, so a value left untouched by the preset would show.
    InstrumentPreset preset;
    preset.name = "Bright";
    preset.parameterValues.push_back(std::make_shared<ParameterValuePair>("tessalinevolumeControl", 0.25f));
    preset.parameterValues.push_back(std::make_shared<ParameterValuePair>("tessalinevolumeControl", 0.75f));
    conductor->applyPresetValues(preset);
    EXPECT_NEAR(get(P::filterRez), 0.15f, 1e-6);  // missing: its default
    EXPECT_NEAR(get(P::mainVolume), 0.25f, 1e-6);  // the first entry wins

    PostedNotices posts;
    conductor->setCurrentPreset(preset);
    InstrumentPreset snapshot;
    snapshot.name = "savedState";
    // A preset with this name never replaces the current one. Loading it while another is current
    // posts that other preset again, which is why the second notice below carries preset's uid and
    // not the snapshot's.
    conductor->setCurrentPreset(snapshot);
    ASSERT_TRUE(conductor->currentPreset());
    EXPECT_EQ(conductor->currentPreset()->uid, preset.uid);
    const auto loaded = posts.named(PresetLoaded);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(std::any_cast<InstrumentPreset>(loaded[1].userInfo.at("preset")).uid, preset.uid);

    // With no current preset the snapshot itself is posted, and stays not current.
    makeConductor();
    posts.clear();
    conductor->setCurrentPreset(snapshot);
    EXPECT_FALSE(conductor->currentPreset());
    EXPECT_EQ(std::any_cast<InstrumentPreset>(posts.named(PresetLoaded).at(0).userInfo.at("preset")).uid, snapshot.uid);
}

// A taper below 1 lowers middle velocities (0.4 turns 64 into 22) and one above 1 raises them (4
// turns 64 into 107). Velocity 0 must stay 0, since MIDI reads a note-on with velocity 0 as a
// note-off. For the same reason no other velocity may fall to 0.
TEST_F(ConductorTest, VelocityTaperKeepsItsFeelAndNeverLosesANote) {
    makeConductor();
    const struct {
        double taper;
        int velocity, expected;
    } cases[] = {
        {1, 127, 127}, {1, 64, 63}, {1, 100, 99}, {1, 1, 1},  // 1 would round to 0: a lost note
        {0.4, 64, 22}, {0.4, 100, 69}, {0.4, 18, 1}, {0.4, 0, 0}, {4, 64, 107}, {4, 1, 37},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.taper) + " " + std::to_string(c.velocity));
        conductor->velocityTaper = c.taper;
        EXPECT_EQ(conductor->applyVelocityTaper(static_cast<std::uint8_t>(c.velocity)), c.expected);
    }
    conductor->velocityTaper = 0.4;
    // Covers each playable velocity at 0.4, where the soft end is pressed down hardest among the
    // tapers tried here: 18 already comes out as 1.
    for (int v = 1; v < 128; ++v) EXPECT_GE(conductor->applyVelocityTaper(static_cast<std::uint8_t>(v)), 1);
}

// The wheel runs from 0 to 1 with rest at 0.5, and each half scales by its own range. Position
// 0.75 is halfway up, so an upper range of 4 gives +2 and the lower range plays no part. Position
// 0 with a lower range of 12 gives -12: the range is stored as a positive number. Layer 1 adds its
// +6 on top, while layer 2, left at its default tuning, shows the bend alone.
TEST_F(ConductorTest, PitchWheelBendsBothLayersOverTheirOwnTuning) {
    makeConductor();
    set(P::layer1Semi, 0.75f);  // +6
    const struct {
        float position, upper, lower;
        double bend;
    } cases[] = {{1.0f, 2, 2, 2}, {0.0f, 2, 12, -12}, {0.5f, 7, 7, 0}, {0.75f, 4, 1, 2}};
    for (const auto& c : cases) {
        conductor->pitchBendUpperSemitones = c.upper;
        conductor->pitchBendLowerSemitones = c.lower;
        conductor->setPitchWheel(c.position);
        EXPECT_NEAR(conductor->instrument->core->globalbend, c.bend, 1e-6);
        EXPECT_NEAR(conductor->instrument->core->sampler1->pitchBend(), c.bend + 6, 1e-6);
        EXPECT_NEAR(conductor->instrument->core->sampler2->pitchBend(), c.bend, 1e-6);
    }
}

// Starts with the default destination, vibrato, where a full wheel means a depth of 0.25 on both
// layers. Tremolo and layer volume are instead checked through their parameters or notices, since
// the wheel moves those as a knob would.
TEST_F(ConductorTest, ModWheelDrivesItsDestination) {
    makeConductor();
    auto& core = *conductor->instrument->core;
    conductor->setModValue(127);
    EXPECT_NEAR(core.sampler1->vibratoDepth(), 0.25, 1e-6);
    EXPECT_NEAR(core.sampler2->vibratoDepth(), 0.25, 1e-6);

    conductor->setModwheelDest(ModwheelDestination::tremolo);  // no vibrato stays behind
    EXPECT_EQ(core.sampler1->vibratoDepth(), 0);
    EXPECT_EQ(core.sampler2->vibratoDepth(), 0);
    // The wheel value is sent again after the switch, so the checks below don't depend on the old
    // position being carried over to the new destination.
    conductor->setModValue(127);
    EXPECT_NEAR(get(P::tremoloDepth), 1, 1e-6);
    EXPECT_NEAR(conductor->instrument->tremolo->depth(), 1, 1e-6);

    conductor->setModwheelDest(ModwheelDestination::layer2Volume);
    PostedNotices posts;
    // Sends 0 to show that a wheel at rest can silence the layer completely.
    conductor->setModValue(0);
    EXPECT_EQ(core.sampler2->masterVolume(), 0);
    EXPECT_EQ(posts.named("layer2Volume").size(), 2u);  // the screens rely on hearing it twice
    EXPECT_EQ(conductor->modValue(), 0);
}

TEST_F(ConductorTest, LayerSoundsComeFromTheRandomSourceOrStayUnloadedWithoutADatabase) {
    makeConductor(2, 0);  // the table's third and first rows
    // A failed load returns before GeneratorBank::loadSound stores the new definition, so the one
    // from the earlier load stays.
    EXPECT_EQ(conductor->instrument->core->layer1SFZ->id, 2);  // broken: 2 stays from the defaults
    EXPECT_EQ(conductor->instrument->core->layer2SFZ->id, 2);
    makeConductor(1, 1);
    EXPECT_EQ(get(P::layer1Sound), 20);
    EXPECT_EQ(get(P::layer2Sound), 20);

    conductor.reset();
    // Freed before the new assets are made. With the assignment alone, the new object would be
    // built first and the old one destroyed after it, so both would exist for a moment and the old
    // destructor would run last.
    assets.reset();
    assets = std::make_unique<InstrumentAssets>(false);
    makeConductor();
    // Without a database, loadSound gives up before it stores anything, so both definitions stay
    // empty and the sound parameter reads 0.
    EXPECT_FALSE(conductor->instrument->core->layer1SFZ);
    EXPECT_FALSE(conductor->instrument->core->layer2SFZ);
    EXPECT_EQ(get(P::layer1Sound), 0);
}

// Building must fail with an exception, not yield a half-made conductor: the fixture's pointer
// stays empty. The error text has to contain the folder searched, so the path is copied before the
// folder is removed.
TEST_F(ConductorTest, WithoutTheAssetsBundleNothingIsBuiltAndTheErrorNamesWhereItLooked) {
    const std::string root = assets->root.string();
    std::filesystem::remove_all(root);
    FileConstants::resetSoundsFolderPath();
    try {
        makeConductor();
        // Reached only if building succeeds; it ends the test as failed. An exception of another
        // type passes the handler below and fails the test too.
        FAIL() << "built without the assets bundle";
    } catch (const NSError& e) {
        EXPECT_EQ(e.domain(), TessalineErrorDomain);
        EXPECT_NE(e.localizedDescription().find(root), std::string::npos) << e.localizedDescription();
    }
    EXPECT_FALSE(conductor);
}
