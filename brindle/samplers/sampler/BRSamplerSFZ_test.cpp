/*
 * Checks the SFZ reader at two depths: the parser alone, from text to regions, and whole
 * instruments written to disk, loaded into a sampler and judged by the pitch and level of what the
 * graph renders. The sound tests write their files, load an instrument, start the graph, then play
 * and measure notes. A note left sounding would be heard in the next measurement, so the loops
 * silence it and render a little more. Refused loads are judged by the logged reason and by the
 * earlier instrument still sounding.
 */
#include "brindle/samplers/sampler/BRSamplerSFZ.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "brindle/samplers/sampler/BRSampler.hpp"
#include "brindle/samplers/testing/BRSamplerGraphRig.hpp"
#include "brindle/testing/BRSampleTestFiles.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"

namespace fs = std::filesystem;

namespace {

// For text that must be accepted. A refusal is recorded with the reader's reason but the regions
// are still returned, so a caller checks their number before indexing.
std::vector<BRSFZRegion> parse(const std::string& text) {
    std::vector<BRSFZRegion> regions;
    std::string error;
    EXPECT_TRUE(BRParseSFZ(text, regions, error)) << error;
    return regions;
}

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// step uses the file.
void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A small instrument, made fresh in its own folder:
// - keys 48…59, root 57 (220 Hz): "soft.wav" (level 0.8) for velocities 0…63, "loud.wav"
//   (level 0.25) for 64…127;
// - keys 60…72, root 69: "a.wav" names a 300 Hz sine, but its WavPack twin "a.wv" holds 440 Hz.
struct Instrument {
    fs::path folder;
    Instrument() {
        folder = fs::path(NSTemporaryDirectory()) / ("sfz-" + std::to_string(counter()++));
        fs::create_directories(folder);
        EXPECT_TRUE(BRWriteWavTestFile((folder / "soft.wav").string(), BRTestSine(220, 0.8f, 2), 1, 44100));
        EXPECT_TRUE(BRWriteWavTestFile((folder / "loud.wav").string(), BRTestSine(220, 0.25f, 2), 1, 44100));
        EXPECT_TRUE(BRWriteWavTestFile((folder / "a.wav").string(), BRTestSine(300, 0.5f, 2), 1, 44100));
        EXPECT_TRUE(BRWriteWavPackTestFile((folder / "a.wv").string(), BRTestSine(440, 0.5f, 2), 1, 44100));
        // The last region states lovel and hivel because values carry over: without them it would
        // keep velocities 64 to 127 from the region before.
        write(folder / "i.sfz",
              "// test instrument\n"
              "<group> lokey=48 hikey=59 pitch_keycenter=57\n"
              "<region> lovel=0 hivel=63 sample=soft.wav\n"
              "<region> lovel=64 hivel=127 sample=loud.wav\n"
              "<group> lokey=60 hikey=72 pitch_keycenter=69\n"
              "<region> lovel=0 hivel=127 sample=a.wav\n");
    }
    ~Instrument() { fs::remove_all(folder); }
    static int& counter() {
        static int n = 0;
        return n;
    }
    URL url() const { return URL::fileURLWithPath((folder / "i.sfz").string()); }
};

}  // namespace

TEST(BRSamplerSFZ, RegionsCarryValuesOverAndReadTheSubset) {
    // key=60 sets the root and both ends of the range, and both regions take it from the group.
    // Neither sets hivel, so the upper velocity stays at its default of 127.
    auto r = parse("<group> key=60\n<region> sample=a.wav\n  <region> lovel=64 sample=b.wav\n");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].descriptor.noteNumber, 60);
    EXPECT_EQ(r[0].descriptor.minimumNoteNumber, 60);
    EXPECT_EQ(r[0].descriptor.maximumNoteNumber, 60);
    EXPECT_EQ(r[0].descriptor.minimumVelocity, 0);
    EXPECT_EQ(r[1].descriptor.minimumVelocity, 64);
    EXPECT_EQ(r[1].descriptor.maximumVelocity, 127);
    EXPECT_EQ(r[1].samplePath, "b.wav");
    // The frequency follows from the root, with note 69 at 440 Hz: 440 × 2^((60 − 69) / 12) =
    // 261.62558.
    EXPECT_FLOAT_EQ(r[0].descriptor.noteFrequency, 261.62558f);

    // The second region names no loop mode and still loops, by carry-over. An empty value switches
    // looping off, and no_loop leaves it off.
    r = parse("<region> loop_mode=loop_continuous sample=x.wav\n<region> sample=y.wav\n"
              "<region> loop_mode= sample=z.wav\n<region> loop_mode=no_loop loop_start=0.25 loop_end=900 sample=w.wav\n"
              "<region> loop_mode=one_shot\n");
    ASSERT_EQ(r.size(), 5u);
    EXPECT_TRUE(r[0].descriptor.isLooping);
    EXPECT_TRUE(r[1].descriptor.isLooping);
    EXPECT_FALSE(r[2].descriptor.isLooping);
    EXPECT_FALSE(r[3].descriptor.isLooping);
    EXPECT_FLOAT_EQ(r[3].descriptor.loopStartPoint, 0.25f);
    EXPECT_FLOAT_EQ(r[3].descriptor.loopEndPoint, 900);
    // one_shot counts as looping for this reader: the region before was not looping, so the value
    // itself must have turned it on.
    EXPECT_TRUE(r[4].descriptor.isLooping);
    EXPECT_EQ(r[4].samplePath, "w.wav");

    // The second line is one region, not two: its later header only ends the sample path, and
    // hivel=9 then applies to the same region.
    r = parse("<group> pitch_keycenter=48 lokey=40 hikey=52\n<region> sample=My Piano C4.wav\n"
              "<region> hivel=300 lovel=abc lokey=1 sample=next.wav <region> hivel=9\n"
              "// <region> sample=comment.wav\n<group>\tkey=69 oops\n<region>\n");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].samplePath, "My Piano C4.wav");
    EXPECT_EQ(r[0].descriptor.noteNumber, 48);
    EXPECT_EQ(r[0].descriptor.minimumNoteNumber, 40);
    EXPECT_EQ(r[0].descriptor.maximumNoteNumber, 52);
    // Out-of-range and non-numeric values are skipped; a header later in a line is not seen.
    // Every word counts, also those after the sample path, which ends before them.
    EXPECT_EQ(r[1].descriptor.maximumVelocity, 9);
    EXPECT_EQ(r[1].descriptor.minimumVelocity, 0);
    EXPECT_EQ(r[1].samplePath, "next.wav");
    EXPECT_EQ(r[2].descriptor.noteNumber, 69);
    EXPECT_FLOAT_EQ(r[2].descriptor.noteFrequency, 440.0f);

    // A word that begins "sample" names no path unless its line holds "sample=".
    r = parse("<region> sample=a.wav\n<region> samplex=1\n<region> sampler=\n<region> sample_rate=2 sample=b.wv\n");
    // The second and third regions inherit a.wav, since neither samplex=1 nor sampler= contains
    // "sample=". In the fourth, sample_rate=2 comes first and must not be taken for the path.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[1].samplePath, "a.wav");
    EXPECT_EQ(r[2].samplePath, "a.wav");
    EXPECT_EQ(r[3].samplePath, "b.wv");

    // A path ends where the next opcode begins; a header's opcodes go on over later lines, and
    // a header this reader does not read ends the one before.
    r = parse("<region> sample=My c4.wav  lovel=10 pitch_keycenter=61\n"
              "<group>\nlokey=30\n  hikey=40 // the range\n<region>\nsample=two words.wv\n\nhivel=99\n"
              "<control>\nsample=ignored.wav\n<region> loop_mode=loop_continuous\n");
    // The blank line does not close the region, so hivel=99 still belongs to it. The path under
    // the skipped header must not be carried over, which the last region shows.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].samplePath, "My c4.wav");
    EXPECT_EQ(r[0].descriptor.minimumVelocity, 10);
    EXPECT_EQ(r[0].descriptor.noteNumber, 60);  // pitch_keycenter is a group opcode here
    EXPECT_EQ(r[1].samplePath, "two words.wv");
    EXPECT_EQ(r[1].descriptor.minimumNoteNumber, 30);
    EXPECT_EQ(r[1].descriptor.maximumNoteNumber, 40);
    EXPECT_EQ(r[1].descriptor.maximumVelocity, 99);
    EXPECT_EQ(r[2].samplePath, "two words.wv");
    EXPECT_TRUE(r[2].descriptor.isLooping);

    std::vector<BRSFZRegion> none;
    std::string error;
    EXPECT_FALSE(BRParseSFZ("<region> sample=\xC3\xA9.wav\n", none, error));
    EXPECT_TRUE(parse("").empty());
}

// The instrument rendered through the graph: pitch per key, velocity layers, the compressed
// twin preferred, the release and the sustain pedal.
TEST(BRSamplerSFZ, InstrumentPlaysThroughTheGraph) {
    Instrument instrument;
    BRSamplerGraphRig rig;
    auto sampler = BRPolyphonicNode::make<BRSampler>();
    sampler->setReleaseDuration(0.1);
    OSLogCapture capture;
    ASSERT_TRUE(sampler->loadSFZ(instrument.url()));
    const auto messages = capture.messages();
    bool logged = false;
    for (const auto& m : messages) logged = logged || m.find(":load 57 220.0 NN range 48-59 vel 0-63 soft.wav (") != std::string::npos;
    EXPECT_TRUE(logged);
    rig.start(sampler);

    // A key away from the root is shifted by 2^(semitones / 12): key 52 is five below 57, so 220 ×
    // 2^(−5/12) = 164.81 Hz. Velocities 63 and 64 lie on either side of the layer border. The
    // files differ in peak so that the wrong layer shows: velocity 100 gives 0.25 × 100 / 127 =
    // 0.197 from loud.wav, but would give 0.63 from soft.wav.
    struct Case {
        std::uint8_t note, velocity;
        double frequency;
        float level;  // sine peak × velocity / 127
    } cases[] = {
        {57, 40, 220.0, 0.8f * 40 / 127},   {57, 100, 220.0, 0.25f * 100 / 127}, {52, 63, 164.81, 0.8f * 63 / 127},
        {59, 64, 246.94, 0.25f * 64 / 127}, {69, 127, 440.0, 0.5f},              {60, 127, 261.63, 0.5f},
        {72, 127, 523.25, 0.5f},
    };
    for (const auto& c : cases) {
        sampler->play(c.note, c.velocity, 0, 0.0);
        auto out = rig.render(0.3);
        std::vector<float> steady(out.begin() + 2205, out.end());
        EXPECT_NEAR(BRSamplerGraphRig::frequency(steady), c.frequency, c.frequency * 0.01) << int(c.note);
        // A sine's peak is its RMS times the square root of 2. The added 0.002 keeps the tolerance
        // from getting too narrow for quiet notes.
        EXPECT_NEAR(BRSamplerGraphRig::rms(steady) * std::sqrt(2.0f), c.level, c.level * 0.05f + 0.002f)
            << int(c.note) << " " << int(c.velocity);
        sampler->silence(c.note);
        rig.render(0.02);
    }

    // Release: about 0.1 s, then silence.
    sampler->play(69, 127, 0, 0.0);
    const float held = BRSamplerGraphRig::rms(rig.render(0.1));
    sampler->stop(69);
    auto tail = rig.render(0.25);
    // Three windows, taken at 44100 values per second: in the first 0.01 s the note is not cut
    // off, from 0.05 to 0.07 s it is fading, and after 0.15 s, past the 0.1 s release, it is
    // exactly zero.
    EXPECT_GT(BRSamplerGraphRig::rms(tail, 0, 441), held * 0.7f);
    EXPECT_LT(BRSamplerGraphRig::rms(tail, 2205, 3087), held * 0.8f);
    EXPECT_EQ(BRSamplerGraphRig::rms(tail, 6615), 0.0f);

    // The pedal holds a released note until it comes up.
    sampler->sustainPedal(true);
    sampler->play(60, 127, 0, 0.0);
    rig.render(0.05);
    sampler->stop(60);
    // Measured from 0.25 s after the stop, when a 0.1 s release would have ended, so only the
    // pedal explains the sound.
    EXPECT_GT(BRSamplerGraphRig::rms(rig.render(0.3), 11025), held * 0.8f);
    sampler->sustainPedal(false);
    EXPECT_EQ(BRSamplerGraphRig::rms(rig.render(0.3), 8820), 0.0f);
}

// Bad input leaves the loaded instrument playing and says why.
TEST(BRSamplerSFZ, BadFilesAreRefusedAndTheLoadedInstrumentKeepsPlaying) {
    Instrument instrument;
    BRSamplerGraphRig rig;
    auto sampler = BRPolyphonicNode::make<BRSampler>();
    ASSERT_TRUE(sampler->loadSFZ(instrument.url()));
    rig.start(sampler);

    const fs::path& dir = instrument.folder;
    // The name begins with the instrument folder's whole path, so a check that compared the two as
    // text prefixes would take it for inside. It is removed at the end because Instrument deletes
    // only its own folder.
    const fs::path outside = dir.string() + "-outside";
    fs::create_directories(outside);
    fs::copy_file(dir / "soft.wav", outside / "x.wav");
    fs::copy_file(dir / "a.wv", outside / "x.wv");
    fs::create_directories(dir / "sub");
    fs::copy_file(dir / "soft.wav", dir / "sub" / "s.wav");
    // There is no folder x, so this loads only if "x/.." is cancelled out before the file is
    // opened.
    write(dir / "sub" / "inner.sfz", "<region> sample=x/../s.wav\n");  // stays inside: fine
    // No such file exists, yet the reason expected is the path: it is judged before the file is
    // looked for.
    write(dir / "up.sfz", "<region> sample=../outside.wav\n");
    write(dir / "deep.sfz", "<region> sample=sub/../../outside.wav\n");
    write(dir / "abs.sfz", "<region> sample=" + (dir / "soft.wav").string() + "\n");
    // The first region is good and the second fails, so a load that breaks off midway must replace
    // nothing.
    write(dir / "missing.sfz", "<region> sample=soft.wav\n<region> sample=gone.wav\n");
    write(dir / "damaged.sfz", "<region> sample=bad.wav\n");
    write(dir / "bad.wav", "RIFF\x10\0\0\0WAVEjunk");
    write(dir / "badwv.sfz", "<region> sample=bad.wv\n");
    write(dir / "bad.wv", "wvpk garbage");
    write(dir / "text.sfz", "<region> sample=caf\xE9.wav\n");
    write(dir / "upper.sfz", "<region> sample=soft.wav\n<region> sample=soft.WAV\n");
    write(dir / "nosample.sfz", "<region> lovel=3\n");
    write(dir / "lines.sfz", "<group> lokey=0 hikey=127\n<region>\n  lovel=0\n  sample=soft.wav   hivel=127\n");
    // Links that lead out of the folder: a sample, a folder on the way, a compressed twin.
    fs::create_symlink(outside / "x.wav", dir / "out.wav");
    fs::create_symlink(outside, dir / "outdir");
    fs::copy_file(dir / "soft.wav", dir / "lt.wav");
    // lt.wav is a regular file inside the folder and only its twin leads out. The load is refused
    // rather than falling back to the .wav.
    fs::create_symlink(outside / "x.wv", dir / "lt.wv");
    write(dir / "link.sfz", "<region> sample=out.wav\n");
    write(dir / "linkdir.sfz", "<region> sample=outdir/x.wav\n");
    write(dir / "linktwin.sfz", "<region> sample=lt.wav\n");
    // Things that are not regular files, as the instrument and as its samples.
    ASSERT_EQ(mkfifo((dir / "fifo.sfz").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.sfz");
    // Nothing writes to these pipes, so an ordinary blocking open for reading would wait forever
    // and hang the test.
    ASSERT_EQ(mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
    write(dir / "pipe.sfz", "<region> sample=pipe.wav\n");
    fs::copy_file(dir / "soft.wav", dir / "tf.wav");
    // A twin counts once it exists, even as a folder; the good .wav is not used instead.
    fs::create_directory(dir / "tf.wv");
    write(dir / "twinfolder.sfz", "<region> sample=tf.wav\n");
    // Lengths the files do not hold, and more text than an instrument has.
    ASSERT_TRUE(BRWriteWavPackTestFile((dir / "claims.wv").string(), BRTestSine(440, 0.5f, 0.01), {1, 44100, false, 100'000'000}));
    // The 100,000,000 frames claimed are under the limit of 2^28 = 268,435,456 values, so the
    // shortage shows only while decoding.
    write(dir / "claims.sfz", "<region> sample=claims.wv\n");
    // 9 MB of slashes is a single comment line with nothing to parse, so the 8 MB limit must be
    // what refuses it.
    write(dir / "big.sfz", std::string(9 << 20, '/'));
    struct Case {
        const char* file;
        const char* reason;
        const char* folder = nullptr;  // the instrument's folder when null
    } cases[] = {
        {"up.sfz", "leaves the instrument"},   {"deep.sfz", "leaves the instrument"},
        {"abs.sfz", "leaves the instrument"},  {"missing.sfz", "gone.wav"},
        {"damaged.sfz", ""},                   {"badwv.sfz", "Wavpack error loading"},
        {"text.sfz", "not ASCII"},             {"none.sfz", "no such file"},
        {"upper.sfz", "loads nothing: its sample \u201csoft.WAV\u201d is not a .wav"},
        {"nosample.sfz", "loads nothing: its sample is not named"},
        {"link.sfz", "leaves the instrument"}, {"linkdir.sfz", "leaves the instrument"},
        {"linktwin.sfz", "leaves the instrument"},
        {"fifo.sfz", "because it is a FIFO"},  {"folder.sfz", "because it is a folder"},
        {"null", "because it is a device", "/dev"},
        {"pipe.sfz", "because it is a FIFO"},  {"twinfolder.sfz", "because it is a folder"},
        {"claims.sfz", "file ends early"},     {"big.sfz", "larger than an instrument may be"},
    };
    for (const auto& c : cases) {
        OSLogCapture capture;
        EXPECT_FALSE(sampler->loadSFZ(c.folder ? c.folder : dir.string(), c.file)) << c.file;
        bool said = false;
        for (const auto& m : capture.messages())
            said = said || (m.find("Could not load SFZ: ") != std::string::npos && m.find(c.reason) != std::string::npos);
        EXPECT_TRUE(said) << c.file << ": " << (capture.messages().empty() ? "" : capture.messages().back());
        // Key 69 sounds a.wv of the first instrument at 440 Hz. Regions swapped or emptied by the
        // failed load would show here as another pitch or as silence.
        sampler->play(69, 127, 0, 0.0);
        auto out = rig.render(0.2);
        EXPECT_NEAR(BRSamplerGraphRig::frequency({out.begin() + 2205, out.end()}), 440.0, 4.0) << c.file;
        sampler->silence(69);
        rig.render(0.02);
    }
    // Loads that succeed come after the loop, since they replace the instrument it listens to.
    EXPECT_TRUE(sampler->loadSFZ((dir / "sub").string(), "inner.sfz"));
    // A region written over several lines loads.
    EXPECT_TRUE(sampler->loadSFZ(dir.string(), "lines.sfz"));
    // Links that stay inside are followed, also when the instrument's folder is reached by one.
    fs::create_symlink(dir / "sub" / "s.wav", dir / "sub" / "alias.wav");
    write(dir / "sub" / "alias.sfz", "<region> sample=alias.wav\n");
    EXPECT_TRUE(sampler->loadSFZ((dir / "sub").string(), "alias.sfz"));
    fs::create_symlink(dir / "sub", outside / "linked");
    // The folder is reached through a link while its sample resolves to a path under sub, so the
    // sample counts as inside only once the folder's own link is resolved too.
    EXPECT_TRUE(sampler->loadSFZ((outside / "linked").string(), "alias.sfz"));
    fs::remove_all(outside);
}

// Compressed samples of every kind: float data, and a file of three channels (the first two are
// kept). Regions naming one file in different ways share its samples.
TEST(BRSamplerSFZ, CompressedSamplesOfEveryKindPlay) {
    Instrument instrument;
    const fs::path& dir = instrument.folder;
    ASSERT_TRUE(BRWriteWavPackTestFile((dir / "float.wv").string(), BRTestSine(440, 0.5f, 1), {1, 44100, true}));
    std::vector<float> three;
    // The third channel is a louder 1000 Hz tone, so mixing it in or keeping it by mistake would
    // upset pitch and level.
    const auto e4 = BRTestSine(329.63, 0.5f, 1), other = BRTestSine(1000, 0.9f, 1);
    for (std::size_t k = 0; k < e4.size(); ++k) three.insert(three.end(), {e4[k], e4[k], other[k]});
    ASSERT_TRUE(BRWriteWavPackTestFile((dir / "three.wv").string(), three, {3, 44100, false}));
    // Keys 65 to 67 have the root 64, so key 66 plays two semitones up: 329.63 × 2^(2/12) is about
    // 370 Hz.
    write(dir / "kinds.sfz",
          "<group> key=69\n<region> sample=float.wv\n"
          "<group> key=64\n<region> sample=three.wv\n"
          "<group> lokey=65 hikey=67 pitch_keycenter=64\n<region> sample=./three.wv\n");
    BRSamplerGraphRig rig;
    auto sampler = BRPolyphonicNode::make<BRSampler>();
    ASSERT_TRUE(sampler->loadSFZ(dir.string(), "kinds.sfz"));
    rig.start(sampler);
    struct Case {
        std::uint8_t note;
        double frequency;
    } cases[] = {{69, 440.0}, {64, 329.63}, {66, 369.99}};
    for (const auto& c : cases) {
        sampler->play(c.note, 127, 0, 0.0);
        auto out = rig.render(0.3);
        std::vector<float> steady(out.begin() + 2205, out.end());
        EXPECT_NEAR(BRSamplerGraphRig::frequency(steady), c.frequency, c.frequency * 0.01) << int(c.note);
        EXPECT_NEAR(BRSamplerGraphRig::rms(steady) * std::sqrt(2.0f), 0.5f, 0.03f) << int(c.note);
        sampler->silence(c.note);
        rig.render(0.02);
    }
}
