/*
 * Checks the tap against a recorder unit rendered buffer by buffer: which phase runs the block,
 * how a start inside a buffer arrives as an offset, and what is refused. The rig's block stores
 * each callback together with the unit's render count at that moment, which tells pre-render from
 * post-render.
 */
#include "brindle/sequencing/BRTimelineTap.hpp"

#include <gtest/gtest.h>

#include <array>

#include "brindle/testing/BRMIDIRecordingUnit.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {

struct Seen {
    double position;
    UInt32 offset, frames;
    int rendersBefore;  // the unit's renders when the block ran
};

struct TapRig : BRMIDIRecordingRig {
    std::array<Seen, 64> seen{};
    std::size_t count = 0;
    // Declared last, so it is destroyed before the array and counter its block writes to.
    std::shared_ptr<BRTimelineTap> tap;

    explicit TapRig(bool preRender) {
        pull({recorderNode});
        tap = BRTimelineTap::initWithNode(recorderNode, [this](BRTimeline*, const AudioTimeStamp* ts, UInt32 offset,
                                                               UInt32 frames, AudioBufferList*) {
            if (count < seen.size()) seen[count++] = {ts->mSampleTime, offset, frames, recorder().renders()};
        });
        tap->setPreRender(preRender);
    }
};

TEST(BRTimelineTap, RendersTheTimelineOncePerBufferBeforeOrAfterTheUnit) {
    for (bool pre : {false, true}) {
        SCOPED_TRACE(pre ? "pre-render" : "post-render");
        TapRig r(pre);
        ASSERT_TRUE(r.tap && r.tap->renderTap());
        EXPECT_EQ(r.tap->preRender(), pre);
        EXPECT_EQ(r.tap->asbd().mSampleRate, 44100);
        // A start needs one render behind it; without this one it would wait out its time limit
        // and fail.
        r.render(512);
        ASSERT_TRUE(BRTimelineStart(r.tap->timeline()));
        r.render(512, 3);
        ASSERT_EQ(r.count, 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(r.seen[i].position, 512.0 * static_cast<double>(i));
            EXPECT_EQ(r.seen[i].frames, 512u);
            // The warm-up render counts as 1. For the first recorded buffer the count is therefore
            // still 1 before the unit renders and 2 after; for the third it is 3 and 4.
            EXPECT_EQ(r.seen[i].rendersBefore, static_cast<int>(i) + (pre ? 1 : 2));
        }
    }
}

TEST(BRTimelineTap, AStartInsideABufferReachesTheBlockAsItsOffset) {
    TapRig r(true);
    r.render(512);
    AudioTimeStamp start;
    start.mSampleTime = 512 + 100;
    start.mFlags = kAudioTimeStampSampleTimeValid;
    BRTimelineStartAtTime(r.tap->timeline(), start);
    r.render(512);
    ASSERT_EQ(r.count, 1u);
    EXPECT_EQ(r.seen[0].offset, 100u);
    // The buffer covers samples 512 to 1023 and the start is at 612, so 512 - 100 = 412 frames
    // remain.
    EXPECT_EQ(r.seen[0].frames, 412u);
    EXPECT_EQ(r.seen[0].position, 0);

    // Destroyed while the unit keeps rendering: the notification is gone first.
    r.tap.reset();
    r.render(512, 2);
    EXPECT_EQ(r.count, 1u);
}

TEST(BRTimelineTap, RefusesObjectsWithoutAUnit) {
    OSLogCapture capture;
    auto mixer = std::make_shared<AVAudioMixerNode>();
    EXPECT_FALSE(BRTimelineTap::initWithNode(mixer, {}));
    // A null unit has no format to read, so setup ends before a notification is installed.
    EXPECT_FALSE(BRTimelineTap::initWithAudioUnit(nullptr, {}));
    bool node = false, unit = false;
    for (const auto& m : capture.messages()) {
        node |= m.find("doesn't have an accessible audioUnit, can't set render notify!") != std::string::npos;
        unit |= m.find("BRTimingTap initWithAudioUnit get kAudioUnitProperty_StreamFormat status = ") !=
                std::string::npos;
    }
    EXPECT_TRUE(node);
    EXPECT_TRUE(unit);
}

}  // namespace
