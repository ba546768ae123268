// The instrument's voices render the same samples however a host splits its cycles: notes placed
// at frames on both layers, their envelopes and the balance of the layers, from an offline conductor.
#include <gtest/gtest.h>

#include "brindle/testing/BRSplitInvariance.hpp"
#include "tessaline/testing/InstrumentRig.hpp"

namespace {

class InstrumentSplitTest : public InstrumentTest {
protected:
    // A fresh instrument for each render, heard at the output of its layers; the notes are sent
    // before the first cycle, each waiting for the cycle that holds its frame.
    BRSplitScene scene() {
        return [this](AVAudioFrameCount maximumFrames) -> BRSplitRender {
            if (engine) engine->stop();
            conductor.reset();
            BRManager::stop(nullptr);
            BRManager::shutdown();
            makeConductor();
            set(BaseParameter::attack, 0.3f);
            set(BaseParameter::release, 0.3f);
            conductor->applyPendingChanges();  // before the first cycle, not when the control thread gets to it
            startRendering(maximumFrames, conductor->instrument->core);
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

TEST_F(InstrumentSplitTest, TheLayersRenderTheSameSamplesInAnyCycles) {
    BRExpectSplitInvariant({"Instrument", scene(), 22050});
}
