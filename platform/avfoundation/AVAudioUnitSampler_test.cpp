/*
 * Exercises the sampler offline: each test writes small WAV or preset files, loads them, sends
 * notes and compares rendered frames with expected values. Samples are mostly constant levels or a
 * ramp, so one output value tells which file, source frame or envelope point is sounding. Failed
 * loads are followed by a note that the earlier instrument must still play. The zone() and layer()
 * helpers build the dictionaries for the preset tests, and reset() separates cases so that no
 * voice carries over.
 */
#include "platform/avfoundation/AVAudioUnitSampler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/audiotoolbox/AudioUnit.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/foundation/FoundationErrors.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/PropertyListSerialization.hpp"
#include "platform/foundation/UUID.hpp"
#include "platform/testing/AllocationCounter.hpp"
#include "platform/testing/SamplerRig.hpp"
#include "platform/testing/SignalMeasures.hpp"

namespace {
class AVAudioUnitSamplerTest : public SamplerRig {
protected:
    // A mono float WAV whose frame i holds f(i).
    URL wav(const std::string& name, AVAudioFrameCount frames, double rate, const std::function<float(int)>& f) const {
        URL url = URL::fileURLWithPath(dir_ + "/" + name);
        AVAudioSettings settings{{AVFormatIDKey, std::int64_t{kAudioFormatLinearPCM}},
                                 {AVSampleRateKey, rate},
                                 {AVNumberOfChannelsKey, std::int64_t{1}},
                                 {AVLinearPCMBitDepthKey, std::int64_t{32}},
                                 {AVLinearPCMIsFloatKey, true}};
        auto file = AVAudioFile::forWriting(url, settings);
        auto b = AVAudioPCMBuffer::create(file->processingFormat(), frames);
        for (AVAudioFrameCount i = 0; i < frames; ++i) b->floatChannelData()[0][i] = f(static_cast<int>(i));
        b->setFrameLength(frames);
        file->write(*b);
        return url;
    }
    // Frame i holds i/1000, so an output value names its source position: 0.05 is frame 50. The
    // rate only labels the file; the 200 values stay the same.
    URL ramp(double rate = 44100) const {
        return wav("ramp.wav", 200, rate, [](int i) { return static_cast<float>(i) / 1000.0f; });
    }
    // Renders a whole cycle and returns only its first left frame, so each call also moves the
    // playing voices on.
    float first() { return render()->floatChannelData()[0][0]; }

};
}  // namespace

TEST_F(AVAudioUnitSamplerTest, PlaysTheSampleOnceAtTheNotesPitchAndVelocityOnEveryChannel) {
    struct Case {
        double fileRate;
        std::uint8_t note, velocity;
        double step;
        float gain;
    };
    // The step is fileRate/44100 times 2^((note - 60)/12): note 72 gives 2, note 48 gives 0.5, and
    // a 22050 Hz file at its root also 0.5. Gain is velocity/127, so 64 gives about 0.504.
    for (const Case& c : {Case{44100, 60, 127, 1.0, 1.0f}, Case{44100, 72, 127, 2.0, 1.0f},
                          Case{44100, 48, 64, 0.5, 64.0f / 127}, Case{22050, 60, 127, 0.5, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << "note " << int(c.note) << " at " << c.fileRate << " Hz");
        sampler_->loadAudioFiles({ramp(c.fileRate)});
        sampler_->startNote(c.note, c.velocity, 3);
        auto out = render();
        for (int i = 0; i < 512; ++i) {
            // Interpolated between frames; the sample ends after frame 199, towards silence.
            const double source = c.step * i;
            // Frames past the end count as 0, so the last interval fades: source 199.5 gives half
            // of 0.199. At step 0.5, output frame 3 reads 1.5 and expects 0.0015.
            const auto at = [](int f) { return f < 200 ? f / 1000.0 : 0.0; };
            const int f = static_cast<int>(source);
            const float expected = f < 200 ? static_cast<float>(c.gain * (at(f) + (at(f + 1) - at(f)) * (source - f))) : 0.0f;
            ASSERT_NEAR(out->floatChannelData()[0][i], expected, 1e-5) << "frame " << i;
            ASSERT_FLOAT_EQ(out->floatChannelData()[1][i], out->floatChannelData()[0][i]);
        }
    }
}

TEST_F(AVAudioUnitSamplerTest, FilesAreZonesFromMiddleCAndAFailedLoadKeepsTheInstrument) {
    // The first file's root is key 60 and the next one's is 61, both long and flat enough that the
    // level names the file.
    sampler_->loadAudioFiles({wav("low.wav", 2000, 44100, [](int) { return 0.25f; }),
                              wav("high.wav", 2000, 44100, [](int) { return 0.75f; })});
    sampler_->startNote(61, 127, 0);
    EXPECT_FLOAT_EQ(first(), 0.75f);
    sampler_->reset();
    // Frame 0 is already silent: reset() cuts the voice with no release tail.
    EXPECT_FLOAT_EQ(first(), 0.0f);
    sampler_->startNote(20, 127, 0);  // nearest root: the first file's
    EXPECT_FLOAT_EQ(first(), 0.25f);
    sampler_->reset();

    std::ofstream(dir_ + "/damaged.wav") << "RIFF not really a wave file";
    for (const auto* name : {"missing.wav", "damaged.wav"}) {
        SCOPED_TRACE(name);
        try {
            // A good file comes first in the list, so a loader that swapped zones in one by one
            // would be caught: the ramp starts at 0, not 0.75.
            sampler_->loadAudioFiles({ramp(), URL::fileURLWithPath(dir_ + "/" + name)});
            ADD_FAILURE() << "no error";
        } catch (const NSError& e) {
            EXPECT_EQ(e.domain(), NSOSStatusErrorDomain);
        }
        sampler_->startNote(61, 127, 0);
        EXPECT_FLOAT_EQ(first(), 0.75f);
        sampler_->reset();
    }
    // An empty list is no error; it leaves the sampler with nothing to play.
    sampler_->loadAudioFiles({});
    sampler_->startNote(60, 127, 0);
    EXPECT_FLOAT_EQ(first(), 0.0f);
}

TEST_F(AVAudioUnitSamplerTest, NoteOffReleasesWithinTenMillisecondsWithoutAllocating) {
    sampler_->loadAudioFiles({wav("long.wav", 44100, 44100, [](int) { return 0.5f; })});
    auto buffer = AVAudioPCMBuffer::create(engine_->manualRenderingFormat(), 512);
    std::size_t allocations = 0;
    {
        // The buffer is made before this scope, so that only the note, event and render calls are
        // counted.
        AllocationCounter counter;
        sampler_->startNote(60, 127, 1);
        engine_->renderOffline(512, *buffer);
        EXPECT_FLOAT_EQ(buffer->floatChannelData()[0][511], 0.5f);
        sampler_->stopNote(60, 0);  // another channel's note-off leaves it sounding
        // Status 0x91 with velocity 0 is a note-off on channel 1, where the note was started.
        sampler_->sendMIDIEvent(0x91, 60, 0);
        engine_->renderOffline(512, *buffer);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
    const float* out = buffer->floatChannelData()[0];
    // The release must start near the held 0.5, with no jump, and then fall. At 44100 Hz ten
    // milliseconds are 441 frames, so silence is expected from frame 441.
    EXPECT_GT(out[0], 0.49f);
    EXPECT_LT(out[200], out[100]);
    EXPECT_FLOAT_EQ(out[441], 0.0f);
    EXPECT_FLOAT_EQ(out[511], 0.0f);
}

namespace {
using signal_measures::frequency;
using signal_measures::rms;

// Builds one key range of a preset; waveform is the number that a "Sample:N" entry of the file
// references maps to a path.
nlohmann::json zone(int minKey, int maxKey, int root, int waveform, bool loop) {
    return {{"ID", 0}, {"enabled", true}, {"loop enabled", loop}, {"max key", maxKey},
            {"min key", minKey}, {"root key", root}, {"waveform", waveform}};
}

nlohmann::json layer(std::vector<nlohmann::json> zones, bool ignoresNoteOff, double attack = 0, double release = 0) {
    nlohmann::json stages = nlohmann::json::array();
    // Seven stages are written, all of zero length but stage 1, which takes the attack seconds,
    // and stage 5, which takes the release.
    for (int s = 0; s < 7; ++s) stages.push_back({{"stage", s}, {"time", s == 1 ? attack : s == 5 ? release : 0.0}});
    nlohmann::json l{{"Envelopes", {{{"ID", 0}, {"Stages", stages}, {"enabled", true}}}}, {"Zones", zones}};
    // Trigger mode 11 makes the layer's notes play on through a note-off; without the key the
    // note-off releases them.
    if (ignoresNoteOff) l["trigger mode"] = 11;
    return l;
}
}  // namespace

// A note-off stamped inside a render cycle releases from its frame: the frames before it sound
// in full, the release starts there and ends within ten milliseconds of it.
TEST_F(AVAudioUnitSamplerTest, ANoteOffInsideACycleReleasesFromItsFrame) {
    sampler_->loadAudioFiles({wav("long.wav", 44100, 44100, [](int) { return 0.5f; })});
    auto buffer = AVAudioPCMBuffer::create(engine_->manualRenderingFormat(), 512);
    sampler_->startNote(60, 127, 0);
    engine_->renderOffline(512, *buffer);
    const std::uint8_t off[] = {0x80, 60, 0};
    // An immediate time plus 300 means frame 300 of the next cycle rendered.
    sampler_->auAudioUnit()->scheduleMIDIEventBlock()(AUEventSampleTimeImmediate + 300, 0, 3, off);
    engine_->renderOffline(512, *buffer);
    const float* out = buffer->floatChannelData()[0];
    for (int i = 0; i < 300; ++i) ASSERT_FLOAT_EQ(out[i], 0.5f) << "frame " << i;
    EXPECT_LT(out[400], 0.5f);
    EXPECT_GT(out[400], 0.0f);
    engine_->renderOffline(512, *buffer);
    // Frame 441 of the release is frame 741 counted from the start of the previous cycle, so index
    // 229 of this one.
    EXPECT_FLOAT_EQ(out[300 + 441 - 512], 0.0f);
}

TEST_F(AVAudioUnitSamplerTest, MasterGainPanTuningAndPitchBendShapeTheSound) {
    // One second of sine is enough: 8192 output frames at the highest pitch, two semitones up,
    // read about 9200 of its 44100 frames.
    sampler_->loadAudioFiles({wav("sine.wav", 44100, 44100, [](int i) { return float(std::sin(2 * M_PI * 440 * i / 44100)); })});
    EXPECT_EQ(std::make_tuple(sampler_->masterGain(), sampler_->stereoPan(), sampler_->globalTuning()),
              std::make_tuple(0.0f, 0.0f, 0.0f));
    struct Case {
        float gainDB, pan, cents;
        std::uint16_t bend;
        double leftRatio, rightRatio, hertz;
    };
    const double unity = std::sqrt(0.5);
    // Gain is 10^(dB/20): -6 gives 0.501187. Pan only lowers the side turned away from, linearly:
    // 50 leaves left at 0.5 and right at 1, 100 silences left.
    for (const Case& c : {Case{0, 0, 0, 8192, 1, 1, 440}, Case{-45, 0, 0, 8192, 0.0056234, 0.0056234, 440},
                          Case{-6, -100, 0, 8192, 0.501187, 0, 440}, Case{0, 100, 0, 8192, 0, 1, 440},
                          Case{0, 50, 0, 8192, 0.5, 1, 440}, Case{0, 0, 150, 8192, 1, 1, 440 * std::exp2(1.5 / 12)},
                          Case{0, 0, 0, 16383, 1, 1, 440 * std::exp2(2 * 8191.0 / 8192 / 12)},
                          Case{0, 0, 0, 0, 1, 1, 440 * std::exp2(-2.0 / 12)}}) {
        SCOPED_TRACE(testing::Message() << c.gainDB << " dB, pan " << c.pan << ", " << c.cents << " cents, bend " << c.bend);
        sampler_->setMasterGain(c.gainDB);
        sampler_->setStereoPan(c.pan);
        sampler_->setGlobalTuning(c.cents);
        sampler_->sendPitchBend(c.bend, 2);
        sampler_->startNote(60, 127, 2);  // the file's root
        auto out = render(8192);
        EXPECT_NEAR(rms(out->floatChannelData()[0], 8192) / unity, c.leftRatio, 0.01 * c.leftRatio + 1e-6);
        EXPECT_NEAR(rms(out->floatChannelData()[1], 8192) / unity, c.rightRatio, 0.01 * c.rightRatio + 1e-6);
        EXPECT_NEAR(frequency(out->floatChannelData()[c.leftRatio > 0 ? 0 : 1], 8192, 44100), c.hertz, 0.5);
        sampler_->reset();
    }
}

TEST_F(AVAudioUnitSamplerTest, PresetZonesPlayOnTheirKeysWithTheirTriggerLoopAndEnvelope) {
    const auto low = wav("low.wav", 100, 44100, [](int) { return 0.25f; });
    const auto high = wav("high.wav", 100, 44100, [](int) { return 0.5f; });
    // The low and high files are waveforms 268435457 and 268435458, at levels 0.25 and 0.5. Keys
    // 72 to 127 lie in two layers at once, so one note there starts two voices.
    nlohmann::json preset{
        {"Instrument",
         {{"Layers",
           {layer({zone(0, 59, 48, 268435457, false)}, true),
            layer({zone(60, 71, 60, 268435458, true)}, false, 0.0, 0.001),
            layer({zone(72, 127, 72, 268435458, true)}, false, 0.01, 0.0),
            layer({zone(72, 127, 72, 268435457, false)}, true)}},
          {"name", "Code Generated Instrument"}}},
        {"file-references", {{"Sample:268435457", low.path()}, {"Sample:268435458", high.path()}}}};
    sampler_->loadPreset(preset);

    // A trigger zone plays to its end through a note-off; keys outside every zone stay silent.
    sampler_->startNote(48, 127, 0);
    // Released before anything is rendered, the note must still sound at frame 50 and end with its
    // 100 frames.
    sampler_->stopNote(48, 0);
    auto out = render();
    EXPECT_FLOAT_EQ(out->floatChannelData()[0][50], 0.25f);
    EXPECT_FLOAT_EQ(out->floatChannelData()[0][150], 0.0f);

    // A looping zone sounds past its sample's end until released.
    sampler_->startNote(60, 127, 0);
    out = render(4096);
    // Frame 4000 lies 40 lengths of the 100-frame sample in, so only the loop can still supply
    // 0.5.
    EXPECT_FLOAT_EQ(out->floatChannelData()[0][4000], 0.5f);
    sampler_->stopNote(60, 0);
    // A release of 0.001 s is about 44 frames, over well before frame 100.
    EXPECT_FLOAT_EQ(render()->floatChannelData()[0][100], 0.0f);

    // Two layers over one key: the looped one fades in over its attack, the other plays once.
    sampler_->startNote(72, 127, 0);
    out = render(1024);
    // Frame 0 has only the 0.25 of the one-shot, as the looped voice starts from 0. By frame 220
    // the one-shot has ended and the 441-frame attack is half way, 220/441 of 0.5. By frame 1000
    // the attack is complete.
    EXPECT_NEAR(out->floatChannelData()[0][0], 0.25f, 1e-6);
    EXPECT_NEAR(out->floatChannelData()[0][220], 0.25f, 0.01);
    EXPECT_FLOAT_EQ(out->floatChannelData()[0][1000], 0.5f);
    sampler_->reset();

    // The sustain pedal holds released notes until it lifts.
    sampler_->sendController(64, 127, 0);
    sampler_->startNote(60, 127, 0);
    sampler_->stopNote(60, 0);
    EXPECT_FLOAT_EQ(render()->floatChannelData()[0][500], 0.5f);
    sampler_->sendController(64, 0, 0);
    EXPECT_FLOAT_EQ(render()->floatChannelData()[0][500], 0.0f);
}

TEST_F(AVAudioUnitSamplerTest, AMalformedPresetThrowsAndKeepsTheInstrument) {
    sampler_->loadAudioFiles({wav("tone.wav", 2000, 44100, [](int) { return 0.75f; })});
    const auto tone = URL::fileURLWithPath(dir_ + "/tone.wav").path();
    const nlohmann::json good{{"Instrument", {{"Layers", {layer({zone(0, 127, 60, 1, false)}, false)}}}},
                              {"file-references", {{"Sample:1", tone}}}};
    // Each change is made to a fresh copy, so good itself stays valid for the load at the end.
    auto broken = [&](const std::function<void(nlohmann::json&)>& change) {
        auto p = good;
        change(p);
        return p;
    };
    struct Case {
        const char* what;
        nlohmann::json preset;
        std::string domain;
    };
    // Faults in the dictionary carry the Cocoa domain, an audio file that cannot be opened the
    // OSStatus one.
    for (const Case& c : {
             Case{"not a dictionary", nlohmann::json::array(), NSCocoaErrorDomain},
             Case{"no layers", broken([](auto& p) { p["Instrument"].erase("Layers"); }), NSCocoaErrorDomain},
             Case{"unknown waveform", broken([](auto& p) { p["Instrument"]["Layers"][0]["Zones"][0]["waveform"] = 2; }),
                  NSCocoaErrorDomain},
             Case{"key out of range", broken([](auto& p) { p["Instrument"]["Layers"][0]["Zones"][0]["max key"] = 300; }),
                  NSCocoaErrorDomain},
             Case{"bad reference", broken([&](auto& p) { p["file-references"] = nlohmann::json{{"Sample:x", tone}}; }), NSCocoaErrorDomain},
             Case{"missing file", broken([&](auto& p) { p["file-references"]["Sample:1"] = dir_ + "/none.wav"; }),
                  NSOSStatusErrorDomain},
         }) {
        SCOPED_TRACE(c.what);
        try {
            sampler_->loadPreset(c.preset);
            ADD_FAILURE() << "no error";
        } catch (const NSError& e) {
            EXPECT_EQ(e.domain(), c.domain);
        }
        sampler_->startNote(61, 127, 0);
        EXPECT_FLOAT_EQ(first(), 0.75f);
        sampler_->reset();
    }
    // The unchanged preset must load, which shows that the refusals of its altered copies came
    // from the alterations.
    sampler_->loadPreset(good);
    sampler_->startNote(61, 127, 0);
    EXPECT_FLOAT_EQ(first(), 0.75f);
}

TEST_F(AVAudioUnitSamplerTest, LoadsPresetFilesAndRefusesOtherInstrumentFormats) {
    wav("tone.wav", 2000, 44100, [](int) { return 0.75f; });
    // The reference is a bare file name, so the loader has to find it beside the preset. The zone
    // starts at 60, which is why key 59 is silent below.
    const nlohmann::json preset{{"Instrument", {{"Layers", {layer({zone(60, 72, 60, 7, false)}, false)}}}},
                                {"file-references", {{"Sample:7", "tone.wav"}}}};
    std::ofstream(dir_ + "/tone.aupreset") << PropertyListSerialization::dataWithPropertyList(preset);
    sampler_->loadInstrument(URL::fileURLWithPath(dir_ + "/tone.aupreset"));
    sampler_->startNote(59, 127, 0);
    EXPECT_FLOAT_EQ(first(), 0.0f);
    sampler_->startNote(61, 127, 0);
    EXPECT_FLOAT_EQ(first(), 0.75f);
    sampler_->reset();

    std::ofstream(dir_ + "/piano.exs") << std::string("\x01\x01\x00\x00TBOS", 8);
    // Twelve bytes are just enough to pass as a SoundFont header, but no chunk follows. The
    // explicit lengths keep the zero bytes, which would otherwise end the string.
    std::ofstream(dir_ + "/bank.sf2") << std::string("RIFF\x04\x00\x00\x00sfbk", 12);
    std::ofstream(dir_ + "/damaged.aupreset") << "<?xml version=\"1.0\"?><plist><dict><key>x</key></plist>";
    struct Case {
        const char* name;
        std::pair<std::string, std::int64_t> error;
    };
    // Refused formats report OSStatus; property list and file reading errors keep the Cocoa
    // domain.
    for (const Case& c : {Case{"piano.exs", {NSOSStatusErrorDomain, kAudioUnitErr_InvalidFile}},
                          Case{"bank.sf2", {NSOSStatusErrorDomain, kAudioUnitErr_InvalidFile}},
                          Case{"damaged.aupreset", {NSCocoaErrorDomain, NSPropertyListReadCorruptError}},
                          Case{"missing.aupreset", {NSCocoaErrorDomain, NSFileReadNoSuchFileError}}}) {
        SCOPED_TRACE(c.name);
        try {
            sampler_->loadInstrument(URL::fileURLWithPath(dir_ + "/" + c.name));
            ADD_FAILURE() << "no error";
        } catch (const NSError& e) {
            EXPECT_EQ(std::make_pair(e.domain(), e.code()), c.error);
        }
        sampler_->startNote(61, 127, 0);
        EXPECT_FLOAT_EQ(first(), 0.75f);
        sampler_->reset();
    }
}

TEST_F(AVAudioUnitSamplerTest, TheClassInfoPropertyTakesAndGivesThePresetDictionary) {
    const auto tone = wav("tone.wav", 2000, 44100, [](int) { return 0.75f; }).path();
    const nlohmann::json preset{{"Instrument", {{"Layers", {layer({zone(0, 127, 60, 1, false)}, false)}}}},
                                {"file-references", {{"Sample:1", tone}}}};
    // Reads into a live state object; the size passed is that of the C++ object, not of its
    // contents.
    const auto get = [&] {
        AUAudioUnitState state;
        UInt32 size = sizeof(state);
        EXPECT_EQ(AudioUnitGetProperty(sampler_->audioUnit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                       &state, &size),
                  noErr);
        return state;
    };
    const auto set = [&](const nlohmann::json& state) {
        return AudioUnitSetProperty(sampler_->audioUnit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                    &state, sizeof(AUAudioUnitState));
    };
    EXPECT_EQ(get()["subtype"], 0x73616D70);  // the plain state before any preset
    ASSERT_EQ(set(preset), noErr);
    EXPECT_EQ(get(), preset);
    sampler_->startNote(61, 127, 0);
    EXPECT_FLOAT_EQ(first(), 0.75f);
    sampler_->reset();

    // Refused with a status, the preset before kept and still playing.
    auto missing = preset;
    missing["file-references"]["Sample:1"] = dir_ + "/none.wav";
    EXPECT_NE(set(missing), noErr);
    EXPECT_EQ(set(nlohmann::json::array()), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(get(), preset);
    sampler_->startNote(61, 127, 0);
    EXPECT_FLOAT_EQ(first(), 0.75f);

    sampler_->loadAudioFiles({URL::fileURLWithPath(tone)});
    // Plain audio files take the preset's place, so its dictionary must no longer be reported.
    EXPECT_FALSE(get().contains("Instrument"));
}
