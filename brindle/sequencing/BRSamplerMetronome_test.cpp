/*
 * Renders the metronome offline and checks on which frame each click starts and how loud it is.
 * `make` builds the metronome and starts the engine, `render` appends output to `out_`, and
 * `onsets` finds the clicks there, so an index into `out_` is the frame number since the engine
 * started. The tests usually render 512 silent frames first, so that a start at the next buffer is
 * seen at frame 512 and not mistaken for frame 0.
 */
#include "brindle/sequencing/BRSamplerMetronome.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "brindle/audiofile/testing/BRAudioFileTestSupport.hpp"
#include "brindle/sequencing/BRPresetManager.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
// The levels differ so that an onset's level tells which sound played, and both are exact in
// binary floating point.
constexpr float kBeat = 0.25f, kDownBeat = 0.5f;
// Far shorter than a beat (22050 frames at 120 BPM), so silence separates the clicks and each one
// counts as an onset.
constexpr std::int64_t kClick = 100;

struct Onset {
    std::int64_t frame;
    float level;
};

// A metronome in an offline engine at 44100 Hz. The clicks are 100 frames of a constant level,
// one per sound, so each onset shows which sound played and on which frame.
class BRSamplerMetronomeTest : public BRAudioFileTestBase {
protected:
    void SetUp() override {
        BRAudioFileTestBase::SetUp();
        beat_ = write("beat.wav", {std::vector<float>(kClick, kBeat)});
        downBeat_ = write("down.wav", {std::vector<float>(kClick, kDownBeat)});
    }
    void TearDown() override {
        // The engine is started in `make`, so without a metronome there is nothing to stop.
        if (metronome_) engine_->stop();
        BRAudioFileTestBase::TearDown();
    }

    // Manual rendering has to be enabled before the engine starts, and the node attached before it
    // is connected. A second call in one test needs a new engine and an empty `out_`.
    BRSamplerMetronome& make(const std::optional<URL>& sound, const std::optional<URL>& downBeat) {
        metronome_ = std::make_shared<BRSamplerMetronome>(sound, downBeat);
        engine_->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, AVAudioFormat::standard(44100, 2),
                                           4096);
        engine_->attach(metronome_);
        engine_->connect(metronome_, engine_->mainMixerNode(), AVAudioFormat::standard(44100, 2));
        engine_->start();
        buffer_ = AVAudioPCMBuffer::create(engine_->manualRenderingFormat(), 4096);
        return *metronome_;
    }
    BRSamplerMetronome& make() { return make(beat_, downBeat_); }

    // Renders `frames` more in cycles of at most `cycle`; appends the left channel.
    void render(std::int64_t frames, AVAudioFrameCount cycle = 4096) {
        while (frames > 0) {
            // 177400 frames become 43 cycles of 4096 and one of 1272. `cycle` must not exceed
            // 4096, the engine's maximum and the buffer's size.
            const auto n = static_cast<AVAudioFrameCount>(std::min<std::int64_t>(cycle, frames));
            engine_->renderOffline(n, *buffer_);
            out_.insert(out_.end(), buffer_->floatChannelData()[0], buffer_->floatChannelData()[0] + n);
            frames -= n;
        }
    }
    // Frames where sound starts after silence, from `from` on.
    std::vector<Onset> onsets(std::size_t from = 0) const {
        std::vector<Onset> found;
        // Looks at the sample before `from` too, so a click already sounding there is not taken
        // for a new one. This relies on clicks of constant level; a sine may touch zero in the
        // middle of a sound.
        for (std::size_t i = from; i < out_.size(); ++i)
            if (out_[i] != 0 && (i == 0 || out_[i - 1] == 0)) found.push_back({static_cast<std::int64_t>(i), out_[i]});
        return found;
    }

    URL beat_ = URL::fileURLWithPath("/"), downBeat_ = URL::fileURLWithPath("/");
    std::shared_ptr<AVAudioEngine> engine_ = std::make_shared<AVAudioEngine>();
    std::shared_ptr<BRSamplerMetronome> metronome_;
    std::shared_ptr<AVAudioPCMBuffer> buffer_;
    std::vector<float> out_;
};

void expectOnsets(const std::vector<Onset>& got, const std::vector<Onset>& want) {
    // A fatal assertion leaves this helper, so the loop never indexes past `got`; the calling test
    // still goes on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].frame, want[i].frame) << "onset " << i;
        EXPECT_FLOAT_EQ(got[i].level, want[i].level) << "onset " << i;
    }
}
}  // namespace

TEST_F(BRSamplerMetronomeTest, ClicksEachBeatOnItsExactFrameWithTheDownBeatFirstInEveryBar) {
    auto& m = make();
    EXPECT_EQ(m.tempo(), 120);
    EXPECT_EQ(m.beatCount(), 4);
    EXPECT_FALSE(m.isPlaying());
    EXPECT_TRUE(aupreset::oneShot(*PresetLoading::preset(m)));
    render(512);
    m.play();
    EXPECT_TRUE(m.isPlaying());
    // Two bars of 4 * 22050 frames, and 1000 more to catch the down beat of the third.
    render(2 * 88200 + 1000);
    // Started at the next buffer, frame 512.
    expectOnsets(onsets(), {{512, kDownBeat},
                            {512 + 22050, kBeat},
                            {512 + 44100, kBeat},
                            {512 + 66150, kBeat},
                            {512 + 88200, kDownBeat},
                            {512 + 88200 + 22050, kBeat},
                            {512 + 88200 + 44100, kBeat},
                            {512 + 88200 + 66150, kBeat},
                            {512 + 2 * 88200, kDownBeat}});

    m.stop();
    EXPECT_FALSE(m.isPlaying());
    const std::size_t stoppedAt = out_.size();
    // The next beat would have come 22050 frames after the last down beat, well within these
    // 30000.
    render(30000);
    EXPECT_TRUE(onsets(stoppedAt).empty());
}

TEST_F(BRSamplerMetronomeTest, TheDownBeatLandsInsideTheBufferWhereTheBarWraps) {
    auto& m = make();
    render(512, 512);
    // 200 frames before the bar's end at 88200, so the wrap falls inside the next buffer of 512
    // and the down beat must sound 200 frames into it.
    BRTimelineSetTime(m.tap()->timeline(), 88000);
    m.play();
    render(512, 512);
    expectOnsets(onsets(512), {{512 + 200, kDownBeat}});

    // Rendering stays free of allocation over a whole beat, its click included.
    {
        AllocationCounter counter;
        // 50 * 512 is 25600 frames, more than a beat. The engine is called directly because
        // `render` grows `out_`, which would be counted.
        for (int i = 0; i < 50; ++i) engine_->renderOffline(512, *buffer_);
        EXPECT_EQ(counter.count(), 0u);
    }
}

TEST_F(BRSamplerMetronomeTest, ATempoChangeKeepsTheBeatPosition) {
    auto& m = make();
    // Stopped: beat 1.5 stays beat 1.5, the samples doubled.
    m.setBeatTime(1.5);
    EXPECT_NEAR(m.beatTime(), 1.5, 1e-6);
    m.setTempo(60);
    EXPECT_EQ(m.tempo(), 60);
    // The position moves from sample 33075 to 66150. It is held in whole samples, so the beat is
    // compared with a tolerance.
    EXPECT_NEAR(m.beatTime(), 1.5, 1e-4);
    m.setTempo(120);
    m.setBeatTime(0);

    // Playing: changed at beat 1.5, the next beat comes half a beat of 60 BPM later.
    render(512);
    m.play();
    // 1.5 beats at 120 BPM, which leaves the beat at 22050 behind.
    render(33075);
    // Stamped with the sample time rendering has reached, since offline rendering does not follow
    // the host clock that a call without a time would use.
    m.setTempo(60, AVAudioTime::withSampleTime(512 + 33075, 44100));
    const std::size_t changedAt = out_.size();
    // Beat 2 comes 22050 frames after the change and beat 3 only after 66150, so exactly one onset
    // is expected.
    render(44100);
    expectOnsets(onsets(changedAt), {{512 + 33075 + 22050, kBeat}});
}

TEST_F(BRSamplerMetronomeTest, RefusesBeatCountsAndTemposOutsideTheirRange) {
    auto& m = make();
    OSLogCapture capture;
    m.setBeatCount(33);
    EXPECT_TRUE(logged(capture, "Beats must be <= 32"));
    m.setBeatCount(-1);
    EXPECT_TRUE(logged(capture, "Beats must be >= 0"));
    for (double tempo : {0.0, -60.0, std::nan(""), double(INFINITY)}) m.setTempo(tempo);
    EXPECT_TRUE(logged(capture, "Tempo must be > 0"));
    // The refused calls must have left both values as the constructor set them.
    EXPECT_EQ(m.beatCount(), 4);
    EXPECT_DOUBLE_EQ(m.tempo(), 120);

    // No beats: no loop and no clicks.
    m.setBeatCount(0);
    EXPECT_EQ(m.beatCount(), 0);
    render(512);
    m.play();
    // As long as a whole bar of the former four beats, so a leftover trigger would be heard.
    render(88200);
    EXPECT_TRUE(onsets().empty());
    EXPECT_EQ(m.tap()->timeline()->loopEnd, 0u);
}

TEST_F(BRSamplerMetronomeTest, VolumesAreStoredAsBytesAndSentAsVelocities) {
    auto& m = make();
    EXPECT_EQ(m.beatVolume(), 1.0f);
    m.setBeatVolume(0.5f);
    // 0.5 * 255 is 127.5, cut to 127, so the volume reads back slightly below 0.5.
    EXPECT_EQ(m.beatVolume(), 127.0f / 255);
    m.setDownBeatVolume(2);  // saturates
    EXPECT_EQ(m.downBeatVolume(), 1.0f);
    render(512);
    m.play();
    // Reaches past the beat at 22050 but not the one at 44100.
    render(30000);
    // Byte 127 is velocity 63, so the beat sounds at 63/127 of its level.
    expectOnsets(onsets(), {{512, kDownBeat}, {512 + 22050, kBeat * 63 / 127}});
}

TEST_F(BRSamplerMetronomeTest, MissingFilesFallBackToTheOtherSoundOrTheDefaultBeeps) {
    OSLogCapture capture;
    const URL gone = at("gone.wav");
    // The beat sound stands in for a missing down beat.
    {
        auto& m = make(beat_, gone);
        EXPECT_TRUE(logged(capture, "File doesn't exist at " + gone.path()));
        EXPECT_EQ(m.downBeatSound()->path(), gone.path());
        render(512);
        m.play();
        render(23000);
        expectOnsets(onsets(), {{512, kBeat}, {512 + 22050, kBeat}});
        // A later sound with no file at all: silent, the preset kept.
        const auto kept = PresetLoading::preset(m);
        m.setSound(gone);
        // With neither file present the preset is not replaced, and the silence comes from the
        // sound flag that `click` checks.
        EXPECT_EQ(PresetLoading::preset(m), kept);
        const std::size_t from = out_.size();
        render(88200);
        EXPECT_TRUE(onsets(from).empty());
        // `TearDown` stops just the engine held at the end, so this one is stopped before it is
        // replaced.
        engine_->stop();
    }
    // No file: the synthesised beeps, an octave apart, and their files gone again.
    engine_ = std::make_shared<AVAudioEngine>();
    // Frame numbers start from 0 again with the new engine.
    out_.clear();
    auto& m = make(std::nullopt, std::nullopt);
    // The constructor itself writes, loads and removes the files, so they are gone before anything
    // is rendered.
    EXPECT_FALSE(FileManager::defaultManager().fileExists(NSTemporaryDirectory() + "highBeep.caf"));
    EXPECT_FALSE(FileManager::defaultManager().fileExists(NSTemporaryDirectory() + "lowBeep.caf"));
    render(512);
    m.play();
    // One beat and 2000 frames, enough for all 1719 frames of the second beep.
    render(22050 + 2000);
    const auto crossings = [&](std::size_t from) {
        int n = 0;
        // Counts upward zero crossings, one for each cycle.
        for (std::size_t i = from + 1; i < from + 1719; ++i) n += out_[i - 1] < 0 && out_[i] >= 0;
        return n;
    };
    float downPeak = 0, beatPeak = 0;
    // Both beeps hold full level between the fades, from frame 176 to 396. That spans more than
    // two cycles of the lower tone, so the peaks come close to 1 and 0.75.
    for (std::size_t i = 0; i < 1719; ++i) {
        downPeak = std::max(downPeak, std::abs(out_[512 + i]));
        beatPeak = std::max(beatPeak, std::abs(out_[512 + 22050 + i]));
    }
    EXPECT_GT(downPeak, 0.9f);
    EXPECT_NEAR(beatPeak, 0.75f, 0.05f);
    // 1046.5 Hz and 523.25 Hz over 1719 frames: about 41 and 20 cycles.
    EXPECT_NEAR(crossings(512), 41, 1);
    EXPECT_NEAR(crossings(512 + 22050), 20, 1);
    EXPECT_EQ(out_[511], 0.0f);
}
