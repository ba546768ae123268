/*
 * Exercises BRAudioFile on real files in a test folder: names and formats, cached samples and peak
 * level, base directories, temporary-file cleanup, and the sampler and player nodes made from a
 * file. Most tests write a tiny file, open it and compare what the object reports. Process-wide
 * state such as environment variables, the main bundle path, the temporary directory and the
 * shared engine is touched, so tests restore or detach what they changed. Log capture stands in
 * where a failure is reported without being thrown.
 */
#include "brindle/audiofile/BRAudioFile.hpp"

#include <fstream>

#include "brindle/audiofile/testing/BRAudioFileTestSupport.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "brindle/playback/BRPlayer.hpp"
#include "brindle/samplers/BRAppleSampler.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/NSBundle.hpp"

namespace {
class BRAudioFileTest : public BRAudioFileTestBase {};
}  // namespace

TEST_F(BRAudioFileTest, NamesPartsAndMimeTypes) {
    std::filesystem::create_directories(dir_ + "/Loops");
    auto f = BRAudioFile::forReading(write("Loops/beat.final.caf", {{0.1f, 0.2f}}, 48000));
    // Only the last extension is split off, so the inner dot stays in the name.
    EXPECT_EQ(f->fileName(), "beat.final");
    EXPECT_EQ(f->fileNamePlusExtension(), "beat.final.caf");
    EXPECT_EQ(f->fileExt(), "caf");
    EXPECT_EQ(f->directoryPath(), URL::fileURLWithPath(dir_ + "/Loops"));
    EXPECT_EQ(f->mimeType(), "audio/x-caf");
    EXPECT_EQ(f->samplesCount(), 2);
    // Duration is frames divided by rate: 2 / 48000 seconds.
    EXPECT_DOUBLE_EQ(f->duration(), 2.0 / 48000);
    EXPECT_EQ(f->channelCount(), 1u);
    EXPECT_EQ(f->commonFormatString(), "PCMFormatFloat32");
    EXPECT_NE(f->description().find("\n<AVAudioFormat"), std::string::npos);
    EXPECT_EQ(BRAudioFile::forReading(write("Piano.WAV", {{0}}))->mimeType(), "audio/wav");

    // The lookup ignores case, as AIFF shows, and several extensions share one type. An unlisted
    // or empty extension gives no type rather than a default.
    const std::pair<const char*, std::optional<std::string>> mimes[] = {
        {"wav", "audio/wav"},     {"caf", "audio/x-caf"}, {"aif", "audio/aiff"},  {"AIFF", "audio/aiff"},
        {"aifc", "audio/aiff"},   {"m4r", "audio/x-m4r"}, {"m4a", "audio/x-m4a"}, {"mp4", "audio/mp4"},
        {"m2a", "audio/mpeg"},    {"mp2", "audio/mpeg"},  {"aac", "audio/aac"},   {"mp3", "audio/mpeg3"},
        {"flac", std::nullopt},   {"", std::nullopt},
    };
    for (const auto& [ext, mime] : mimes) EXPECT_EQ(BRAudioFile::mimeTypeForExtension(ext), mime) << ext;

    // The value 9 matches none of the named formats and checks the fallback text.
    const std::pair<AVAudioCommonFormat, const char*> names[] = {
        {AVAudioCommonFormat::otherFormat, "OtherFormat"},      {AVAudioCommonFormat::pcmFormatFloat32, "PCMFormatFloat32"},
        {AVAudioCommonFormat::pcmFormatFloat64, "PCMFormatFloat64"}, {AVAudioCommonFormat::pcmFormatInt16, "PCMFormatInt16"},
        {AVAudioCommonFormat::pcmFormatInt32, "PCMFormatInt32"},  {static_cast<AVAudioCommonFormat>(9), "Unknown Type"},
    };
    for (const auto& [format, name] : names) EXPECT_EQ(BRAudioFile::commonFormatName(format), name);
}

TEST_F(BRAudioFileTest, CachedContentsAndPeakLevel) {
    auto half = BRAudioFile::forReading(write("half.caf", {{0.25f, 0.5f, -0.1f}, {0, 0.3f, 0.2f}}));
    // The peak is taken over both channels: 0.5 in the first one gives 20 * log10(0.5), about
    // -6.0206 dB.
    EXPECT_NEAR(half->maxLevel(), -6.0206, 1e-3);
    EXPECT_EQ(samples(*half), (Channels{{0.25f, 0.5f, -0.1f}, {0, 0.3f, 0.2f}}));
    // Compares the pointers, not the samples, to show that the second call returns the same
    // buffer.
    EXPECT_EQ(half->pcmBuffer(), half->pcmBuffer());  // kept, not read again
    // A level set by hand replaces the measured one and is returned as it is, without measuring
    // again.
    half->setMaxLevel(-1);
    EXPECT_EQ(half->maxLevel(), -1);

    // The peak uses the magnitude, so a lone negative sample gives the same level as a positive
    // one.
    EXPECT_NEAR(BRAudioFile::forReading(write("neg.caf", {{0, -0.5f, 0}}))->maxLevel(), -6.0206, 1e-3);
    EXPECT_EQ(BRAudioFile::forReading(write("zero.caf", {{0, 0, 0}}))->maxLevel(), BRAudioFile::silenceMarker);
    // A file without samples gets the same marker as a silent one. Telling the two apart takes the
    // sample count, which is what normalized checks first.
    auto empty = BRAudioFile::forReading(write("empty.caf", {{}, {}}));
    EXPECT_EQ(empty->maxLevel(), BRAudioFile::silenceMarker);
    // The channel count survives even when there are no samples: two empty channels, not none.
    EXPECT_EQ(samples(*empty), (Channels{{}, {}}));
    EXPECT_EQ(empty->duration(), 0);

    // Read as 16-bit integers, the same file offers no float data, which callers must be ready
    // for.
    auto ints = BRAudioFile::forReading(at("half.caf"), AVAudioCommonFormat::pcmFormatInt16, false);
    EXPECT_FALSE(ints->floatChannelData().has_value());
    // Interleaved float samples must give the same peak as the separate channels above.
    EXPECT_NEAR(BRAudioFile::forReading(at("half.caf"), AVAudioCommonFormat::pcmFormatFloat32, true)->maxLevel(),
                -6.0206, 1e-3);
}

TEST_F(BRAudioFileTest, AFailedReadIsReportedAndNotKept) {
    OSLogCapture capture;
    // A file opened for writing cannot be read, which is a simple way to make loading the buffer
    // fail.
    auto writing = BRAudioFile::forWriting(at("w.caf"), pcm(44100, 1));
    EXPECT_THROW(writing->pcmBuffer(), NSError);
    EXPECT_TRUE(logged(capture, "Cannot readIntBuffer "));
    // With the log cleared, a second message can come only from a second attempt at reading.
    capture.clear();
    EXPECT_THROW(writing->maxLevel(), NSError);  // tried again, not taken from a cache
    EXPECT_TRUE(logged(capture, "Cannot readIntBuffer "));
}

TEST_F(BRAudioFileTest, BaseDirectoriesResolveAndRefuse) {
    using BD = BRAudioFile::BaseDirectory;
    // Creating resolves a path from the base directory and the name; the flag says whether the
    // path is wanted for writing, as the resources cases below show.
    EXPECT_EQ(BD(BD::temp).create("take1.caf", true), NSTemporaryDirectory() + "take1.caf");

    setenv("XDG_DOCUMENTS_DIR", (dir_ + "/docs").c_str(), 1);
    EXPECT_EQ(BD(BD::documents).create("a.wav", true), dir_ + "/docs/a.wav");
    unsetenv("XDG_DOCUMENTS_DIR");

    // Resources are read from the main bundle, so a file has to exist there before the lookup can
    // succeed.
    std::ofstream(dir_ + "/bundled.wav") << "x";
    NSBundle::setMainBundlePath(dir_);
    EXPECT_EQ(BD(BD::resources).create("bundled.wav", false), dir_ + "/bundled.wav");
    // Resources refuse writing even for a file that exists, and the next line shows that reading
    // requires the file to exist.
    EXPECT_EQ(errorOf([&] { BD(BD::resources).create("bundled.wav", true); }).second, -3000);
    EXPECT_EQ(errorOf([&] { BD(BD::resources).create("absent.wav", false); }).second, -3000);
    NSBundle::setMainBundlePath("");

    OSLogCapture capture;
    EXPECT_EQ(errorOf([&] { BD(BD::custom).create("a.wav", true); }),
              std::make_pair(NSURLErrorDomain, std::int64_t{-3000}));
    EXPECT_TRUE(logged(capture, "BRAudioFile: custom directory not implemented"));

    // Names that hold a separator or climb to a parent are refused for reading and writing alike.
    // That includes a/b.caf, which would stay below the base directory.
    for (const char* name : {"../x.caf", "a/b.caf", "/etc/passwd", "..", "x/../../y.wav"}) {
        EXPECT_EQ(errorOf([&] { BD(BD::temp).create(name, false); }).second, -3000) << name;
        EXPECT_EQ(errorOf([&] { BD(BD::documents).create(name, true); }).second, -3000) << name;
    }
}

TEST_F(BRAudioFileTest, CleaningTheTemporaryDirectoryDeletesAudioFilesOnly) {
    BRAudioFile::cleanTempDirectory();  // start from a known state
    const std::string tmp = NSTemporaryDirectory();
    // The first two are of kinds the cleanup deletes, one of them in upper case. The aiff, mp3 and
    // txt files must survive, so not all audio extensions count.
    for (const char* name : {"Take.WAV", "x.m4a", "x.aiff", "x.mp3", "notes.txt"}) std::ofstream(tmp + name) << "x";
    // A directory with an audio extension checks that the cleanup looks at the file type as well
    // as the name.
    std::filesystem::create_directories(tmp + "folder.caf");

    OSLogCapture capture;
    BRAudioFile::cleanTempDirectory();
    EXPECT_FALSE(std::filesystem::exists(tmp + "Take.WAV"));
    EXPECT_FALSE(std::filesystem::exists(tmp + "x.m4a"));
    for (const char* kept : {"x.aiff", "x.mp3", "notes.txt", "folder.caf"}) {
        EXPECT_TRUE(std::filesystem::exists(tmp + kept)) << kept;
        // The survivors are removed here because the temporary directory is shared with other
        // tests.
        std::filesystem::remove_all(tmp + kept);
    }
    EXPECT_TRUE(logged(capture, "\"Take.WAV\" deleted."));
    auto records = capture.records();
    ASSERT_FALSE(records.empty());
    // The summary comes last and counts just Take.WAV and x.m4a.
    EXPECT_NE(records.back().message.find(":2 files deleted ("), std::string::npos) << records.back().message;
    EXPECT_EQ(records.back().category, "fileHandling");
}

TEST_F(BRAudioFileTest, SamplerAndPlayerAccessorsMakeANewAttachedNodeHoldingTheFileEachTime) {
    auto file = BRAudioFile::forReading(write("tone.wav", {{0.5f, 0.5f}, {0.5f, 0.5f}}));
    auto a = file->sampler();
    auto b = file->sampler();
    ASSERT_TRUE(a && b);
    // Each call builds a new sampler instead of handing out a shared one, so each has to be
    // detached by its user.
    EXPECT_NE(a, b);
    for (const auto& s : {a, b}) {
        EXPECT_EQ(s->samplerUnit()->engine(), BRManager::engine());
        EXPECT_EQ(s->audioFiles(), std::vector<std::shared_ptr<BRAudioFile>>{file});
        // The engine is shared by the process; nodes left attached would remain in it for later
        // tests.
        s->detach();
    }

    auto gone = BRAudioFile::forReading(write("gone.wav", {{0.5f}}));
    // The file is deleted after it was opened, so the object is valid but loading its path into a
    // sampler fails.
    std::filesystem::remove(gone->url().path());
    OSLogCapture capture;
    auto sampler = gone->sampler();
    // The failure is logged as an error and not thrown: the caller still gets a sampler that holds
    // the file.
    ASSERT_TRUE(sampler);
    EXPECT_EQ(sampler->audioFiles()[0], gone);
    auto records = capture.records();
    auto it = std::find_if(records.begin(), records.end(),
                           [](const OSLogRecord& r) { return r.message.find("Cannot create sampler: ") != std::string::npos; });
    ASSERT_NE(it, records.end());
    EXPECT_EQ(it->category, "fileHandling");
    EXPECT_EQ(it->type, OSLogType::error);
    sampler->detach();

    // The player plays its own reading of the file; only another format puts a mixer in line.
    capture.clear();
    auto player = file->player();
    // Compares the object addresses as base-class pointers; the next line shows that both readings
    // refer to the same URL.
    EXPECT_NE(player->audioFile().get(), static_cast<AVAudioFile*>(file.get()));
    EXPECT_EQ(player->audioFile()->url(), file->url());
    EXPECT_FALSE(player->mixerNode());
    EXPECT_EQ(player->avAudioNode(), player->faderNode()->avAudioUnit());  // the fader's unit is its own node
    EXPECT_EQ(player->playerNode()->engine(), BRManager::engine());
    EXPECT_TRUE(capture.messages().empty());
    player->detach();

    // This file is at 48000 Hz, and the mixer expected below shows that the player treats its
    // format as different from the settings.
    auto wide = BRAudioFile::forReading(write("wide.wav", {{0.5f}, {0.5f}}, 48000));
    capture.clear();  // the detached player's fader said goodbye
    auto converted = wide->player();
    ASSERT_TRUE(converted->mixerNode());
    EXPECT_EQ(converted->avAudioNode(), converted->faderNode()->avAudioUnit());
    EXPECT_EQ(converted->mixerNode()->engine(), BRManager::engine());
    // Follows the connection backwards: input 0 of the mixer must be fed by the player node, which
    // proves that the mixer is in the signal path and not merely attached.
    auto into = BRManager::engine()->inputConnectionPoint(converted->mixerNode(), 0);
    ASSERT_TRUE(into);
    EXPECT_EQ(into->node(), converted->playerNode());
    EXPECT_EQ(positions(capture, {"⚠️ Warning: This file is a different format than BRSettings. A mixer is being "
                                  "placed in line.",
                                  "processingFormat:"}),
              (std::vector<int>{0, 1}));
    converted->detach();
}
