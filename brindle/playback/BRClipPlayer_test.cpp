/*
 * Checks how a clip list turns into scheduled segments and sounding frames, from validation
 * through rounding to rendered output. Three tests look at the clip list, the frame arithmetic and
 * the recorded segments, and the last one renders audio and measures where each clip is heard. The
 * fixture builds constant-level files, so a loud frame means a clip is playing and its level tells
 * which file it came from.
 */
#include "brindle/playback/BRClipPlayer.hpp"

#include <filesystem>
#include <limits>

#include "brindle/playback/BRClipMerger.hpp"
#include "brindle/playback/testing/BRPlayerTesting.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/UUID.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
using Segment = std::tuple<double, double, double>;

// Notes each segment before passing it on unchanged, so the player still schedules real audio and
// can be rendered after its segments are inspected.
class RecordingClipPlayer : public BRClipPlayer {
public:
    std::vector<Segment> segments;

protected:
    void scheduleSegment(const std::shared_ptr<BRAudioFile>& file, double time, double offset,
                         double duration) override {
        segments.emplace_back(time, offset, duration);
        BRClipPlayer::scheduleSegment(file, time, offset, duration);
    }
};

class BRClipPlayerTest : public BRPlayerTestBase {
protected:
    // A mono file of `seconds` holding `value` throughout.
    std::shared_ptr<BRAudioFile> file(double rate, double seconds, float value = 0.5f) {
        // The cast truncates, so rate times seconds should come to a whole number: 44100 over 10 s
        // gives 441000 frames.
        const auto frames = static_cast<AVAudioFrameCount>(rate * seconds);
        const auto path = writeFile(rate, frames, 1, [value](AVAudioFrameCount, int) { return value; });
        return BRAudioFile::forReading(URL::fileURLWithPath(path));
    }
    // Clips share one 10 s file, made on first use, so offset plus duration has to stay within 10
    // for a clip that is meant to be valid.
    std::shared_ptr<FileClip> clip(double time, double offset, double duration) {
        if (!file_) file_ = file(44100, 10);
        return std::make_shared<BRFileClip>(file_, time, offset, duration);
    }
    static std::vector<double> times(const BRClipPlayer::Clips& clips) {
        std::vector<double> out;
        for (const auto& c : clips) out.push_back(c->time());
        return out;
    }
    // Hides the base class's function of the same name, which takes a node; the qualified call is
    // what reaches it.
    void rig(const std::shared_ptr<BRClipPlayer>& player) { BRPlayerTestBase::rig(player->avAudioNode()); }
    // [first, end) of the frames above a small level; (-1, -1) when there are none.
    static std::pair<long, long> sounding(const std::vector<float>& left) {
        // Tracks the first loud frame and one past the last. A silent gap between two loud
        // stretches would be swallowed, so callers pass a range holding a single clip.
        long first = -1, end = -1;
        for (std::size_t i = 0; i < left.size(); ++i)
            if (std::abs(left[i]) > 0.01f) {
                if (first < 0) first = static_cast<long>(i);
                end = static_cast<long>(i) + 1;
            }
        return {first, end};
    }

    std::shared_ptr<BRAudioFile> file_;
};
}  // namespace

// A refused list must leave the previous one in place, so each bad case is followed by a check
// that the times are still 0 and 2.
TEST_F(BRClipPlayerTest, SortsClipsAndRefusesBadOnesWithoutChange) {
    auto player = BRClipPlayer::create({clip(4, 0, 1), clip(0, 0, 1), clip(2, 0, 1)});
    ASSERT_TRUE(player);
    EXPECT_EQ(times(player->clips()), (std::vector<double>{0, 2, 4}));
    // The clip from 0 to 2 ends where the next begins: touching ends are not an overlap. The next
    // case, with a start at 1.5 inside that same clip, is.
    EXPECT_NO_THROW(player->setClipsOrThrow({clip(2, 0, 1), clip(0, 0, 2)}));
    EXPECT_EQ(times(player->clips()), (std::vector<double>{0, 2}));

    struct Case {
        BRClipPlayer::Clips clips;
        ClipMergeError error;
    } cases[] = {
        {{clip(0, 0, 2), clip(1.5, 0, 1)}, ClipMergeError::clipsOverlap},
        {{clip(0, -1, 2)}, ClipMergeError::clipInvalid},
    };
    for (const auto& c : cases) {
        try {
            player->setClipsOrThrow(c.clips);
            ADD_FAILURE() << "accepted";
        } catch (const NSError& error) {
            EXPECT_EQ(clipMergeError(error), c.error);
        }
        // A fresh capture for each case, so the count of one belongs to this setClips call alone.
        OSLogCapture capture;
        player->setClips(c.clips);
        EXPECT_EQ(capture.messages().size(), 1u);
        EXPECT_EQ(times(player->clips()), (std::vector<double>{0, 2}));
    }
    OSLogCapture capture;
    EXPECT_FALSE(BRClipPlayer::create({clip(0, 0, 2), clip(1, 0, 2)}));
    EXPECT_EQ(capture.messages().size(), 1u);
}

// Start and length are counted at the file's rate, the sample time at the output rate. An offset
// of 10.5 file frames becomes 11, a length of 2.5 becomes 3, and a time of half an output frame
// becomes 1. The length of 1e9 s exceeds 32 bits and is held at the maximum.
TEST_F(BRClipPlayerTest, SegmentFramesRoundHalvesAwayFromZero) {
    struct Case {
        double fileRate, outRate, time, offset, duration;
        std::int64_t startingFrame;
        AVAudioFrameCount frameCount;
        std::int64_t sampleTime;
    } cases[] = {
        {48000, 44100, 0, 0.5, 1.25, 24000, 60000, 0},
        {48000, 44100, 0, 10.5 / 48000, 1, 11, 48000, 0},
        {44100, 44100, 2, 0, 2.5 / 44100, 0, 3, 88200},
        {44100, 48000, 0.5 / 48000, 0, 1e9, 0, std::numeric_limits<AVAudioFrameCount>::max(), 1},
    };
    for (const auto& c : cases) {
        const auto f = BRClipPlayer::segmentFrames(c.fileRate, c.outRate, c.time, c.offset, c.duration);
        EXPECT_EQ(f.startingFrame, c.startingFrame) << c.offset;
        EXPECT_EQ(f.frameCount, c.frameCount) << c.duration;
        EXPECT_EQ(f.sampleTime, c.sampleTime) << c.time;
    }
}

TEST_F(BRClipPlayerTest, SchedulesFromThePositionAndOnlyOnceAfterPrepare) {
    auto player = std::make_shared<RecordingClipPlayer>();
    player->setClipsOrThrow({clip(3, 1, 4), clip(7, 0, 1)});
    player->setCurrentTime(5);
    player->prepare();
    // From position 5, the clip at 3 is 2 s in: it starts at once, at file offset 1 + 2 = 3, with
    // 4 - 2 = 2 s left. The clip at 7 is whole and waits 7 - 5 = 2 s.
    EXPECT_EQ(player->segments, (std::vector<Segment>{{0, 3, 2}, {2, 0, 1}}));
    rig(player);
    player->play();
    EXPECT_EQ(player->segments.size(), 2u);  // prepared: not scheduled again
    render(512);
    player->play();  // playing: schedules anew from the position reached
    EXPECT_EQ(player->segments.size(), 4u);
    // Rendering 512 frames moved the position to 5 + 512/44100, so the first clip's file offset
    // grows by the same amount.
    EXPECT_NEAR(std::get<1>(player->segments[2]), 3 + 512.0 / 44100, 1e-9);

    player->segments.clear();
    player->setClipsOrThrow({clip(1, 0, 4)});  // ends exactly at 5
    player->setCurrentTime(5);
    player->prepare();
    // A clip with nothing left after the position yields no segment at all, not one of zero
    // length.
    EXPECT_TRUE(player->segments.empty());
}

TEST_F(BRClipPlayerTest, ClipsSoundAtTheirFramesAndStopKeepsThePosition) {
    // A different rate forces conversion, and a different level tells this clip from the 0.5 one.
    auto other = file(48000, 1, 0.25f);
    auto player = BRClipPlayer::create({clip(0.02, 0, 0.01), std::make_shared<BRFileClip>(other, 0.05, 0, 0.01)});
    rig(player);
    player->play();
    // 4410 frames are 0.1 s, enough for both clips. The split at 2000 below falls in the silence
    // between frame 1323 and frame 2205, so each half holds one clip.
    auto left = render(4410);
    // The 44.1 kHz clip: exactly frames 882..1323.
    EXPECT_EQ(sounding({left.begin(), left.begin() + 2000}), (std::pair<long, long>{882, 1323}));
    EXPECT_FLOAT_EQ(left[1000], 0.5f);
    // The 48 kHz clip, converted: 441 output frames from 2205, give or take the converter's edges.
    auto [first, end] = sounding({left.begin() + 2000, left.end()});
    EXPECT_NEAR(first + 2000, 2205, 3);
    EXPECT_NEAR(end - first, 441, 6);
    EXPECT_NEAR(left[2400], 0.25f, 0.01f);

    // Stop at 12.3 s, then continue from there into a clip 0.05 s later.
    player->setClipsOrThrow({clip(12.35, 0, 0.01)});
    // The render above left the position at 0.1 s; from zero, 12.3 s of rendering ends at 12.3.
    player->setCurrentTime(0);
    player->play();
    render(static_cast<std::size_t>(12.3 * 44100));
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_NEAR(player->currentTime(), 12.3, 1e-9);
    player->play();
    // The clip is 12.35 - 12.3 = 0.05 s away, which is 2205 frames, and lasts 441. A position lost
    // by stopping would move or silence it.
    EXPECT_EQ(sounding(render(4410)), (std::pair<long, long>{2205, 2646}));

    // Moving a playing player leaves it stopped at the new position, so the render that follows is
    // silent.
    player->setPosition(20);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->currentTime(), 20);
    EXPECT_EQ(sounding(render(512)).first, -1);
}
