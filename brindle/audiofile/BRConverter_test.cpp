/*
 * Runs real conversions on small files in a test directory and checks the result by reading the
 * output back: samples, header fields, length, or the error text. Tests make a source with `write`
 * and `sine`, pass it through `convert` or `run`, which block until the handler has been called,
 * then compare with `samples`, `fileFormat` or `bytes`. Failures come from bad names, from faults
 * injected into the extended audio file calls, and from a child process that is killed while it
 * writes. That child runs the job registered at the top under the name "convert", so the job and
 * the kill test must agree on the name and on the order of the arguments.
 */
#include "brindle/audiofile/BRConverter.hpp"

#include <cmath>
#include <future>

#include "brindle/audiofile/testing/BRAudioFileTestSupport.hpp"
#include "brindle/audiofile/testing/BRKilledChild.hpp"
#include "platform/audiotoolbox/ExtAudioFile.hpp"
#include "platform/avfoundation/AVAssetReader.hpp"
#include <sndfile.h>

namespace {
// In a child: converts args[0] into args[1], at the rate args[2] when it is not empty.
const bool convertJob = BRKilledChild::registerJob("convert", [](const std::vector<std::string>& args) {
    BRConverter::Options options;
    // `std::stod` throws on an empty string, so an empty rate has to be skipped; the option then
    // stays unset. The argument itself must still be passed.
    if (!args[2].empty()) options.sampleRate = std::stod(args[2]);
    BRConverter converter(URL::fileURLWithPath(args[0]), URL::fileURLWithPath(args[1]), options);
    std::promise<void> done;
    converter.start([&](std::optional<NSError>) { done.set_value(); });
    // The handler refers to `done` on this stack, and a conversion may finish on another thread,
    // so the job must not return before the call has come. The error is dropped: the parent looks
    // only at the files.
    done.get_future().wait();
});

// Fixture for the whole converter. Its helpers use EXPECT rather than ASSERT, because they return
// values; a failed check inside one marks the test as failed but lets it run on.
class BRConverterTest : public BRAudioFileTestBase {
protected:
    void TearDown() override {
        // Faults are set through free functions, not on a converter, so they would outlast the
        // test that set them. They are cleared before the base class tears down.
        ExtAudioFileResetFaults();
        BRAudioFileTestBase::TearDown();
    }

    // Runs a conversion and waits for its one handler call; counts the calls.
    std::optional<NSError> convert(const URL& in, const URL& out, std::optional<BRConverter::Options> options = {}) {
        BRConverter converter(in, out, options);
        return run(converter);
    }
    std::optional<NSError> run(BRConverter& converter) {
        // The counter is shared with the handler, so a surplus call that arrives after this
        // function has returned still finds it alive. `done` is captured by reference, but only
        // the first call touches it.
        auto calls = std::make_shared<std::atomic<int>>(0);
        std::promise<std::optional<NSError>> done;
        auto result = done.get_future();
        converter.start([calls, &done](std::optional<NSError> e) {
            // A second `set_value` on the same promise would throw, so further calls are only
            // counted and show up in the check of the count below.
            if (calls->fetch_add(1) == 0) done.set_value(std::move(e));
        });
        EXPECT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        auto e = result.get();
        // Leaves a short window in which a wrong second call can arrive before the count is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(calls->load(), 1);
        return e;
    }
    // Gives an empty string for success, so tables of cases can use "" to mean that no error is
    // expected. For a failure it also checks that the error is the converter's own and not one
    // passed on from the platform.
    static std::string message(const std::optional<NSError>& e) {
        if (!e) return "";
        EXPECT_EQ(e->domain(), BRConverter::errorDomain);
        EXPECT_EQ(e->code(), 1);
        return e->localizedDescription();
    }

    // A stereo sine of `frames` at 0.5 peak, quantised to 16 bits so every PCM path can hold it exactly.
    static Channels sine(std::size_t frames, double rate = 44100, double hz = 441) {
        Channels c(2, std::vector<float>(frames));
        for (std::size_t i = 0; i < frames; ++i) {
            // Each value is a whole number of 1/32768 steps, which a float holds exactly. With the
            // defaults a period is 100 frames: frame 25 gives 0.5 * 1 * 32768 = 16384, stored as
            // 0.5. This is what lets tests compare samples with == after a 16-bit round trip.
            float v = static_cast<float>(std::round(0.5 * std::sin(2 * M_PI * hz * i / rate) * 32768) / 32768);
            c[0][i] = v;
            // The second channel is the first negated, so mixing both down to mono must cancel
            // out.
            c[1][i] = -v;
        }
        return c;
    }
    // Root mean square of the frames in [from, to). `to` is cut to the length, so the default
    // means up to the end; `from` must be below that end, since the difference is the divisor. A
    // whole number of periods of `sine` gives 0.5 / sqrt(2), about 0.354.
    static double rms(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
        to = std::min(to, x.size());
        double s = 0;
        for (std::size_t i = from; i < to; ++i) s += double{x[i]} * x[i];
        return std::sqrt(s / static_cast<double>(to - from));
    }
    // Reads the format of the data as stored in the file, not the format it is decoded to, so
    // depth and byte order on disk can be checked.
    static AudioStreamBasicDescription fileFormat(const URL& url) {
        ExtAudioFileRef f = nullptr;
        EXPECT_EQ(ExtAudioFileOpenURL(url, &f), noErr);
        AudioStreamBasicDescription d;
        UInt32 size = sizeof d;
        ExtAudioFileGetProperty(f, kExtAudioFileProperty_FileDataFormat, &size, &d);
        ExtAudioFileDispose(f);
        return d;
    }
};
}  // namespace

TEST_F(BRConverterTest, BitRateNeverGoesBelow64000) {
    BRConverter::Options o;
    EXPECT_EQ(o.bitRate, 128000u);
    // However it is stored: built, initialised in place, copied.
    EXPECT_EQ(BRConverter::BitRate(32000), 64000u);
    // Aggregate initialisation does not go through `operator=`; the limit holds here because the
    // number is converted by the `BitRate` constructor.
    EXPECT_EQ((BRConverter::Options{.bitRate = 32000}.bitRate), 64000u);
    BRConverter::BitRate braced{1};
    EXPECT_EQ(braced, 64000u);
    o.bitRate = BRConverter::BitRate(0);
    EXPECT_EQ(o.bitRate, 64000u);
    for (auto [set, got] : {std::pair{32000u, 64000u}, {64000u, 64000u}, {200000u, 200000u}}) {
        o.bitRate = set;
        EXPECT_EQ(o.bitRate, got);
    }
    o.bitRate = 70000;
    // 70000 - 10000 = 60000, which is below the minimum and is raised to 64000.
    o.bitRate -= 10000;
    EXPECT_EQ(o.bitRate, 64000u);
    EXPECT_EQ(BRConverter::inputFormats().size(), 15u);
    EXPECT_EQ(BRConverter::outputFormats(), (std::vector<std::string>{"wav", "aif", "caf", "m4a"}));
}

TEST_F(BRConverterTest, RefusalsBeforeAnyWorkGiveTheirMessages) {
    auto wav = write("a.wav", sine(100), 44100, 16, false);
    BRConverter nilIn(wav, at("b.caf"));
    // The constructor takes plain URLs, so a missing one can only be produced through the setter.
    nilIn.setInputURL(std::nullopt);
    EXPECT_EQ(message(run(nilIn)), "Input file can't be nil.");
    BRConverter nilOut(wav, at("b.caf"));
    nilOut.setOutputURL(std::nullopt);
    EXPECT_EQ(message(run(nilOut)), "Output file can't be nil.");

    const std::pair<std::string, std::string> cases[] = {
        {"in.mpg", "The input file format isn't able to be processed."},  // compressed, but not an input format
        {"in.xyz", "The input file format isn't able to be processed."},
    };
    // Neither input exists on disk. Getting the format message rather than "Unable to open the
    // input file." shows that the extension is judged before the file is opened.
    for (const auto& [name, text] : cases) EXPECT_EQ(message(convert(at(name), at("o.wav"))), text) << name;

    BRConverter::Options upper;
    upper.format = "WAV";  // used as given
    // The same unknown word gives two messages, because the output URL's extension picks the path:
    // .m4a leads to the asset path, .caf to the PCM path, and each refuses in its own words.
    EXPECT_EQ(message(convert(wav, at("o.m4a"), upper)), "The output file format isn't able to be produced by this class.");
    EXPECT_EQ(message(convert(wav, at("o.caf"), upper)), "Output file must be caf, wav or aif.");
    EXPECT_EQ(message(convert(wav, at("o.mp3"))), "The output file format isn't able to be produced by this class.");
    // Only the spelling "aif" is accepted as a format word, so the extension "aiff" is refused.
    EXPECT_EQ(message(convert(wav, at("o.aiff"))), "Output file must be caf, wav or aif.");
    // Same word and no option that changes anything: refused. The same pair of containers does
    // convert when the depth or rate differs, as later tests show.
    EXPECT_EQ(message(convert(wav, at("same.wav"))), "No conversion is needed, formats are the same.");
    EXPECT_EQ(message(convert(at("missing.wav"), at("o.caf"))), "Unable to open the input file.");
}

TEST_F(BRConverterTest, PCMConversionsKeepEverySample) {
    const auto source = sine(50000);
    // Each container in turn, from the last one's output, at 16 bits: samples must come back exact.
    URL from = write("s.wav", source, 44100, 16, false);
    URL song = at("Song.WAV");  // the extension is lower-cased for the input test
    std::filesystem::copy_file(from.path(), song.path());
    from = song;
    // Starting from WAVE, this order goes through all six ordered pairs of the three containers.
    // Neighbours must differ, or the step would be refused as needing no conversion. "noext" has
    // no extension to take a word from, so its format is set in the options.
    for (const char* name : {"a.aif", "b.caf", "c.wav", "d.caf", "e.aif", "noext"}) {
        URL to = at(name);
        BRConverter::Options o;
        if (std::string(name) == "noext") o.format = "wav";
        ASSERT_FALSE(convert(from, to, o)) << name;
        EXPECT_EQ(samples(*BRAudioFile::forReading(to)), source) << name;
        from = to;
    }
    // Header values: AIFF is big-endian, WAVE at 8 bits unsigned, CAF signed little-endian (8-bit
    // samples have no byte order on disk).
    EXPECT_EQ(fileFormat(at("a.aif")).mFormatFlags, 14u);
    // The flags are a sum of bits: signed integer 4 and packed 8 make 12, and big-endian adds 2 to
    // make the 14 of the AIFF file. Packed alone, 8, means unsigned samples, as expected for 8-bit
    // WAVE below.
    EXPECT_EQ(fileFormat(at("b.caf")).mFormatFlags, 12u);
    BRConverter::Options eight;
    eight.bitDepth = 8;
    const std::pair<const char*, std::uint32_t> depths[] = {{"8.wav", 8u}, {"8.aif", 12u}, {"8.caf", 12u}};
    for (auto [name, flags] : depths) {
        // The source is itself an AIFF, so "8.aif" keeps the container and converts only because
        // the depth goes from 16 to 8.
        ASSERT_FALSE(convert(at("a.aif"), at(name), eight));
        auto d = fileFormat(at(name));
        EXPECT_EQ(d.mBitsPerChannel, 8u);
        EXPECT_EQ(d.mFormatFlags, flags) << name;
        // One 8-bit step is 1/128 of full scale, the largest error allowed for dropping the lower
        // bits.
        EXPECT_NEAR(samples(*BRAudioFile::forReading(at(name)))[0][1000], source[0][1000], 1.0 / 128);
    }
}

TEST_F(BRConverterTest, PCMConversionChangesRateAndChannels) {
    auto wav = write("s.wav", sine(44100), 44100, 16, false);
    BRConverter::Options o;
    o.sampleRate = 22050;
    o.channels = 1;
    o.bitDepth = 24;
    ASSERT_FALSE(convert(wav, at("half.wav"), o));
    auto out = BRAudioFile::forReading(at("half.wav"));
    EXPECT_EQ(out->sampleRate(), 22050);
    EXPECT_EQ(out->channelCount(), 1u);
    EXPECT_EQ(fileFormat(at("half.wav")).mBitsPerChannel, 24u);
    // One second at 44100 Hz becomes one second at 22050 Hz; two frames are allowed for rounding
    // at the ends of the resampled signal.
    EXPECT_NEAR(static_cast<double>(out->length()), 22050, 2);
    // The two channels are opposite: their average is silence.
    EXPECT_LT(rms(samples(*out)[0]), 1e-4);

    o.channels.reset();
    ASSERT_FALSE(convert(wav, at("stereo.wav"), o));  // same word, other rate: converts
    auto stereo = BRAudioFile::forReading(at("stereo.wav"));
    // At 22050 Hz a period of the 441 Hz tone is 50 frames, so the 19000 frames measured hold 380
    // whole periods, clear of the start and end.
    EXPECT_NEAR(rms(samples(*stereo)[0], 1000, 20000), 0.5 / std::sqrt(2), 1e-3);
}

TEST_F(BRConverterTest, AACRoundTripKeepsLevelAndLength) {
    const auto source = sine(44100);
    auto wav = write("s.wav", source, 44100, 16, false);
    OSLogCapture capture;
    ASSERT_FALSE(convert(wav, at("s.m4a")));
    // The log line shows that the asset path did the work.
    EXPECT_TRUE(logged(capture, "Converting Asset to m4a"));
    auto track = AVAsset::assetWithURL(at("s.m4a"))->tracks();
    ASSERT_EQ(track.size(), 1u);
    EXPECT_EQ(track[0]->streamDescription().mFormatID, kAudioFormatMPEG4AAC);
    EXPECT_EQ(track[0]->streamDescription().mChannelsPerFrame, 2u);

    // Back through each PCM container; m4a to m4a goes the export path.
    ASSERT_FALSE(convert(at("s.m4a"), at("back.wav")));
    // Two compressed files of the same kind are converted, not refused as WAVE to WAVE is.
    ASSERT_FALSE(convert(at("s.m4a"), at("again.m4a")));
    ASSERT_FALSE(convert(at("again.m4a"), at("back2.aif")));
    for (const char* name : {"back.wav", "back2.aif"}) {
        auto back = BRAudioFile::forReading(at(name));
        EXPECT_EQ(fileFormat(at(name)).mBitsPerChannel, 16u);  // no depth in the source: 16 bits
        // An AAC packet holds 1024 frames, so the length may be off by a little more than one
        // packet after coding.
        EXPECT_NEAR(static_cast<double>(back->length()), 44100, 1100) << name;
        auto got = samples(*back);
        // AAC is lossy, so levels are compared instead of samples, over 360 whole periods away
        // from the edges. "back2.aif" has been through the export as well.
        EXPECT_NEAR(rms(got[0], 4000, 40000), rms(source[0], 4000, 40000), 0.02) << name;
        EXPECT_NEAR(rms(got[1], 4000, 40000), rms(source[1], 4000, 40000), 0.02) << name;
    }
}

TEST_F(BRConverterTest, AssetPathAtHighRatesAndIntoPCMUnderACompressedName) {
    auto wav = write("hi.wav", sine(9600, 96000), 96000, 24, false);
    ASSERT_FALSE(convert(wav, at("hi.m4a")));
    // No rate was asked for, yet the 96000 Hz source comes out at 48000 Hz in the AAC file.
    EXPECT_EQ(AVAsset::assetWithURL(at("hi.m4a"))->tracks()[0]->streamDescription().mSampleRate, 48000);

    BRConverter::Options asWave;
    // The extension .m4a still selects the asset path, while the format word decides what is
    // written: a WAVE with little-endian PCM, which keeps the 16-bit samples exactly.
    asWave.format = "wav";
    auto source = sine(3000);
    auto in = write("in.aif", source, 44100, 16, false);
    ASSERT_FALSE(convert(in, at("wave.m4a"), asWave));
    auto d = fileFormat(at("wave.m4a"));
    EXPECT_EQ(d.mFormatID, kAudioFormatLinearPCM);
    EXPECT_EQ(d.mFormatFlags & kAudioFormatFlagIsBigEndian, 0u);
    EXPECT_EQ(samples(*BRAudioFile::forReading(at("wave.m4a"))), source);
}

TEST_F(BRConverterTest, EraseFileIsHonouredOnEveryPath) {
    auto wav = write("s.wav", sine(2000), 44100, 16, false);
    ASSERT_FALSE(convert(wav, at("c.m4a")));
    const std::string exists = "The output file exists already. You need to choose a unique URL or delete the file.";
    BRConverter::Options keep;
    keep.eraseFile = false;
    // One output for each path: WAVE to M4A, WAVE to CAF, and M4A to M4A.
    for (const char* out : {"x.m4a", "x.caf", "y.m4a"}) {
        URL target = at(out);
        // The contents of the old file do not matter here, only that one exists; even "x.caf" is a
        // copy of the M4A. Its size then shows whether the refused conversion touched it.
        std::filesystem::copy_file(at("c.m4a").path(), target.path(), std::filesystem::copy_options::overwrite_existing);
        const URL& in = std::string(out) == "y.m4a" ? at("c.m4a") : wav;  // y: compressed to compressed
        EXPECT_EQ(message(convert(in, target, keep)), exists) << out;
        EXPECT_EQ(std::filesystem::file_size(target.path()), std::filesystem::file_size(at("c.m4a").path()));
        OSLogCapture capture;
        EXPECT_FALSE(convert(in, target)) << out;  // erasing is the default
        // The warning is expected only from the two conversions to M4A; nothing is asserted about
        // the log on the PCM path.
        if (std::string(out) != "x.caf") {
            EXPECT_TRUE(logged(capture, "Warning: removing existing file at " + target.path()));
        }
    }
}

TEST_F(BRConverterTest, CompressedSourcesAlwaysConvert) {
    // A CAF holding compressed data reports no depth: converting it to CAF is real work.
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_CAF | SF_FORMAT_ALAC_16;
    SNDFILE* f = sf_open(at("alac.caf").path().c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(f);
    auto src = sine(4410);
    std::vector<float> interleaved;
    for (std::size_t i = 0; i < 4410; ++i) interleaved.insert(interleaved.end(), {src[0][i], src[1][i]});
    // The count is in frames, not values: 4410 frames of two channels are the 8820 floats
    // interleaved above.
    sf_writef_float(f, interleaved.data(), 4410);
    sf_close(f);
    // The test rests on this: with a depth of 0 in the source, CAF to CAF must not be taken for
    // two equal formats.
    ASSERT_EQ(fileFormat(at("alac.caf")).mBitsPerChannel, 0u);
    ASSERT_FALSE(convert(at("alac.caf"), at("pcm.caf")));
    EXPECT_EQ(fileFormat(at("pcm.caf")).mBitsPerChannel, 16u);
    // ALAC is lossless and the source was quantised to 16 bits, so the decoded samples must match
    // exactly.
    EXPECT_EQ(samples(*BRAudioFile::forReading(at("pcm.caf"))), src);
}

TEST_F(BRConverterTest, PCMFailuresCallTheHandlerOnceAndLeaveTheOldOutputAsItWas) {
    auto wav = write("s.wav", sine(40000), 44100, 16, false);
    // Differs from the new audio in both length and rate, so a replaced or partly written file
    // could not pass for the old one.
    const URL old = write("o.caf", sine(300), 22050, 16, false);
    const std::string oldBytes = bytes(old);
    // The third case makes both disposals fail and expects the output's message, so that one takes
    // precedence; the last case fails only the input's.
    const std::pair<ExtAudioFileFaults, std::string> cases[] = {
        {{.readsBeforeFailure = 2}, "Unable to read input file."},
        {{.writesBeforeFailure = 1}, "Unable to write output file."},
        {{.failDisposeOfWrittenFiles = true, .failDisposeOfReadFiles = true}, "Unable to dispose the output file object."},
        {{.failDisposeOfReadFiles = true}, "Unable to dispose the input file object."},
    };
    for (const auto& [faults, text] : cases) {
        // Set only after the source files are written, and reset before anything is read back, so
        // that the faults strike the conversion alone.
        ExtAudioFileSetFaults(faults);
        EXPECT_EQ(message(convert(wav, old)), text);
        ExtAudioFileResetFaults();
        EXPECT_TRUE(bytes(old) == oldBytes) << text;
        // The hidden file the output is first written to must be gone after a failure too.
        EXPECT_EQ(hiddenFiles(), std::vector<std::string>{}) << text;
    }
    // Once nothing fails the new file takes the old one's place whole.
    ASSERT_FALSE(convert(wav, old));
    EXPECT_EQ(samples(*BRAudioFile::forReading(old)), sine(40000));
    EXPECT_EQ(hiddenFiles(), std::vector<std::string>{});
}

TEST_F(BRConverterTest, AConversionKilledMidWayLeavesTheOldFileAsItWas) {
    // Thirty seconds, 1323000 frames, against 4410 in the old files: the child has plenty left to
    // write when it is killed, and the length tells old from new.
    const auto frames = 44100 * 30;
    auto wav = write("long.wav", sine(frames), 44100, 16, false);
    ASSERT_FALSE(convert(wav, at("long.m4a")));
    auto shortWav = write("short.wav", sine(4410), 44100, 16, false);
    ASSERT_FALSE(convert(shortWav, at("old.m4a")));
    ASSERT_FALSE(convert(shortWav, at("old.caf")));
    ASSERT_FALSE(convert(shortWav, at("old2.m4a")));
    struct Case {
        const char* input;
        const char* output;
        const char* rate;
    };
    const Case cases[] = {
        {"long.wav", "old.caf", "48000"},  // PCM path
        {"long.wav", "old.m4a", ""},       // asset path: an M4A without its index would not play
        {"long.m4a", "old2.m4a", ""},      // compressed path
    };
    for (const auto& c : cases) {
        const URL out = at(c.output);
        const std::string before = bytes(out);
        // The arguments go in the order the job reads them: input, output, rate. The ASSERT
        // matters, as the checks below prove nothing unless the child really was killed during the
        // write.
        ASSERT_TRUE(BRKilledChild::killWhileWriting("convert", {at(c.input).path(), out.path(), c.rate}, dir_)) << c.output;
        EXPECT_TRUE(bytes(out) == before) << c.output;
        EXPECT_EQ(BRAudioFile::forReading(out)->length(), 4410) << c.output;
    }
}

TEST_F(BRConverterTest, RateChangesBelow1kHzOrToHugeLengthsAreRefusedBeforeAnyWork) {
    // Under 300 bytes at 1 Hz: at 44100 Hz it once became millions of frames in memory.
    auto slow = write("slow.wav", sine(100, 1, 0.1), 1, 16, false);
    // Exactly at the lowest rate, which is still allowed. The 1100 frames also matter for the 1e9
    // Hz case: 1100 * 1000000 = 1.1e9 exceeds 1073741824, whereas 1000 frames would stay below it.
    auto floor = write("floor.wav", sine(1100, 1000, 10), 1000, 16, false);
    auto normal = write("normal.wav", sine(4410), 44100, 16, false);
    const std::string low = "A sample rate of 1 Hz cannot be converted: the lowest is 1000 Hz.";
    struct Case {
        URL input;
        const char* output;
        std::optional<double> rate;
        std::string error;
    };
    const Case cases[] = {
        {slow, "a.caf", 44100, low},
        {slow, "b.m4a", 44100, low},  // asset path, PCM inside
        {normal, "c.caf", 1, low},    // converting down to 1 Hz is as slow as it is useless
        {normal, "d.caf", 999.5, "A sample rate of 999.5 Hz cannot be converted: the lowest is 1000 Hz."},
        {floor, "e.caf", 1e9, "The converted audio would have 1073741824 frames or more."},
        {slow, "f.aif", std::nullopt, ""},  // no rate change: nothing to refuse
        {floor, "g.caf", 44100, ""},
    };
    for (const auto& c : cases) {
        BRConverter::Options o;
        o.sampleRate = c.rate;
        if (std::string(c.output) == "b.m4a") o.format = "wav";
        EXPECT_EQ(message(convert(c.input, at(c.output), o)), c.error) << c.output;
        // An output must exist exactly when no error is expected, so a refusal may not leave even
        // an empty file.
        EXPECT_EQ(std::filesystem::exists(at(c.output).path()), c.error.empty()) << c.output;
    }
    // 1100 frames * 44100 / 1000 = 48510, with no frame lost or added at the ends.
    EXPECT_EQ(BRAudioFile::forReading(at("g.caf"))->length(), 48510);
}
