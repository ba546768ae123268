/*
 * Checks the clip rules, list validation and merging on plain in-memory clips, then file clips and
 * a clip sequence on real files. A stub delegate makes the pieces of cut clips and can be told to
 * return wrong ones or none, which reaches each way a piece can be turned down. Results are
 * compared as time, offset and duration, or by pointer where the same clip object has to survive.
 */
#include "brindle/playback/BRClipMerger.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "brindle/playback/BRFileClipSequence.hpp"
#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/UUID.hpp"

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Holds the three values just as given, with no checks, so invalid clips can be built too.
struct TimedClip : BRClip {
    TimedClip(double t, double o, double d) : t(t), o(o), d(d) {}
    double time() const override { return t; }
    double offset() const override { return o; }
    double duration() const override { return d; }
    double t, o, d;
};
// Duration comes before offset here, the reverse of the TimedClip constructor, so that most calls
// can leave the offset out.
std::shared_ptr<BRClip> clip(double time, double duration, double offset = 0) {
    return std::make_shared<TimedClip>(time, offset, duration);
}

// Makes pieces as asked, optionally one unit in the last place off, and records removals.
struct PieceMaker : ClipMergeDelegate {
    std::shared_ptr<BRClip> newClip(const std::shared_ptr<BRClip>&, double time, double offset,
                                    double duration) override {
        if (returnNone) return nullptr;
        // nextafter moves towards 10, so a duration below 10 comes out slightly too long while one
        // of exactly 10 would not change. The cuts made with this switch on ask for 2 and 7.
        return clip(time, offBy1ulp ? std::nextafter(duration, 10.0) : duration, offset);
    }
    void clipWillBeRemoved(const std::shared_ptr<BRClip>& clip) override { removed.push_back(clip); }
    bool offBy1ulp = false, returnNone = false;
    std::vector<std::shared_ptr<BRClip>> removed;
};

// Each tuple is time, offset, duration, in the order newClip takes them.
std::vector<std::tuple<double, double, double>> times(const BRClipMerger::Clips& clips) {
    std::vector<std::tuple<double, double, double>> out;
    for (const auto& c : clips) out.emplace_back(c->time(), c->offset(), c->duration());
    return out;
}
// Counts messages that contain the text; a message holding it twice still counts once.
std::size_t count(const OSLogCapture& capture, const std::string& text) {
    std::size_t n = 0;
    for (const auto& m : capture.messages()) n += m.find(text) != std::string::npos;
    return n;
}

class BRClipFileTest : public BRGraphTest {
protected:
    // Some paths never get a file, and removing a path that does not exist is not an error.
    void TearDown() override {
        for (const auto& p : paths_) std::filesystem::remove(p);
        BRGraphTest::TearDown();
    }
    std::string newPath() {
        paths_.push_back(NSTemporaryDirectory() + "clip-" + UUID().uuidString() + ".wav");
        return paths_.back();
    }
    // At 1000 frames per second a length in seconds turns into whole frames, 3 s being 3000. The
    // sample values are left alone because only the length matters to these tests.
    std::shared_ptr<BRAudioFile> seconds(double length) {
        // The inner block ends the writer's life, which closes the file before it is opened again
        // for reading.
        const std::string path = newPath();
        {
            AVAudioSettings settings{{AVFormatIDKey, std::int64_t{kAudioFormatLinearPCM}},
                                     {AVSampleRateKey, 1000.0},
                                     {AVNumberOfChannelsKey, std::int64_t{1}}};
            auto out = AVAudioFile::forWriting(URL::fileURLWithPath(path), settings);
            auto b = AVAudioPCMBuffer::create(out->processingFormat(), static_cast<AVAudioFrameCount>(length * 1000));
            // A write takes frameLength frames, not the capacity, so the length has to be raised
            // first.
            b->setFrameLength(b->frameCapacity());
            out->write(*b);
        }
        return BRAudioFile::forReading(URL::fileURLWithPath(path));
    }
    std::vector<std::string> paths_;
};
}  // namespace

TEST(BRClipRules, ValidityEndAndOverlap) {
    struct Case {
        double time, offset, duration;
        bool valid;
    } validity[] = {
        {0, 0, 0.000001, true}, {0, 0, 0, false}, {-0.001, 0, 1, false}, {0, -0.5, 1, false},
        {0, 0, notANumber, false},     {notANumber, 0, 1, false}, {0, notANumber, 1, false},  {0, 0, -1, false},
    };
    for (const auto& c : validity)
        EXPECT_EQ(clip(c.time, c.duration, c.offset)->isValid(), c.valid) << c.time << " " << c.offset << " " << c.duration;
    EXPECT_DOUBLE_EQ(clip(2, 0.5)->endTime(), 2.5);

    // Overlap needs each clip to start before the other ends. A zero-length clip at the other's
    // start fails one half of that: 0 < 1 holds, but 0 < 0 does not.
    struct Pair {
        double aTime, aDuration, bTime, bDuration;
        bool overlap;
    } pairs[] = {
        {0, 1, 1, 1, false},      // touching
        {0, 1, 0.999, 1, true},   //
        {0, 1, 0, 1, true},       // the same stretch
        {0, 0, 0, 1, false},      // zero duration at the other's start
        {1, -1, 1, 1, false},     // negative duration
        {0, 1, notANumber, 1, false},    //
        {0, 10, 2, 1, true},      // containing
    };
    // The rule is symmetric, so each pair is tried both ways round.
    for (const auto& p : pairs) {
        auto a = clip(p.aTime, p.aDuration), b = clip(p.bTime, p.bDuration);
        EXPECT_EQ(a->overlaps(*b), p.overlap) << p.aTime << "+" << p.aDuration << " vs " << p.bTime << "+" << p.bDuration;
        EXPECT_EQ(b->overlaps(*a), p.overlap) << "reversed";
    }
    auto positive = clip(3, 1);
    EXPECT_TRUE(positive->overlaps(*positive));
}

TEST(BRClipMergerValidate, SortsStablyAndReportsTheFirstProblem) {
    auto a = clip(4, 1), b = clip(0, 1), c = clip(2, 1);
    // The vectors compare pointers, so this checks that the very same clips come back in time
    // order.
    EXPECT_EQ(BRClipMerger::validateClips(BRClipMerger::Clips{a, b, c}), (BRClipMerger::Clips{b, c, a}));
    EXPECT_TRUE(BRClipMerger::validateClips(BRClipMerger::Clips{}).empty());
    // A clip starting at 2, exactly where the one before ends, is accepted.
    EXPECT_NO_THROW(BRClipMerger::validateClips(BRClipMerger::Clips{clip(2, 1), clip(0, 2)}));

    // Clips are checked one by one after sorting, and the first problem ends the check. In the
    // third case the overlap at time 1 is met before the bad offset at time 5; in the fourth the
    // same clip has both faults and its validity is looked at first.
    struct Case {
        BRClipMerger::Clips clips;
        ClipMergeError error;
    } cases[] = {
        {{clip(0, 2), clip(1.9, 1)}, ClipMergeError::clipsOverlap},
        {{clip(0, 1), clip(3, 0)}, ClipMergeError::clipInvalid},
        {{clip(5, 1, -1), clip(0, 2), clip(1, 2)}, ClipMergeError::clipsOverlap},  // sorted order decides
        {{clip(0, 2), clip(1, 2, -1)}, ClipMergeError::clipInvalid},  // validity is checked first
        {{clip(0, 2, -1), clip(1, 2)}, ClipMergeError::clipInvalid},
    };
    for (const auto& c : cases) {
        try {
            BRClipMerger::validateClips(c.clips);
            ADD_FAILURE() << "accepted";
        } catch (const NSError& error) {
            EXPECT_EQ(clipMergeError(error), c.error);
            // The error has no text of its own, so the domain is what the description can be
            // recognised by.
            EXPECT_NE(error.localizedDescription().find(ClipMergeErrorDomain), std::string::npos);
        }
    }
}

TEST(BRClipMergerMerge, WorkedMerges) {
    auto maker = std::make_shared<PieceMaker>();
    BRClipMerger merger;
    merger.setMergeDelegate(maker);
    using T = std::vector<std::tuple<double, double, double>>;

    auto n = clip(2, 2);
    auto b = clip(5, 1);
    // The clip 0 to 3 loses what lies under the new clip 2 to 4 and keeps 0 to 2, while the clip
    // at 5 passes through as the same object.
    auto merged = merger.merge(n, {clip(0, 3), b});
    EXPECT_EQ(times(merged), (T{{0, 0, 2}, {2, 0, 2}, {5, 0, 1}}));
    EXPECT_EQ(merged[1], n);
    EXPECT_EQ(merged[2], b);

    // A split in the middle: the tail starts 3 s into the old clip, so its offset is 1 + 3 = 4 and
    // its duration 10 - 3 = 7.
    EXPECT_EQ(times(merger.merge(clip(2, 1), {clip(0, 10, 1)})), (T{{0, 1, 2}, {2, 0, 1}, {3, 4, 7}}));

    // Only the covered clip is reported as removed. The other one touches the new clip at 10 and
    // stays.
    auto covered = clip(2, 1), touching = clip(10, 1);
    merged = merger.merge(clip(0, 10), {covered, touching});
    EXPECT_EQ(times(merged), (T{{0, 0, 10}, {10, 0, 1}}));
    EXPECT_EQ(maker->removed, (BRClipMerger::Clips{covered}));

    // The listed clip is covered by itself, so it drops out and returns once as the new clip.
    auto same = clip(1, 1);
    EXPECT_EQ(merger.merge(same, {same}), (BRClipMerger::Clips{same}));

}

TEST(BRClipMergerMerge, PiecesThatCannotBeMadeAreDroppedWithOneLineEach) {
    using T = std::vector<std::tuple<double, double, double>>;
    BRClipMerger merger;
    {
        OSLogCapture capture;
        // The split asks for two pieces and neither can be made, so there are two log lines and
        // only the new clip is left.
        EXPECT_EQ(times(merger.merge(clip(2, 1), {clip(0, 10)})), (T{{2, 0, 1}}));
        EXPECT_EQ(count(capture, "No mergeDelegate"), 2u);
    }
    auto maker = std::make_shared<PieceMaker>();
    merger.setMergeDelegate(maker);
    {
        maker->offBy1ulp = true;
        OSLogCapture capture;
        EXPECT_EQ(times(merger.merge(clip(2, 1), {clip(0, 10)})), (T{{2, 0, 1}}));
        EXPECT_EQ(count(capture, "mergeDelegate not setting correct values, existing clip was removed"), 2u);
    }
    {
        maker->offBy1ulp = false;
        maker->returnNone = true;
        OSLogCapture capture;
        // Both clips end at 3, so there is no tail, and the missing head gives a single line.
        merger.merge(clip(2, 1), {clip(0, 3)});
        EXPECT_EQ(count(capture, " No clip returned from mergeDelegate"), 1u);
    }
    {
        // An invalid clip returns the list untouched, not even sorted: the clip at 3 still comes
        // before the one at 0.
        auto a = clip(3, 1), b = clip(0, 1);
        OSLogCapture capture;
        EXPECT_EQ(merger.merge(clip(-1, 1), {a, b}), (BRClipMerger::Clips{a, b}));
        EXPECT_EQ(count(capture, "AudioSequence.add - clip invalid"), 1u);
        EXPECT_EQ(capture.messages().size(), 1u);
    }
    // The delegate is held weakly.
    maker.reset();
    // The test held the only strong reference, so the merger has no delegate left.
    EXPECT_FALSE(merger.mergeDelegate());
}

TEST_F(BRClipFileTest, WholeFileClipsAndOpeningByURL) {
    auto file = seconds(3);
    EXPECT_DOUBLE_EQ(BRFileClip(file, 0, 1, 0).duration(), 2);  // the rest after the offset
    EXPECT_DOUBLE_EQ(BRFileClip(file, 0, 0, 0).duration(), 3);
    // An offset past the end would leave 3 - 4 = -1 s, which is raised to 0.
    EXPECT_DOUBLE_EQ(BRFileClip(file, 0, 4, 0).duration(), 0);
    // Only a duration of exactly 0 asks for the rest of the file. Any other value is kept, even
    // one that makes the clip invalid.
    BRFileClip negative(file, 0, 0, -1);
    EXPECT_DOUBLE_EQ(negative.duration(), -1);
    EXPECT_FALSE(negative.isValid());

    {
        OSLogCapture capture;
        EXPECT_FALSE(BRFileClip::create(URL::fileURLWithPath(newPath())));
        EXPECT_TRUE(capture.messages().empty());
    }
    {
        const std::string garbage = newPath();
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the clip is opened.
        std::ofstream(garbage) << "not audio";
        OSLogCapture capture;
        EXPECT_FALSE(BRFileClip::create(URL::fileURLWithPath(garbage)));
        EXPECT_EQ(capture.messages().size(), 1u);
    }
    auto two = seconds(2);
    auto whole = BRFileClip::create(two->url());
    ASSERT_TRUE(whole);
    EXPECT_EQ(times({whole}), (std::vector<std::tuple<double, double, double>>{{0, 0, 2}}));
}

TEST_F(BRClipFileTest, SequenceMergesPiecesOnTheSameFile) {
    auto file = seconds(10);
    auto sequence = BRFileClipSequence::create({std::make_shared<BRFileClip>(file, 5, 0, 1),
                                                std::make_shared<BRFileClip>(file, 0, 0, 3)});
    EXPECT_EQ(sequence->clips().front()->time(), 0);
    // The new clip covers 2 to 4, so the clip 0 to 3 is cut back to 2 s and the one at 5 is left
    // alone, which makes three.
    sequence->add(std::make_shared<BRFileClip>(file, 2, 0, 2));
    ASSERT_EQ(sequence->clips().size(), 3u);
    EXPECT_DOUBLE_EQ(sequence->clips()[0]->duration(), 2);
    EXPECT_EQ(sequence->clips()[0]->audioFile(), file);
    EXPECT_NO_THROW(BRClipMerger::validateClips(sequence->clips()));

    OSLogCapture capture;
    // These two overlap between 1 and 2, so the whole list is refused with one log line and the
    // earlier three clips stay.
    sequence->setClips({std::make_shared<BRFileClip>(file, 0, 0, 2), std::make_shared<BRFileClip>(file, 1, 0, 2)});
    EXPECT_EQ(sequence->clips().size(), 3u);
    EXPECT_EQ(capture.messages().size(), 1u);
    // A refused list still gives a sequence, only an empty one.
    EXPECT_TRUE(BRFileClipSequence::create({std::make_shared<BRFileClip>(file, -1, 0, 2)})->clips().empty());
}
