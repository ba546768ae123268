#include "brindle/samplers/sampler/BRSamplerSFZ.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "brindle/samplers/sampler/BRSampler.hpp"
#include "brindle/samplers/testing/BRSamplerGraphRig.hpp"
#include "brindle/testing/BRSampleTestFiles.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"

namespace fs = std::filesystem;

namespace {

std::vector<BRSFZRegion> parse(const std::string& text) {
    std::vector<BRSFZRegion> regions;
    std::string error;
    EXPECT_TRUE(BRParseSFZ(text, regions, error)) << error;
    return regions;
}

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
    auto r = parse("<group> key=60\n<region> sample=a.wav\n  <region> lovel=64 sample=b.wav\n");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].descriptor.noteNumber, 60);
    EXPECT_EQ(r[0].descriptor.minimumNoteNumber, 60);
    EXPECT_EQ(r[0].descriptor.maximumNoteNumber, 60);
    EXPECT_EQ(r[0].descriptor.minimumVelocity, 0);
    EXPECT_EQ(r[1].descriptor.minimumVelocity, 64);
    EXPECT_EQ(r[1].descriptor.maximumVelocity, 127);
    EXPECT_EQ(r[1].samplePath, "b.wav");
    EXPECT_FLOAT_EQ(r[0].descriptor.noteFrequency, 261.62558f);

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
    EXPECT_TRUE(r[4].descriptor.isLooping);
    EXPECT_EQ(r[4].samplePath, "w.wav");

    r = parse("<group> pitch_keycenter=48 lokey=40 hikey=52\n<region> sample=My Piano C4.wav\n"
              "<region> hivel=300 lovel=abc lokey=1 sample=next.wav <region> hivel=9\n"
              "// <region> sample=comment.wav\n<group>\tkey=69 oops\n<region>\n");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].samplePath, "My Piano C4.wav");
    EXPECT_EQ(r[0].descriptor.noteNumber, 48);
    EXPECT_EQ(r[0].descriptor.minimumNoteNumber, 40);
    EXPECT_EQ(r[0].descriptor.maximumNoteNumber, 52);
    // Out-of-range and non-numeric values are skipped; a header later in a line is not seen.
    // Every word counts, also those after the sample path.
    EXPECT_EQ(r[1].descriptor.maximumVelocity, 9);
    EXPECT_EQ(r[1].descriptor.minimumVelocity, 0);
    EXPECT_EQ(r[1].samplePath, "next.wav <region> hivel=9");
    EXPECT_EQ(r[2].descriptor.noteNumber, 69);
    EXPECT_FLOAT_EQ(r[2].descriptor.noteFrequency, 440.0f);

    // A word that begins "sample" names no path unless its line holds "sample=".
    r = parse("<region> sample=a.wav\n<region> samplex=1\n<region> sampler=\n<region> sample_rate=2 sample=b.wv\n");
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[1].samplePath, "a.wav");
    EXPECT_EQ(r[2].samplePath, "a.wav");
    EXPECT_EQ(r[3].samplePath, "b.wv");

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
    EXPECT_GT(BRSamplerGraphRig::rms(tail, 0, 441), held * 0.7f);
    EXPECT_LT(BRSamplerGraphRig::rms(tail, 2205, 3087), held * 0.8f);
    EXPECT_EQ(BRSamplerGraphRig::rms(tail, 6615), 0.0f);

    // The pedal holds a released note until it comes up.
    sampler->sustainPedal(true);
    sampler->play(60, 127, 0, 0.0);
    rig.render(0.05);
    sampler->stop(60);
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
    fs::create_directories(dir / "sub");
    fs::copy_file(dir / "soft.wav", dir / "sub" / "s.wav");
    write(dir / "sub" / "inner.sfz", "<region> sample=x/../s.wav\n");  // stays inside: fine
    write(dir / "up.sfz", "<region> sample=../outside.wav\n");
    write(dir / "deep.sfz", "<region> sample=sub/../../outside.wav\n");
    write(dir / "abs.sfz", "<region> sample=" + (dir / "soft.wav").string() + "\n");
    write(dir / "missing.sfz", "<region> sample=soft.wav\n<region> sample=gone.wav\n");
    write(dir / "damaged.sfz", "<region> sample=bad.wav\n");
    write(dir / "bad.wav", "RIFF\x10\0\0\0WAVEjunk");
    write(dir / "badwv.sfz", "<region> sample=bad.wv\n");
    write(dir / "bad.wv", "wvpk garbage");
    write(dir / "text.sfz", "<region> sample=caf\xE9.wav\n");
    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {
        {"up.sfz", "leaves the instrument"},   {"deep.sfz", "leaves the instrument"},
        {"abs.sfz", "leaves the instrument"},  {"missing.sfz", "gone.wav"},
        {"damaged.sfz", ""},                   {"badwv.sfz", "Wavpack error loading"},
        {"text.sfz", "not ASCII"},             {"none.sfz", "no such file"},
    };
    for (const auto& c : cases) {
        OSLogCapture capture;
        EXPECT_FALSE(sampler->loadSFZ(dir.string(), c.file)) << c.file;
        bool said = false;
        for (const auto& m : capture.messages())
            said = said || (m.find("Could not load SFZ: ") != std::string::npos && m.find(c.reason) != std::string::npos);
        EXPECT_TRUE(said) << c.file << ": " << (capture.messages().empty() ? "" : capture.messages().back());
        sampler->play(69, 127, 0, 0.0);
        auto out = rig.render(0.2);
        EXPECT_NEAR(BRSamplerGraphRig::frequency({out.begin() + 2205, out.end()}), 440.0, 4.0) << c.file;
        sampler->silence(69);
        rig.render(0.02);
    }
    EXPECT_TRUE(sampler->loadSFZ((dir / "sub").string(), "inner.sfz"));
}
