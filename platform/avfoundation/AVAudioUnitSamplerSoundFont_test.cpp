/*
 * Checks SoundFont playback through the public sampler, by measuring the pitch and level of
 * rendered audio rather than inspecting state. Banks come from a byte builder and are written to
 * the rig's directory, so a test can damage single bytes of an otherwise valid bank. The cases
 * cover preset choice, refused files and presets, gain, pan and tuning, heap use while rendering,
 * an installed General MIDI font and a change of output rate after loading. Two tests skip
 * themselves when the malloc counter or that font is absent.
 */
#include "platform/avfoundation/AVAudioUnitSamplerSoundFont.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioUnitSampler.hpp"
#include "platform/foundation/FoundationErrors.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/UUID.hpp"
#include "platform/testing/AllocationCounter.hpp"
#include "platform/testing/MallocCounter.hpp"
#include "platform/testing/SoundFontBytes.hpp"
#include "platform/testing/SamplerRig.hpp"
#include "platform/testing/SignalMeasures.hpp"

namespace {
using signal_measures::frequency;
using signal_measures::rms;

class SamplerSoundFontTest : public SamplerRig {
protected:
    URL file(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the URL is returned.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
        return URL::fileURLWithPath(dir_ + "/" + name);
    }
    // Melodic bank 0 and percussion bank 128, program 0 each.
    URL font() const { return file("sine.sf2", sf2testing::soundFont({{0, 0}, {128, 0}})); }


    // Plays the note and measures the left channel after the attack.
    double playedHertz(std::uint8_t key, std::uint8_t channel, double* level = nullptr) {
        sampler_->startNote(key, 127, channel);
        auto out = render(8192);
        // The note is never released, so reset() and a discarded short render keep it out of the
        // next measurement.
        sampler_->reset();
        render(512);
        // Dropping 1024 of the 8192 frames, about 23 ms at 44100 Hz, leaves 7168 of steady tone.
        const float* left = out->floatChannelData()[0] + 1024;
        if (level) *level = rms(left, 7168);
        return frequency(left, 7168, 44100);
    }
};

}  // namespace

TEST_F(SamplerSoundFontTest, PresetsPlayAtTheirPitchOnEveryChannel) {
    struct Case {
        const char* what;
        std::function<void()> load;
        std::uint8_t key, channel;
        double hertz;
    };
    const URL url = font();
    // The percussion rows use channels 9 and 2: the bank comes from the load, not from the channel
    // played. Each load replaces the one before.
    for (const Case& c : {Case{"melodic A4", [&] { sampler_->loadSoundBankInstrument(url, 0, 121, 0); }, 69, 0, 440},
                          Case{"melodic A5", [&] { sampler_->loadSoundBankInstrument(url, 0, 121, 0); }, 81, 5, 880},
                          Case{"melodic A3", [&] { sampler_->loadSoundBankInstrument(url, 0, 121, 0); }, 57, 15, 220},
                          Case{"percussion", [&] { sampler_->loadSoundBankInstrument(url, 0, 120, 0); }, 69, 9, 440},
                          Case{"percussion elsewhere", [&] { sampler_->loadSoundBankInstrument(url, 0, 120, 0); }, 81, 2, 880},
                          Case{"first preset", [&] { sampler_->loadInstrument(url); }, 69, 3, 440}}) {
        SCOPED_TRACE(c.what);
        c.load();
        double level = 0;
        EXPECT_NEAR(playedHertz(c.key, c.channel, &level),
                    c.hertz, 0.5);
        // Guards the pitch check: a frequency read from near-silence would mean nothing.
        EXPECT_GT(level, 0.05);
    }
}

TEST_F(SamplerSoundFontTest, BadBanksAndPresetsThrowAndKeepTheInstrument) {
    sampler_->loadSoundBankInstrument(font(), 0, 121, 0);
    std::string damaged = sf2testing::soundFont({{0, 0}});
    damaged.resize(damaged.size() - 200);  // the sample headers cut off
    std::string badChunk = sf2testing::soundFont({{0, 0}});
    // Eight bytes past the start of pdta skip that tag and the phdr tag, landing on the
    // little-endian size, which becomes 0x7FFFFFFF. The file's length stays as it was.
    badChunk.replace(badChunk.find("pdta") + 8, 4, std::string("\xff\xff\xff\x7f", 4));  // phdr size past the end
    std::string noSample = sf2testing::soundFont({{0, 0}});
    // Past igen's tag and size, generator records take 4 bytes each, so offset 6 is the low byte
    // of the second record's amount.
    noSample[noSample.find("igen") + 8 + 6] = 5;  // the instrument's zone names sample 5 of 1
    struct Case {
        const char* what;
        URL url;
        std::uint8_t program, msb, lsb;
        std::int64_t code;
    };
    const URL good = font();
    // The first three files keep a valid header and so get as far as FluidSynth; the WAV fails the
    // form test at byte 8 and the empty file is too short for it. MSB 7 is refused before the file
    // is read.
    for (const Case& c : {Case{"cut short", file("cut.sf2", damaged), 0, 121, 0, kAudioUnitErr_InvalidFile},
                          Case{"chunk past the end", file("chunk.sf2", badChunk), 0, 121, 0, kAudioUnitErr_InvalidFile},
                          Case{"a zone naming no sample", file("zone.sf2", noSample), 0, 121, 0, kAudioUnitErr_InvalidFile},
                          Case{"a WAV", file("tone.sf2", std::string("RIFF\x24\0\0\0WAVEfmt ", 16)), 0, 121, 0,
                               kAudioUnitErr_InvalidFile},
                          Case{"empty", file("empty.sf2", ""), 0, 121, 0, kAudioUnitErr_InvalidFile},
                          Case{"no program 5", good, 5, 121, 0, kAudioUnitErr_InvalidPropertyValue},
                          Case{"no bank 3", good, 0, 121, 3, kAudioUnitErr_InvalidPropertyValue},
                          Case{"no percussion program 1", good, 1, 120, 0, kAudioUnitErr_InvalidPropertyValue},
                          Case{"other MSB", good, 0, 7, 0, kAudioUnitErr_InvalidPropertyValue}}) {
        SCOPED_TRACE(c.what);
        try {
            sampler_->loadSoundBankInstrument(c.url, c.program, c.msb, c.lsb);
            ADD_FAILURE() << "no error";
        } catch (const NSError& e) {
            EXPECT_EQ(std::make_pair(e.domain(), e.code()), std::make_pair(std::string(NSOSStatusErrorDomain), c.code));
            EXPECT_TRUE(e.localizedFailureReason().has_value());
        }
        // The bank loaded at the top must still play, so a refused load may not have replaced or
        // silenced it.
        EXPECT_NEAR(playedHertz(69, 0), 440, 0.5);
    }
    try {
        sampler_->loadSoundBankInstrument(URL::fileURLWithPath(dir_ + "/missing.sf2"), 0, 121, 0);
        ADD_FAILURE() << "no error";
    } catch (const NSError& e) {
        // The read error comes straight from FileManager, hence the Cocoa domain where the other
        // cases have OSStatus.
        EXPECT_EQ(e.domain(), NSCocoaErrorDomain);
    }
}

TEST_F(SamplerSoundFontTest, GainPanTuningAndPitchBendShapeTheBank) {
    sampler_->loadSoundBankInstrument(font(), 0, 121, 0);
    // Levels are compared as ratios to this unshaped note, so the bank's own loudness drops out.
    double unity = 0;
    const double a4 = playedHertz(69, 0, &unity);
    ASSERT_NEAR(a4, 440, 0.5);
    struct Case {
        float gainDB, pan, cents;
        std::uint16_t bend;
        double leftRatio, rightRatio, hertz;
    };
    // Gain is 10^(dB/20), so -45 gives 0.0056234. Bend spans two semitones either way: 16383 is
    // 8191/8192 of the upper two, 0 the full lower two.
    for (const Case& c : {Case{-45, 0, 0, 8192, 0.0056234, 0.0056234, 440}, Case{0, -100, 0, 8192, 1, 0, 440},
                          Case{0, 0, 150, 8192, 1, 1, 440 * std::exp2(1.5 / 12)},
                          Case{0, 0, -1250, 8192, 1, 1, 440 * std::exp2(-12.5 / 12)},
                          Case{0, 0, 0, 16383, 1, 1, 440 * std::exp2(2 * 8191.0 / 8192 / 12)},
                          Case{0, 0, 0, 0, 1, 1, 440 * std::exp2(-2.0 / 12)}}) {
        SCOPED_TRACE(testing::Message() << c.gainDB << " dB, pan " << c.pan << ", " << c.cents << " cents, bend " << c.bend);
        sampler_->setMasterGain(c.gainDB);
        sampler_->setStereoPan(c.pan);
        sampler_->setGlobalTuning(c.cents);
        sampler_->sendPitchBend(c.bend, 4);
        sampler_->startNote(69, 127, 4);
        auto out = render(8192);
        const float* left = out->floatChannelData()[0] + 1024;
        const float* right = out->floatChannelData()[1] + 1024;
        // The 1e-6 floor gives the silent side, with ratio 0, a nonzero tolerance.
        EXPECT_NEAR(rms(left, 7168) / unity, c.leftRatio, 0.02 * c.leftRatio + 1e-6);
        EXPECT_NEAR(rms(right, 7168) / unity, c.rightRatio, 0.02 * c.rightRatio + 1e-6);
        // FluidSynth's own pitch arithmetic is good to about 2 cents.
        EXPECT_NEAR(frequency(c.leftRatio > 0 ? left : right, 7168, 44100), c.hertz, c.hertz * 0.002);
        sampler_->reset();
        render(512);
    }
}

TEST_F(SamplerSoundFontTest, RenderingTheBankAllocatesNothing) {
    if (!MallocCounter::available()) GTEST_SKIP() << "malloc is counted only in sanitizer builds";
    {
        MallocCounter seen;  // FluidSynth's own allocations are visible to the counter
        // This reset() is unique_ptr's and destroys the font at once.
        AVAudioUnitSamplerSoundFont::load(font().path(), 0, 121, 0, 44100).reset();
        ASSERT_GT(seen.count(), 0u);
    }
    sampler_->loadSoundBankInstrument(font(), 0, 121, 0);
    auto buffer = AVAudioPCMBuffer::create(engine_->manualRenderingFormat(), 512);
    engine_->renderOffline(512, *buffer);  // the engine's own first-cycle work
    std::size_t news = 0, mallocs = 0;
    {
        AllocationCounter counter;
        MallocCounter mallocCounter;
        sampler_->setGlobalTuning(30);
        for (int cycle = 0; cycle < 8; ++cycle) {
            // Keys 60 to 67 each go to their own channel while the pedal on channel 0 goes down on
            // even cycles and up on odd ones; bends reach 14000 of 16383.
            sampler_->startNote(static_cast<std::uint8_t>(60 + cycle), 100, static_cast<std::uint8_t>(cycle));
            sampler_->sendController(64, cycle % 2 ? 0 : 127, 0);
            sampler_->sendPitchBend(static_cast<std::uint16_t>(cycle * 2000), 1);
            engine_->renderOffline(512, *buffer);
            sampler_->stopNote(static_cast<std::uint8_t>(60 + cycle), static_cast<std::uint8_t>(cycle));
        }
        sampler_->reset();
        engine_->renderOffline(512, *buffer);
        // Read inside the scope, so the expectations below cannot add allocations of their own to
        // the totals.
        news = counter.count();
        mallocs = mallocCounter.count();
    }
    EXPECT_EQ(news, 0u);
    EXPECT_EQ(mallocs, 0u);
}

TEST_F(SamplerSoundFontTest, TheGeneralMIDIFontPlaysItsFluteAtPitch) {
    std::string path;
    for (const char* p : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2"})
        if (std::filesystem::exists(p)) {
            path = p;
            break;
        }
    if (path.empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    sampler_->loadSoundBankInstrument(URL::fileURLWithPath(path), 73, 121, 0);  // flute: a near-pure tone
    double level = 0;
    // Four hertz is about 16 cents, looser than for the synthetic sine.
    EXPECT_NEAR(playedHertz(69, 0, &level), 440, 4);
    EXPECT_GT(level, 0.001);
}

TEST_F(SamplerSoundFontTest, ABankLoadedBeforeTheOutputRateIsSettledPlaysAtPitch) {
    auto engine = std::make_shared<AVAudioEngine>();
    auto sampler = std::make_shared<AVAudioUnitSampler>();
    sampler->loadSoundBankInstrument(font(), 0, 121, 0);  // the unit's default rate, 44100
    // The output rate becomes 48000 only after the load. A synth still running at 44100 would
    // sound 440 Hz as about 479.
    engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, AVAudioFormat::standard(48000, 2), 1024);
    engine->attach(sampler);
    engine->connect(sampler, engine->mainMixerNode(), AVAudioFormat::standard(48000, 2));
    engine->start();
    sampler->startNote(69, 127, 0);
    auto b = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), 1024);
    std::vector<float> left;
    for (int cycle = 0; cycle < 8; ++cycle) {
        engine->renderOffline(1024, *b);
        left.insert(left.end(), b->floatChannelData()[0], b->floatChannelData()[0] + 1024);
    }
    EXPECT_NEAR(frequency(left.data() + 1024, 7168, 48000), 440, 0.5);
    engine->stop();
}
