/*
 * Checks the SFZ reader at two levels. A recording sampler notes the calls and data it receives,
 * which pins the grammar, the order of the swap and the single decoding of each file, while a real
 * sampler in an audio graph shows that a failed load leaves a note sounding. Small sample folders
 * are written for these tests, with damaged files and links among them. The later tests read the
 * shipped sounds instead and measure their coverage, loops, tuning and ringing time.
 */
#include "tessaline/audio/InstrumentSFZReader.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "brindle/samplers/testing/BRSamplerGraphRig.hpp"
#include "brindle/testing/BRSampleTestFiles.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/UUID.hpp"
#include "tessaline/audio/SFZCollection.hpp"
#include "tessaline/presets/FileConstants.hpp"
#include "tessaline/testing/PartialsPitch.hpp"

namespace fs = std::filesystem;

namespace {

// Notes what the reader hands the sampler instead of loading anything.
class RecordingSampler : public BRSampler {
public:
    // One region as it was handed over, with its own copy of the samples.
    struct Load {
        BRSampleDescriptor d;
        std::int32_t frames, channels;
        std::vector<float> data;  // interleaved when there are two channels
        float rate;
    };
    // The order of the calls, the main evidence that the old set is let go before the new one
    // comes in and that a failure causes no call at all.
    std::vector<std::string> calls;
    std::vector<Load> loads;

    std::vector<const float*> memories;  // the distinct sample memories handed over

    void loadRawSampleData(BRSampleDataDescriptor d) override {
        calls.push_back("load");
        // Regions that share one decoded file arrive with the same pointer, so the size of this
        // list tells how many separate decodings were handed over.
        if (std::find(memories.begin(), memories.end(), d.data) == memories.end()) memories.push_back(d.data);
        EXPECT_EQ(d.isInterleaved, d.channelCount > 1);
        // The floats are copied because the reader gives up its hold on the decoded samples after
        // each region and they may be gone by the time a test looks. The length is frames times
        // channels.
        loads.push_back({d.sampleDescriptor, d.sampleCount, d.channelCount,
                         std::vector<float>(d.data, d.data + std::size_t(d.sampleCount) * std::size_t(d.channelCount)),
                         d.sampleRate});
    }
    // The two file-loading entry points fail the test when called: reading a file inside the
    // sampler would come after the old set was unloaded, too late to keep it.
    bool loadBRAudioFile(const BRSampleDescriptor&, BRAudioFile&) override {
        ADD_FAILURE() << "samples are decoded by the reader";
        return false;
    }
    void loadCompressedSampleFile(BRSampleFileDescriptor) override { ADD_FAILURE() << "samples are decoded by the reader"; }
    // These overrides note the call without passing it on, so the sampler underneath holds no
    // samples.
    void stopAllVoices() override { calls.push_back("stop"); }
    void unloadAllSamples() override { calls.push_back("unload"); }
    void buildKeyMap() override { calls.push_back("keymap"); }
    void restartVoices() override { calls.push_back("restart"); }
};

void write(const fs::path& path, const std::string& bytes) {
    // Parent folders are made as needed, and binary mode keeps bytes such as "\r\n" as given.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of samples, each file its own length so a load tells which file it read: plain WAVs,
// a WAV whose twin is WavPack and which is itself damaged (so opening it would fail), and a
// damaged WAV with no twin.
struct Folder {
    // A fresh UUID in both names keeps tests that run at the same time out of each other's
    // folders.
    fs::path root = fs::path(NSTemporaryDirectory()) / ("isfz-" + UUID().uuidString());
    fs::path outside = fs::path(NSTemporaryDirectory()) / ("isfz-outside-" + UUID().uuidString());
    std::map<std::string, std::int32_t> frames;
    Folder() {
        fs::create_directories(outside);
        std::int32_t length = 400;
        for (const char* name : {"Grand Piano C4.wav", "dir/a.wav", "b.wav", "c.wav", "x.WAV", "b.aiff"}) {
            fs::create_directories((root / name).parent_path());
            // Lengths count up from 401, so "b.wav" has 403 frames and "c.wav" 404. "x.WAV" and
            // "b.aiff" hold sound wave data, so when they are skipped it is their ending that
            // decides, not their content.
            EXPECT_TRUE(BRWriteWavTestFile((root / name).string(), tone(++length), 1, 44100));
            frames[name] = length;
        }
        EXPECT_TRUE(BRWriteWavPackTestFile((root / "t.wv").string(), tone(++length), 1, 44100));
        frames["t.wv"] = length;
        // Stands beside the good "t.wv": a load of "t.wav" can succeed only through its twin.
        write(root / "t.wav", "not a wave file");
        write(root / "bad.wav", "not a wave file");
        write(root / "damaged.wv", "wvpk and then nothing a decoder could read");
        EXPECT_TRUE(BRWriteDamagedWavPackTestFile((root / "flipped.wv").string(), BRTestSine(440, 0.5f, 2.5), 44100));
        // Symbolic links: one to a file of the folder, one to a file outside, one to a folder outside.
        EXPECT_TRUE(BRWriteWavTestFile((outside / "o.wav").string(), tone(300), 1, 44100));
        // The three links separate the cases: the first ends inside the folder and has to load,
        // the other two lead out of it and have to be refused although their names look local.
        fs::create_symlink(root / "b.wav", root / "link.wav");
        fs::create_symlink(outside / "o.wav", root / "out.wav");
        fs::create_directory_symlink(outside, root / "away");
    }
    ~Folder() {
        // `remove_all` deletes a link without following it, so "away" does not empty the outside
        // folder, which is removed on its own.
        fs::remove_all(root);
        fs::remove_all(outside);
    }
    static std::vector<float> tone(std::int32_t frames) {
        auto t = BRTestSine(440, 0.5f, 1.0);
        // Fixes the exact number of frames, by which the grammar test recognizes the file.
        t.resize(std::size_t(frames));
        return t;
    }
    URL sfz(const std::string& text) const {
        // Each call overwrites the same "i.sfz", so a URL from an earlier call then leads to the
        // newer text.
        write(root / "i.sfz", text);
        return URL::fileURLWithPath((root / "i.sfz").string());
    }
};

// A region the reader should hand over. `path` is the file whose samples are expected, which for a
// twin or a link differs from the name in the text.
struct Want {
    const char* path;
    int lo, hi, root, lovel, hivel;
    bool looping;
    float loopStart, loopEnd;
};


}  // namespace

TEST(InstrumentSFZReader, ReadsTheLineGrammar) {
    // Settings outlive a skipped region: in the upside-down case the first line leaves the high
    // key at 20, so the second, with low key 0, covers 0 to 20. In the last case "c4", "+" and
    // "1x" fail to parse and the defaults stand. "b.flac" does not exist in the folder, which
    // shows that an ending is judged before the file is looked for.
    const struct {
        const char* what;
        const char* text;
        std::vector<Want> loads;
    } cases[] = {
        {"blanks in the path, earlier lines' keys", "lokey=40 hikey=50 pitch_keycenter=45\nsample=Grand Piano C4.wav\n",
         {{"Grand Piano C4.wav", 40, 50, 45, 0, 127, false, 0, 0}}},
        {"backslashes", "sample=dir\\a.wav", {{"dir/a.wav", 0, 127, 60, 0, 127, false, 0, 0}}},
        {"key= then hikey= on one line", "key=60 hikey=64 sample=b.wav", {{"b.wav", 60, 64, 60, 0, 127, false, 0, 0}}},
        {"sticky settings over two sample lines",
         "lokey=36 hikey=48 pitch_keycenter=40 lovel=10 hivel=90\n<region> sample=b.wav\n<region> sample=c.wav\n",
         {{"b.wav", 36, 48, 40, 10, 90, false, 0, 0}, {"c.wav", 36, 48, 40, 10, 90, false, 0, 0}}},
        {"<global> resets all but the loop mode",
         "loop_mode=loop_continuous lokey=10 hikey=20 pitch_keycenter=15 lovel=5 hivel=6 loop_start=100 loop_end=200\n"
         "<global> <global>\nsample=b.wav",
         {{"b.wav", 0, 127, 60, 0, 127, true, 0, 0}}},
        {"no_loop against other modes",
         "loop_mode=no_loop loop_start=0.25 loop_end=900 sample=b.wav\nloop_mode=one_shot sample=c.wav\n",
         {{"b.wav", 0, 127, 60, 0, 127, false, 0.25f, 900}, {"c.wav", 0, 127, 60, 0, 127, true, 0.25f, 900}}},
        {"endings are case-sensitive", "sample=x.WAV\nsample=b.aiff\nsample=b.flac\n", {}},
        {"a path ends where the next opcode begins", "sample=b.wav  lokey=50\nsample=Grand Piano C4.wav hivel=70",
         {{"b.wav", 50, 127, 60, 0, 127, false, 0, 0}, {"Grand Piano C4.wav", 50, 127, 60, 0, 70, false, 0, 0}}},
        {"empty file", "", {}},
        {"comments only", "// one\r\n   // two\n\n", {}},
        {"the twin wins and the damaged .wav is never opened", "sample=t.wav",
         {{"t.wv", 0, 127, 60, 0, 127, false, 0, 0}}},
        {"a .wv named itself", "pitch_keycenter=69 sample=t.wv", {{"t.wv", 0, 127, 69, 0, 127, false, 0, 0}}},
        {"keys and velocities are clamped", "lokey=-5 hikey=200 pitch_keycenter=300 lovel=-1 hivel=999 sample=b.wav",
         {{"b.wav", 0, 127, 127, 0, 127, false, 0, 0}}},
        {"a range upside down is skipped", "lokey=100 hikey=20 sample=b.wav\nlokey=0 sample=c.wav",
         {{"c.wav", 0, 20, 60, 0, 127, false, 0, 0}}},
        {"a link to a file of the folder", "sample=link.wav", {{"b.wav", 0, 127, 60, 0, 127, false, 0, 0}}},
        {"names without values and words are ignored", "lokey hikey=c4 key=+ loop_end=1x sample=b.wav\r\n",
         {{"b.wav", 0, 127, 60, 0, 127, false, 0, 0}}},
    };
    Folder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto sampler = BRPolyphonicNode::make<RecordingSampler>();
        ASSERT_TRUE(loadSFZAndFixBackslash(*sampler, folder.sfz(c.text)));
        // The whole swap in order, with one "load" per region between "unload" and "keymap". A
        // text without regions still goes through it and leaves the sampler empty.
        std::vector<std::string> calls = {"stop", "unload"};
        calls.insert(calls.end(), c.loads.size(), "load");
        calls.insert(calls.end(), {"keymap", "restart"});
        EXPECT_EQ(sampler->calls, calls);
        ASSERT_EQ(sampler->loads.size(), c.loads.size());
        for (std::size_t i = 0; i < c.loads.size(); ++i) {
            const Want& w = c.loads[i];
            const auto& got = sampler->loads[i];
            // The frame count identifies the file: "t.wav" has to give the 407 frames of "t.wv".
            EXPECT_EQ(got.frames, folder.frames.at(w.path)) << w.path;
            EXPECT_EQ(got.d.minimumNoteNumber, w.lo);
            EXPECT_EQ(got.d.maximumNoteNumber, w.hi);
            EXPECT_EQ(got.d.noteNumber, w.root);
            EXPECT_EQ(got.d.minimumVelocity, w.lovel);
            EXPECT_EQ(got.d.maximumVelocity, w.hivel);
            EXPECT_EQ(got.d.isLooping, w.looping);
            EXPECT_EQ(got.d.loopStartPoint, w.loopStart);
            EXPECT_EQ(got.d.loopEndPoint, w.loopEnd);
            EXPECT_EQ(got.d.startPoint, 0);
            EXPECT_EQ(got.d.endPoint, 0);
        }
    }
}

TEST(InstrumentSFZReader, EachSampleFileIsDecodedOncePerLoad) {
    Folder folder;
    std::string text;
    // Each round adds four regions, three of which reach the same file by a plain name, a "./" and
    // a link behind "dir/..". That makes 1000 regions over two files.
    for (int i = 0; i < 250; ++i)
        text += "key=" + std::to_string(i % 128) + " sample=b.wav\nsample=./b.wav\nsample=dir/../link.wav\nsample=c.wav\n";
    auto sampler = BRPolyphonicNode::make<RecordingSampler>();
    ASSERT_TRUE(loadSFZAndFixBackslash(*sampler, folder.sfz(text)));
    ASSERT_EQ(sampler->loads.size(), 1000u);
    EXPECT_EQ(sampler->memories.size(), 2u);  // one each for b.wav, by any spelling or link, and c.wav
    // The fourth region of each round is "c.wav", so the shared samples also have to reach the
    // right regions.
    for (std::size_t i = 0; i < 1000; ++i)
        EXPECT_EQ(sampler->loads[i].frames, folder.frames.at(i % 4 == 3 ? "c.wav" : "b.wav"));
}

TEST(InstrumentSFZReader, RootFrequencyFollowsTheRootKey) {
    Folder folder;
    auto sampler = BRPolyphonicNode::make<RecordingSampler>();
    // 69 is the reference key at 440 Hz; 60 lies nine semitones below, 440 * 2^(-9/12), about
    // 261.626 Hz.
    ASSERT_TRUE(loadSFZAndFixBackslash(*sampler, folder.sfz("pitch_keycenter=69 sample=b.wav\npitch_keycenter=60 sample=c.wav")));
    ASSERT_EQ(sampler->loads.size(), 2u);
    EXPECT_FLOAT_EQ(sampler->loads[0].d.noteFrequency, 440.0f);
    EXPECT_NEAR(sampler->loads[1].d.noteFrequency, 261.626f, 1e-3);
}

// Several cases put the good "b.wav" first, so the failure comes after a sample has already been
// decoded. Even then the sampler may not have seen a single call.
TEST(InstrumentSFZReader, AFailedLoadTouchesNothingAndSaysWhy) {
    const struct {
        const char* what;
        const char* text;  // null: no SFZ file at all
        const char* named;  // in the log line
    } cases[] = {
        {"a missing sample", "sample=b.wav\nsample=missing.wav\n", "missing.wav"},
        {"a damaged sample", "sample=bad.wav", "bad.wav"},
        {"a damaged WavPack sample", "sample=b.wav\nsample=damaged.wv", "damaged.wv"},
        {"a WavPack sample with a damaged block", "sample=b.wav\nsample=flipped.wv", "fails its checksum"},
        {"a link to a file outside the folder", "sample=b.wav\nsample=out.wav", "out.wav"},
        {"a path through a link to a folder outside", "sample=away/o.wav", "away/o.wav"},
        {"a path leaving the folder", "sample=b.wav\nsample=dir/../../outside.wav", "outside.wav"},
        {"an absolute path", "sample=/tmp/b.wav", "/tmp/b.wav"},
        {"not ASCII", "sample=b\xc3\xa9.wav", "i.sfz"},
        {"no file", nullptr, "none.sfz"},
    };
    Folder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto sampler = BRPolyphonicNode::make<RecordingSampler>();
        OSLogCapture log;
        // The missing file gets a URL of its own because `sfz` would create one.
        const URL url = c.text ? folder.sfz(c.text) : URL::fileURLWithPath((folder.root / "none.sfz").string());
        EXPECT_FALSE(loadSFZAndFixBackslash(*sampler, url));
        EXPECT_TRUE(sampler->calls.empty());
        const auto lines = log.messages();
        // One reason per failed load: the reader returns at the first failure, so later regions
        // add no lines.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("loadSFZAndFixBackslash(url:)"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
    }
    // A FIFO is refused at once rather than waited on; a text past 8 MB before it is read.
    const auto fifo = folder.root / "fifo.sfz";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // 9 MB of slashes is one long comment line, which would load as an empty instrument if it were
    // read. A refusal therefore comes from the size, not from the content.
    const URL big = folder.sfz(std::string(9 << 20, '/'));
    for (const URL& url : {URL::fileURLWithPath(fifo.string()), big}) {
        SCOPED_TRACE(url.path());
        auto sampler = BRPolyphonicNode::make<RecordingSampler>();
        OSLogCapture log;
        EXPECT_FALSE(loadSFZAndFixBackslash(*sampler, url));
        EXPECT_TRUE(sampler->calls.empty());
        EXPECT_EQ(log.messages().size(), 1u);
    }
}

TEST(InstrumentSFZReader, ALayerKeepsPlayingItsSoundWhenTheNextCannotLoad) {
    Folder folder;
    // 220 Hz belongs to key 57, 440 * 2^(-12/12), so with that root key the note plays the file at
    // its own pitch.
    EXPECT_TRUE(BRWriteWavTestFile((folder.root / "low.wav").string(), BRTestSine(220, 0.5f, 2), 1, 44100));
    BRSamplerGraphRig rig;
    auto sampler = BRPolyphonicNode::make<BRSampler>();
    ASSERT_TRUE(loadSFZAndFixBackslash(*sampler, folder.sfz("pitch_keycenter=57 sample=low.wav\n")));
    rig.start(sampler);
    sampler->play(std::uint8_t{57}, std::uint8_t{127}, std::uint8_t{0}, 0.0);
    const auto before = rig.render(0.3);
    EXPECT_NEAR(BRSamplerGraphRig::frequency(before), 220, 2);

    // The first line would load by itself; the missing second sample has to stop the swap while
    // the note is still held.
    EXPECT_FALSE(loadSFZAndFixBackslash(*sampler, folder.sfz("pitch_keycenter=57 sample=low.wav\nsample=missing.wav\n")));
    const auto after = rig.render(0.3);
    EXPECT_NEAR(BRSamplerGraphRig::frequency(after), 220, 2);
    // The pitch alone could be read from a fading tail; the level shows that the note was not
    // stopped.
    EXPECT_GT(BRSamplerGraphRig::rms(after), 0.5f * BRSamplerGraphRig::rms(before));
}

// The sounds the repository ships: every one decodes, covers the keyboard, loops without a step
// and plays middle C in tune, loud enough and with headroom.
TEST(InstrumentSFZReader, TheCommittedSoundsPlay) {
    FileConstants::resetSoundsFolderPath();
    const auto folder = FileConstants::soundsFolderPath();
    ASSERT_TRUE(folder) << "TESSALINE_ASSETS should point at the repository's assets bundle";
    auto db = SFZCollectionFromDB::create(FileConstants::assetsBundleID, *folder, FileConstants::soundDatabaseName);
    ASSERT_TRUE(db);
    EXPECT_GE(db->sfzs().size(), 8u);
    EXPECT_TRUE(sfzWithID(*db, 2));
    EXPECT_TRUE(sfzWithID(*db, 20));

    // One running sampler takes the sounds in turn, so each load also replaces a set in a live
    // graph. A new recorder per sound collects the data to inspect.
    BRSamplerGraphRig rig;
    auto sampler = BRPolyphonicNode::make<BRSampler>();
    rig.start(sampler);
    for (const SFZDefinition& sound : db->sfzs()) {
        SCOPED_TRACE(sound.name);
        auto recorder = BRPolyphonicNode::make<RecordingSampler>();
        ASSERT_TRUE(loadSFZAndFixBackslash(*recorder, sound.url));
        ASSERT_FALSE(recorder->loads.empty());
        std::vector<bool> covered(128, false);
        for (const auto& load : recorder->loads) {
            SCOPED_TRACE(load.d.noteNumber);
            // The reader has clamped the keys to 0 to 127, so they index the 128 entries directly.
            for (int k = load.d.minimumNoteNumber; k <= load.d.maximumNoteNumber; ++k) covered[std::size_t(k)] = true;
            const auto& samples = load;
            ASSERT_GT(samples.frames, 0);
            if (!load.d.isLooping) continue;
            // The voice plays x[end - 1] and then x[start].
            const auto start = static_cast<std::size_t>(load.d.loopStartPoint);
            const auto end = static_cast<std::size_t>(load.d.loopEndPoint);
            // At least two frames have to lie in the loop, or there would be no step inside it to
            // compare the seam with.
            ASSERT_LT(start + 1, end);
            ASSERT_LE(end, samples.data.size());
            float largest = 0;
            for (std::size_t i = start; i + 1 < end; ++i)
                largest = std::max(largest, std::fabs(samples.data[i + 1] - samples.data[i]));
            // With a loop from 100 to 200 the seam runs from x[199] to x[100]. It may be as steep
            // as the steepest step inside the loop but no steeper, which is what keeps it from
            // clicking.
            EXPECT_LE(std::fabs(samples.data[start] - samples.data[end - 1]), largest);
        }
        // Keys 21 to 108 are the 88 of a piano; gaps outside them are allowed.
        for (int k = 21; k <= 108; ++k) EXPECT_TRUE(covered[std::size_t(k)]) << "key " << k;

        ASSERT_TRUE(loadSFZAndFixBackslash(*sampler, sound.url));
        rig.render(0.02);  // the new set is taken at a cycle boundary
        sampler->play(std::uint8_t{60}, std::uint8_t{127}, std::uint8_t{0}, 0.0);
        const auto note = rig.render(1.0);
        sampler->stop(std::uint8_t{60});
        // Half a second for the release, so that this note does not run into the next sound's
        // measurement.
        rig.render(0.5);
        float peak = 0;
        for (float v : note) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(BRSamplerGraphRig::rms(note), 0.01f);
        // 10^(-1/20) is about 0.891, one decibel below full scale, at the highest velocity.
        EXPECT_LT(peak, std::pow(10.0f, -1.0f / 20));
        const PartialsPitch p = partialsPitch(note, 261.6256);
        // A note with too little to measure has to fail here, before its deviation in cents is
        // taken at its word.
        EXPECT_TRUE(p.measured());
        EXPECT_NEAR(p.cents, 0, 10) << p.strong << " partials within " << p.spread << " cents";
    }
}

// The shipped sounds' samples as the reader hands them over, each mixed to one channel.
struct CommittedSample {
    std::string sound;
    std::int32_t key;
    bool looping;
    float rate;
    std::vector<float> mono;
};
// EXPECT is used throughout because ASSERT needs a function that returns nothing. On a failure the
// list comes back short or empty, and the callers' own assertions then stop them.
std::vector<CommittedSample> committedSamples() {
    std::vector<CommittedSample> out;
    FileConstants::resetSoundsFolderPath();
    const auto folder = FileConstants::soundsFolderPath();
    EXPECT_TRUE(folder) << "TESSALINE_ASSETS should point at the repository's assets bundle";
    if (!folder) return out;
    auto db = SFZCollectionFromDB::create(FileConstants::assetsBundleID, *folder, FileConstants::soundDatabaseName);
    EXPECT_TRUE(db);
    if (!db) return out;
    for (const SFZDefinition& sound : db->sfzs()) {
        auto recorder = BRPolyphonicNode::make<RecordingSampler>();
        EXPECT_TRUE(loadSFZAndFixBackslash(*recorder, sound.url)) << sound.name;
        EXPECT_FALSE(recorder->loads.empty()) << sound.name;
        for (const auto& load : recorder->loads) {
            // The reference holds until the next element is added, which is after the mixing below
            // is done. The mono samples start at zero and are summed into.
            CommittedSample& c = out.emplace_back(CommittedSample{sound.name, load.d.noteNumber, load.d.isLooping, load.rate,
                                                                  std::vector<float>(std::size_t(load.frames))});
            // The average over the channels: a stereo frame of 0.4 and 0.2, stored side by side,
            // becomes 0.3.
            for (std::size_t i = 0; i < c.mono.size(); ++i)
                for (std::int32_t ch = 0; ch < load.channels; ++ch)
                    c.mono[i] += load.data[i * std::size_t(load.channels) + std::size_t(ch)] / float(load.channels);
        }
    }
    return out;
}

// Every shipped sample sounds at its key centre: the median of its strong partials within 10 cents.
// A sample whose partials disagree by more than 12 cents (a chorused pad, ensemble or organ, or a
// piano's top octaves, whose partials are stretched) has no one pitch to hold to and is left out.
TEST(InstrumentSFZReader, EveryCommittedSampleSoundsAtItsKey) {
    const auto samples = committedSamples();
    // Guards against a pass over an empty or shortened list, in which the loop would find nothing
    // wrong.
    ASSERT_GE(samples.size(), 90u);
    for (const CommittedSample& sample : samples) {
        SCOPED_TRACE(sample.sound + " key " + std::to_string(sample.key));
        // The expected pitch follows from the key, 220 Hz for key 57. The sample's own rate is
        // passed because files need not share one.
        const PartialsPitch p = partialsPitch(sample.mono, 440 * std::exp2((sample.key - 69) / 12.0), sample.rate);
        ASSERT_TRUE(p.measured());
        // Spread is tested before tuning, since a median over partials that disagree says little
        // about the pitch.
        if (p.spread > 12) continue;
        EXPECT_LE(std::fabs(p.cents), 10) << p.cents << " cents (" << p.strong << " partials within " << p.spread
                                          << " cents)";
    }
}

// A held key of a sound that does not loop rings as long as its source does with the key held:
// the seconds until the sample's level (over 50 ms) last lies within 50 dB of its peak, against
// the same figure of the SoundFont preset or model rendered with the key held, within 5 % (the
// notes are tuned by a bend of a few cents, which moves where a piano's beating strings cross).
TEST(InstrumentSFZReader, CommittedNotesThatDoNotLoopRingAsLongAsTheirSource) {
    struct Case {
        const char* sound;
        std::int32_t key;
        double seconds;  // the source's
    } cases[] = {
        {"Bright Acoustic Piano", 24, 14.55}, {"Bright Acoustic Piano", 60, 5.90}, {"Bright Acoustic Piano", 84, 3.15},
        {"Vibraphone", 36, 3.15},             {"Vibraphone", 84, 1.70},            {"STK Rhodes", 60, 1.45},
        {"STK Rhodes", 96, 1.45},             {"STK Mandolin", 60, 3.95},
    };
    const auto samples = committedSamples();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sound) + " key " + std::to_string(c.key));
        // `key` is the region's root key, not its lowest, so each case names a key at which a
        // sample was recorded into the set.
        auto it = std::find_if(samples.begin(), samples.end(),
                               [&](const CommittedSample& s) { return s.sound == c.sound && s.key == c.key; });
        ASSERT_NE(it, samples.end());
        EXPECT_FALSE(it->looping);
        const auto& x = it->mono;
        float peak = 0;
        for (float v : x) peak = std::max(peak, std::fabs(v));
        // A twentieth of a second in frames, 2205 at 44100 Hz. A shorter rest at the end of the
        // sample is not measured.
        const auto block = static_cast<std::size_t>(it->rate / 20);
        double rings = 0;
        for (std::size_t i = 0; i + block <= x.size(); i += block) {
            double sum = 0;
            for (std::size_t j = i; j < i + block; ++j) sum += double(x[j]) * x[j];
            // 50 dB below the peak is a factor of about 0.00316, so a peak of 0.5 puts the limit
            // near 0.0016. Each louder block overwrites the time, so a dip between two beats does
            // not end the ringing; what remains is the start of the last block above the limit.
            if (std::sqrt(sum / double(block)) > peak * std::pow(10.0, -50.0 / 20)) rings = double(i) / it->rate;
        }
        // The tolerance grows with the time: about 0.73 s for 14.55 s, but 0.07 s for 1.45 s,
        // little more than one block.
        EXPECT_NEAR(rings, c.seconds, 0.05 * c.seconds);
    }
}
