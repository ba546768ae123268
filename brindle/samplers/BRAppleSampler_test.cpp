/*
 * Checks the sampler node from three sides: the errors and log lines of failed loads, the bytes
 * handed to the unit, and the sound rendered offline. The fixture points the main bundle at a
 * folder inside the test directory, so bundle lookups find only what a test has put there. Errors
 * are compared as domain and code, and log lines through a capture opened before the failing call.
 * Where only the bank numbers matter, a recording unit stands in for the platform's sampler;
 * elsewhere the real one loads and plays.
 */
#include "brindle/samplers/BRAppleSampler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "brindle/audiofile/testing/BRAudioFileTestSupport.hpp"
#include "brindle/internals/BRError.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/samplers/testing/BRSamplerGraphRig.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/foundation/FoundationErrors.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "platform/foundation/PropertyListSerialization.hpp"
#include "platform/testing/SoundFontBytes.hpp"

namespace {
class BRAppleSamplerTest : public BRAudioFileTestBase {
protected:
    // The base goes first, since the bundle folder lies inside its dir_.
    void SetUp() override {
        BRAudioFileTestBase::SetUp();
        std::filesystem::create_directories(dir_ + "/bundle");
        NSBundle::setMainBundlePath(dir_ + "/bundle");
    }
    void TearDown() override {
        // The main bundle path is shared by the whole process, so it must not keep pointing into
        // this test's folder.
        NSBundle::setMainBundlePath("");
        BRAudioFileTestBase::TearDown();
    }

    // One channel at half of full scale. The default is one second; the preset test needs only
    // 2000 frames, about 45 ms.
    static Channels sine(double hertz, int frames = 44100) {
        std::vector<float> x(frames);
        for (int i = 0; i < frames; ++i) x[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * hertz * i / 44100));
        return {x};
    }
};

// Copies the error into the caller's storage, because the caught one ends with the handler, and
// returns null when nothing was thrown. Unlike errorOf it keeps the whole error, so the user info
// can be checked as well.
const NSError* nsErrorOf(const std::function<void()>& f, NSError& storage) {
    try {
        f();
    } catch (const NSError& e) {
        storage = e;
        return &storage;
    }
    return nullptr;
}
}  // namespace

TEST_F(BRAppleSamplerTest, IsAnAttachedNodeOverItsUnitAndAFailedLoadLogsKeepsTheFileAndThrows) {
    BRAppleSampler sampler;
    EXPECT_EQ(sampler.avAudioUnit(), sampler.samplerUnit());
    EXPECT_EQ(sampler.avAudioNode(), sampler.samplerUnit());
    // Making the node is enough to attach it; nothing has been connected or started yet.
    EXPECT_EQ(sampler.samplerUnit()->engine(), BRManager::engine());
    EXPECT_TRUE(sampler.audioFiles().empty());
    EXPECT_EQ(std::make_tuple(sampler.amplitude(), sampler.volume(), sampler.pan()), std::make_tuple(0.0, 1.0, 0.0));

    auto good = BRAudioFile::forReading(write("tone.wav", {{0.5f, 0.5f}}));
    sampler.loadAudioFile(good);
    ASSERT_EQ(sampler.audioFiles().size(), 1u);
    EXPECT_EQ(sampler.audioFiles()[0], good);

    // Open, then gone from disk: the unit cannot read it.
    auto gone = BRAudioFile::forReading(write("gone.wav", {{0.5f}}));
    std::filesystem::remove(gone->url().path());
    OSLogCapture capture;
    EXPECT_EQ(errorOf([&] { sampler.loadAudioFile(gone); }).first, NSOSStatusErrorDomain);
    EXPECT_TRUE(logged(capture, "Error loading audio file \"gone.wav\""));
    // The failed load has replaced the earlier good file in the list.
    EXPECT_EQ(sampler.audioFiles(), std::vector<std::shared_ptr<BRAudioFile>>{gone});

    // Both files are kept though the load fails; the setter logs once and swallows the error.
    const std::vector<std::shared_ptr<BRAudioFile>> pair{good, gone};
    // One unreadable file fails the whole load, although the first of the pair is still on disk.
    EXPECT_EQ(errorOf([&] { sampler.loadAudioFiles(pair); }).first, NSOSStatusErrorDomain);
    EXPECT_TRUE(logged(capture, "Error loading audio files [file://" + good->url().path() + ", file://" +
                                    gone->url().path() + "]"));
    EXPECT_EQ(sampler.audioFiles(), pair);
    const auto before = capture.messages().size();
    sampler.setAudioFiles({gone});
    const auto lines = capture.messages();
    ASSERT_EQ(lines.size(), before + 2);  // the loader's line, then the setter's
    EXPECT_NE(lines.back().find("Could not load audio files"), std::string::npos);
    EXPECT_EQ(sampler.audioFiles(), std::vector<std::shared_ptr<BRAudioFile>>{gone});

    // The next check means something only while the shared engine is stopped, so the test ends
    // here if it runs.
    ASSERT_FALSE(BRManager::engine()->isRunning());
    auto error = errorOf([&] { sampler.play(60, 100, 0); });
    EXPECT_EQ(error, std::make_pair(BRErrorDomain, std::int64_t{0}));
    EXPECT_TRUE(logged(capture, "Cannot play note - Brindle not running"));
    // Must not throw, though the engine is stopped and the note never began.
    sampler.stop(60, 0);
    // The engine outlives this local sampler, so the node is taken out before it is destroyed.
    sampler.detach();
}

TEST_F(BRAppleSamplerTest, ResolvesAnExistingAbsolutePathElseTheBundleResource) {
    write("bundle/piano.wav", {{0.5f}});
    write("local.wav", {{0.5f}});
    // dir_ is an absolute path, so this rebuilds the whole path below the bundle folder. A name
    // starting with "/" that is missing on disk can then still be found as a bundle resource.
    std::filesystem::create_directories(dir_ + "/bundle" + dir_);
    write("bundle" + dir_ + "/ghost.wav", {{0.5f}});
    BRAppleSampler sampler;
    struct Case {
        std::string name;
        std::optional<std::string> path;
    };
    // "local" exists in dir_ but not in the bundle, and without a leading "/" it is never tried as
    // a path, so it resolves to nothing.
    for (const Case& c : {Case{"piano", dir_ + "/bundle/piano.wav"}, Case{dir_ + "/local", dir_ + "/local.wav"},
                          Case{"local", std::nullopt}, Case{dir_ + "/nothing", std::nullopt},
                          // Not on disk as a path, so asked of the bundle under the same name.
                          Case{dir_ + "/ghost", dir_ + "/bundle" + dir_ + "/ghost.wav"}}) {
        SCOPED_TRACE(c.name);
        auto url = sampler.resolveFile(c.name, "wav");
        ASSERT_EQ(url.has_value(), c.path.has_value());
        if (url) EXPECT_EQ(url->path(), *c.path);
    }

    OSLogCapture capture;
    sampler.loadWav("piano");
    sampler.loadWav(dir_ + "/local");
    NSError e("", 0);
    ASSERT_TRUE(nsErrorOf([&] { sampler.loadWav("missing"); }, e));
    // The error for an unresolved name carries no user info, only the domain and code.
    EXPECT_EQ(std::make_tuple(e.domain(), e.code(), e.userInfo().size()), std::make_tuple(NSURLErrorDomain, 256, 0u));
    EXPECT_TRUE(logged(capture, "WAV file not found."));

    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load. The name resolves, and the refusal therefore comes from the unit, in another domain
    // than a missing file.
    std::ofstream(dir_ + "/bundle/damaged.wav") << "RIFF but nothing else";
    ASSERT_TRUE(nsErrorOf([&] { sampler.loadWav("damaged"); }, e));
    EXPECT_EQ(e.domain(), NSOSStatusErrorDomain);
    EXPECT_TRUE(logged(capture, "Error loading wav file at file://" + dir_ + "/bundle/damaged.wav"));
    sampler.detach();
}

TEST_F(BRAppleSamplerTest, GainPanAndTuningReachTheRenderedSignal) {
    BRSamplerGraphRig rig;
    auto sampler = std::make_shared<BRAppleSampler>();
    sampler->loadAudioFile(BRAudioFile::forReading(write("a.wav", sine(440))));
    rig.start(sampler);
    EXPECT_EQ(sampler->samplerUnit()->masterGain(), 0.0f);

    // Plays one note for 16 blocks of 512 frames, 8192 in all or about 0.19 seconds, and returns
    // the left level, the right level and the left frequency. The extra 0.05 seconds after the
    // stop let the release fade, so that it does not leak into the next measurement.
    auto measure = [&](std::uint8_t note) {
        sampler->play(note, 127, 0);
        std::vector<float> left, right;
        for (int b = 0; b < 16; ++b) {
            rig.engine->renderOffline(512, *rig.buffer);
            left.insert(left.end(), rig.buffer->floatChannelData()[0], rig.buffer->floatChannelData()[0] + 512);
            right.insert(right.end(), rig.buffer->floatChannelData()[1], rig.buffer->floatChannelData()[1] + 512);
        }
        sampler->stop(note, 0);
        rig.render(0.05);
        // The small addend keeps the logarithm finite on a silent right channel, which then reads
        // -240 dB.
        return std::make_tuple(20 * std::log10(BRSamplerGraphRig::rms(left)), 20 * std::log10(BRSamplerGraphRig::rms(right) + 1e-12),
                               BRSamplerGraphRig::frequency(left));
    };
    const auto [reference, referenceRight, referenceHz] = measure(60);
    EXPECT_NEAR(referenceHz, 440, 0.5);
    EXPECT_NEAR(referenceRight, reference, 0.01);

    sampler->setVolume(0.5);
    // Half of the -90 to 0 dB span.
    EXPECT_NEAR(std::get<0>(measure(60)) - reference, -45, 0.05);
    sampler->setAmplitude(-6);
    // The result is -6 dB and not -51, because the amplitude replaces the gain set by the volume
    // and does not add to it.
    EXPECT_NEAR(std::get<0>(measure(60)) - reference, -6, 0.05);
    // The getter still reports the last volume written, though the gain no longer follows it.
    EXPECT_EQ(sampler->volume(), 0.5);

    // Brings the gain back to 0 dB, so the later levels compare with the reference again.
    sampler->setAmplitude(0);
    sampler->setTuning(1.5);
    EXPECT_EQ(sampler->samplerUnit()->globalTuning(), 150.0f);
    EXPECT_DOUBLE_EQ(sampler->tuning(), 1.5);
    // 1.5 semitones above 440 Hz is about 479.8 Hz.
    EXPECT_NEAR(std::get<2>(measure(60)), 440 * std::exp2(1.5 / 12), 0.5);

    sampler->setTuning(0);
    sampler->setPan(-1);
    EXPECT_EQ(sampler->samplerUnit()->stereoPan(), -100.0f);
    const auto [left, right, hz] = measure(60);
    // Full left leaves the left channel at its centre level; a pan law that raised it by 3 dB
    // would fail. The right channel has to be practically silent.
    EXPECT_NEAR(left, reference, 0.05);
    EXPECT_LT(right, -200);

    sampler->setPan(0);
    sampler->setPitchbend(16383, 0);
    // 16383 lies 8191 steps above the centre of 8192, and the full bend is 2 semitones, so the
    // note rises to about 493.9 Hz.
    EXPECT_NEAR(std::get<2>(measure(60)), 440 * std::exp2(2 * 8191.0 / 8192 / 12), 0.5);
}

namespace {
// Records the bank a SoundFont load asks for, loading nothing.
class BankRecordingUnit : public AVAudioUnitSampler {
public:
    // Receives the values after the sampler has narrowed them to bytes, which is what the bank
    // test wants to see.
    void loadSoundBankInstrument(const URL& url, std::uint8_t program, std::uint8_t msb, std::uint8_t lsb) override {
        loads.push_back({url.lastPathComponent(), program, msb, lsb});
    }
    struct Load {
        std::string file;
        int program, msb, lsb;
        // Lets the test compare whole lists, so an extra or a missing load fails as well as a
        // wrong byte.
        friend bool operator==(const Load&, const Load&) = default;
    };
    std::vector<Load> loads;
};
}  // namespace

TEST_F(BRAppleSamplerTest, InstrumentFilesLoadByNameOrPathAndFailuresNameTheFile) {
    write("bundle/tone.wav", sine(440, 2000));
    // One zone covers all keys, with its root at 60. Its waveform number 1 is matched by the
    // "Sample:1" entry, which names the WAV by file name only, beside the preset.
    const nlohmann::json preset{
        {"Instrument", {{"Layers", {{{"Zones", {{{"min key", 0}, {"max key", 127}, {"root key", 60}, {"waveform", 1}}}}}}}}},
        {"file-references", {{"Sample:1", "tone.wav"}}}};
    std::ofstream(dir_ + "/bundle/tone.aupreset") << PropertyListSerialization::dataWithPropertyList(preset);
    // The length is given because the bytes include zeros: a plain C string would end after the
    // first two.
    std::ofstream(dir_ + "/bundle/piano.exs") << std::string("\x01\x01\x00\x00TBOS", 8);
    BRAppleSampler sampler;
    OSLogCapture capture;
    // The same preset loads both ways: by name with the extension apart, and below by its full
    // path.
    sampler.loadInstrument("tone", "aupreset");
    sampler.loadPath(dir_ + "/bundle/tone.aupreset");

    struct Case {
        const char* what;
        std::function<void()> load;
        std::string domain;
        std::int64_t code;
        std::string log;
    };
    // Missing names fail in the sampler's own lookup with code 256, while loadPath does no lookup
    // and passes on the unit's file error. "tone" exists in the bundle as a WAV and as a preset,
    // yet neither is taken for a SoundFont or found by a path without its extension.
    for (const Case& c : {
             Case{"EXS24 missing", [&] { sampler.loadEXS24("harp"); }, NSURLErrorDomain, 256, "File not found: harp"},
             Case{"EXS24 refused", [&] { sampler.loadEXS24("piano"); }, NSOSStatusErrorDomain, kAudioUnitErr_InvalidFile,
                  "Error loading instrument resource piano"},
             Case{"path missing", [&] { sampler.loadPath(dir_ + "/none.aupreset"); }, NSCocoaErrorDomain,
                  NSFileReadNoSuchFileError, "Error BRSampler.loadPath loading file at " + dir_ + "/none.aupreset"},
             Case{"path not extended", [&] { sampler.loadPath(dir_ + "/bundle/tone"); }, NSCocoaErrorDomain,
                  NSFileReadNoSuchFileError, "Error BRSampler.loadPath loading file at " + dir_ + "/bundle/tone"},
             Case{"SoundFont missing", [&] { sampler.loadMelodicSoundFont("gm", 0); }, NSURLErrorDomain, 256,
                  "Soundfont file not found: gm"},
             Case{"only a WAV of that name", [&] { sampler.loadSoundFont("tone", 0, 0); }, NSURLErrorDomain, 256,
                  "Soundfont file not found: tone"},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(c.load), std::make_pair(c.domain, c.code));
        EXPECT_TRUE(logged(capture, c.log));
    }
    sampler.detach();
}

TEST_F(BRAppleSamplerTest, SoundFontBanksAndProgramsBecomeBankSelectBytes) {
    // Only has to exist for the first part, since the recording unit never opens it. The header
    // with nothing after it later serves as the damaged bank.
    std::ofstream(dir_ + "/bundle/font.sf2") << std::string("RIFF\x04\x00\x00\x00sfbk", 12);
    BRAppleSampler sampler;
    auto unit = std::make_shared<BankRecordingUnit>();
    // Loads now go to the recording unit, while the node's own audio unit stays the platform
    // sampler.
    sampler.setSamplerUnit(unit);
    using Load = BankRecordingUnit::Load;
    struct Case {
        const char* what;
        std::function<void()> load;
        std::optional<Load> expected;  // none: refused before loading
    };
    // Banks 127 and 128 lie on either side of the melodic limit, and 200 is 128 + 72, hence LSB
    // 72. Program 255 is the largest accepted; 256 and the negative values must be refused, not
    // wrapped into a byte.
    for (const Case& c : {
             Case{"bank 0", [&] { sampler.loadSoundFont("font", 5, 0); }, Load{"font.sf2", 5, 121, 0}},
             Case{"bank 127", [&] { sampler.loadSoundFont("font", 5, 127); }, Load{"font.sf2", 5, 121, 127}},
             Case{"bank 128", [&] { sampler.loadSoundFont("font", 5, 128); }, Load{"font.sf2", 5, 120, 0}},
             Case{"bank 200", [&] { sampler.loadSoundFont("font", 255, 200); }, Load{"font.sf2", 255, 120, 72}},
             Case{"melodic", [&] { sampler.loadMelodicSoundFont("font", 3); }, Load{"font.sf2", 3, 121, 0}},
             Case{"percussive", [&] { sampler.loadPercussiveSoundFont("font", 0); }, Load{"font.sf2", 0, 120, 0}},
             Case{"own type", [&] { sampler.loadSoundFontType("font", 1, 7); }, Load{"font.sf2", 1, 7, 0}},
             Case{"program 256", [&] { sampler.loadSoundFont("font", 256, 0); }, std::nullopt},
             Case{"program -1", [&] { sampler.loadMelodicSoundFont("font", -1); }, std::nullopt},
             Case{"bank -1", [&] { sampler.loadSoundFont("font", 0, -1); }, std::nullopt},
             Case{"type 256", [&] { sampler.loadSoundFontType("font", 0, 256); }, std::nullopt},
         }) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so the lists below hold that case's load alone.
        unit->loads.clear();
        if (c.expected) {
            c.load();
            EXPECT_EQ(unit->loads, std::vector<Load>{*c.expected});
        } else {
            EXPECT_EQ(errorOf(c.load), std::make_pair(NSOSStatusErrorDomain, std::int64_t{kAudio_ParamError}));
            // The refusal has to come before the unit is asked for anything.
            EXPECT_TRUE(unit->loads.empty());
        }
    }

    // The system sampler refuses the damaged bank with a clear error, logged.
    sampler.setSamplerUnit(std::static_pointer_cast<AVAudioUnitSampler>(sampler.avAudioUnit()));
    OSLogCapture capture;
    // The platform sampler is back in place, taken from the node's audio unit, which the swap had
    // left alone. The program and bank fit here, so the error comes from reading the file.
    EXPECT_EQ(errorOf([&] { sampler.loadMelodicSoundFont("font", 0); }),
              std::make_pair(NSOSStatusErrorDomain, std::int64_t{kAudioUnitErr_InvalidFile}));
    EXPECT_TRUE(logged(capture, "Error loading SoundFont font"));
    sampler.detach();
}

TEST_F(BRAppleSamplerTest, SoundFontPresetsPlayFromTheirBanks) {
    // The pairs are bank and program: the second is program 5 in bank 3, the third program 0 in
    // percussion bank 128.
    std::ofstream(dir_ + "/bundle/sine.sf2", std::ios::binary) << sf2testing::soundFont({{0, 0}, {3, 5}, {128, 0}});
    BRSamplerGraphRig rig;
    auto sampler = std::make_shared<BRAppleSampler>();
    rig.start(sampler);
    struct Case {
        const char* what;
        std::function<void()> load;
        std::uint8_t note, channel;
        double hertz;
    };
    // Note 69 sounds at 440 Hz, and 81 and 57 lie an octave above and below it. The cases also use
    // different channels, so a loaded preset has to answer on more than channel 0.
    for (const Case& c : {Case{"melodic", [&] { sampler->loadMelodicSoundFont("sine", 0); }, 69, 0, 440},
                          Case{"bank 3", [&] { sampler->loadSoundFont("sine", 5, 3); }, 81, 7, 880},
                          Case{"bank 128", [&] { sampler->loadSoundFont("sine", 0, 128); }, 69, 9, 440},
                          Case{"percussive", [&] { sampler->loadPercussiveSoundFont("sine", 0); }, 57, 1, 220}}) {
        SCOPED_TRACE(c.what);
        c.load();
        sampler->play(c.note, 127, c.channel);
        const auto out = rig.render(0.2);
        sampler->stop(c.note, c.channel);
        // Lets the released note fade before the next case loads another preset into the same
        // unit.
        rig.render(0.05);
        // The first 1024 frames are left out, so that the onset of the note does not disturb the
        // frequency.
        EXPECT_NEAR(BRSamplerGraphRig::frequency({out.begin() + 1024, out.end()}), c.hertz, 0.5);
    }
    OSLogCapture capture;
    // Program 5 exists in bank 3 but not in bank 0. The file is found and the numbers fit their
    // bytes, so it is the unit that refuses, with another code than for a damaged file.
    EXPECT_EQ(errorOf([&] { sampler->loadSoundFont("sine", 5, 0); }),
              std::make_pair(NSOSStatusErrorDomain, std::int64_t{kAudioUnitErr_InvalidPropertyValue}));
    EXPECT_TRUE(logged(capture, "Error loading SoundFont sine"));
    sampler->detach();
}
