// The instrument renders the same samples however a host splits its cycles: notes placed at frames
// on both layers, their envelopes and the balance of the layers, from an offline conductor, heard
// at the layers' output and at the final output through the default effects and through them all.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "brindle/testing/BRSplitInvariance.hpp"
#include "tessaline/testing/InstrumentRig.hpp"

namespace {

class InstrumentSplitTest : public InstrumentTest {
protected:
    // A fresh instrument for each render, set up by `configure`, heard at the output of its layers
    // or at the final output; the notes are sent before the first cycle, each waiting for the cycle
    // that holds its frame.
    BRSplitScene scene(bool finalOutput, std::function<void()> configure) {
        return [this, finalOutput, configure](AVAudioFrameCount maximumFrames) -> BRSplitRender {
            if (engine) engine->stop();
            conductor.reset();
            BRManager::stop(nullptr);
            BRManager::shutdown();
            makeConductor();
            set(BaseParameter::attack, 0.3f);
            set(BaseParameter::release, 0.3f);
            if (configure) configure();
            conductor->applyPendingChanges();  // before the first cycle, not when the control thread gets to it
            startRendering(maximumFrames, finalOutput ? nullptr : conductor->instrument->core);
            auto& core = *conductor->instrument->core;
            const struct {
                std::uint32_t at;
                bool on;
                std::uint8_t note;
            } notes[] = {{37, true, 69}, {3001, true, 76}, {9003, false, 69}, {14011, false, 76}};
            for (const auto& n : notes) {
                if (n.on) {
                    core.playLayer1(n.note, 100, 0, n.at);
                    core.playLayer2(n.note, 100, 0, n.at);
                } else {
                    core.stopLayer1(n.note, 0, n.at);
                    core.stopLayer2(n.note, 0, n.at);
                }
            }
            return [this](AVAudioFrameCount frames, BRSplitFrames& out) {
                ASSERT_EQ(engine->renderOffline(frames, *buffer), AVAudioEngineManualRenderingStatus::success);
                out.resize(2);
                for (int c = 0; c < 2; ++c)
                    out[c].insert(out[c].end(), buffer->floatChannelData()[c], buffer->floatChannelData()[c] + frames);
            };
        };
    }
};

}  // namespace

TEST_F(InstrumentSplitTest, RendersTheSameSamplesInAnyCycles) {
    // Every effect on, each with its ramp or LFO moving while the notes play.
    const auto everyEffect = [this] {
        set(BaseParameter::tremoloDepth, 0.7f);
        set(BaseParameter::phaserEnable, 1);
        set(BaseParameter::phaserSpeed, 0.8f);
        set(BaseParameter::phaserFeedback, 0.6f);
        set(BaseParameter::autopanAmount, 0.8f);
        set(BaseParameter::delayEnable, 1);
        set(BaseParameter::delayTime, 0.3f);
        set(BaseParameter::delayFeedback, 0.5f);
        set(BaseParameter::delayMix, 0.6f);
        set(BaseParameter::verbEnable, 1);
        set(BaseParameter::verbSize, 0.8f);
        set(BaseParameter::verbMix, 0.5f);
        set(BaseParameter::limiterAmount, 0.8f);
        set(BaseParameter::layer1Pan, 0.2f);
        set(BaseParameter::layer2Pan, 0.9f);
        set(BaseParameter::filterEnable, 1);
        set(BaseParameter::mainVolume, 0.6f);
    };
    const std::pair<const char*, BRSplitScene> rows[] = {
        {"the layers", scene(false, nullptr)},
        {"the final output, default effects", scene(true, nullptr)},
        {"the final output, every effect on", scene(true, everyEffect)},
    };
    for (const auto& [name, rowScene] : rows) {
        SCOPED_TRACE(name);
        BRExpectSplitInvariant({"Instrument", rowScene, 22050});
    }
}
