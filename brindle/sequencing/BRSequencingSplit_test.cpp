// The step sequencer sends every message once, at the same position, however a host splits its
// cycles. Its messages are heard one cycle after their position (see the README), a latency that
// follows the cycle sizes; so the scene renders the sequencer and its target outside a graph,
// where a message sent with an offset lands on its own position, and records what arrives.
#include <gtest/gtest.h>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/sequencing/BRSequencerEngine.hpp"
#include "brindle/sequencing/BRTimeline.hpp"
#include "brindle/testing/BRMIDIRecordingUnit.hpp"
#include "brindle/testing/BRSplitInvariance.hpp"
#include "platform/audiotoolbox/AudioBufferList.hpp"

namespace {

// Channel 0: at each message's frame, the sum of its bytes as one number (so a message sent
// twice reads as another).
BRSplitScene sequencerScene(bool looping) {
    return [looping](AVAudioFrameCount maximumFrames) -> BRSplitRender {
        struct State {
            std::shared_ptr<BRSequencerEngine> seq =
                std::make_shared<BRSequencerEngine>(BRComponentDescription::instrument("sqcr"));
            std::shared_ptr<BRMIDIRecordingUnit> recorder =
                std::make_shared<BRMIDIRecordingUnit>(BRMIDIRecordingUnit::description());
            AudioBufferListPtr buffers;
            AudioTimeStamp ts{};
            std::size_t seen = 0;
        };
        auto state = std::make_shared<State>();
        state->buffers = AudioBufferListCreate(2, maximumFrames * 4);
        state->ts.mFlags = kAudioTimeStampSampleTimeValid;
        for (AUAudioUnit* unit : {static_cast<AUAudioUnit*>(state->seq.get()), static_cast<AUAudioUnit*>(state->recorder.get())}) {
            unit->setMaximumFramesToRender(maximumFrames);
            EXPECT_TRUE(unit->allocateRenderResourcesAndReturnError(nullptr));
        }
        BRSequencerEngine& seq = *state->seq;
        seq.setTarget(std::static_pointer_cast<AUAudioUnit>(state->recorder));
        seq.setLength(2);  // 44100 frames at 120 BPM
        const double frame = 1.0 / 22050;
        // 120 messages a pass: the one long render sends two renders' worth at once, and the
        // target holds at most 256 past its cycle.
        for (int k = 0; k < 40; ++k) {
            seq.addMIDINote(static_cast<std::uint8_t>(40 + k), 100, (k * 1100 + 7) * frame, (100 + 20 * k) * frame);
            seq.addMIDIEvent(0xB0, 1, static_cast<std::uint8_t>(k), (k * 1100 + 550) * frame);
        }
        seq.setLoopEnabled(looping);
        seq.start();
        return [state](AVAudioFrameCount frames, BRSplitFrames& out) {
            out.resize(1);
            const auto start = static_cast<std::int64_t>(state->ts.mSampleTime);
            for (AUAudioUnit* unit : {static_cast<AUAudioUnit*>(state->seq.get()), static_cast<AUAudioUnit*>(state->recorder.get())}) {
                AudioUnitRenderActionFlags flags = 0;
                ASSERT_EQ(unit->renderBlock()(&flags, &state->ts, frames, 0, state->buffers.get(), {}), noErr);
            }
            state->ts.mSampleTime += frames;
            out[0].resize(out[0].size() + frames, 0.0f);
            const auto messages = state->recorder->messages();
            for (; state->seen < messages.size(); ++state->seen) {
                const auto& m = messages[state->seen];
                ASSERT_GE(m.frame, start);
                ASSERT_LT(m.frame, start + frames);
                out[0][static_cast<std::size_t>(m.frame)] += float(m.status * 65536 + m.data1 * 256 + m.data2);
            }
        };
    };
}

// A timeline started at a sample time, looping: channel 0 holds, at each frame the callback
// passes, the position of that frame plus one (0 where it does not run).
BRSplitScene timelineScene() {
    return [](AVAudioFrameCount) -> BRSplitRender {
        struct State {
            BRTimeline timeline;
            std::vector<float>* out = nullptr;
            std::size_t base = 0;  // the first frame of the render in progress
            double clock = 0;
            static AudioTimeStamp stamp(double sample) {
                AudioTimeStamp t;
                t.mSampleTime = sample;
                t.mHostTime = 1000000000000ull + static_cast<std::uint64_t>(std::llround(sample / 44100 * 1e9));
                t.mFlags = kAudioTimeStampSampleHostTimeValid;
                return t;
            }
        };
        auto state = std::make_shared<State>();
        AudioStreamBasicDescription format;
        format.mSampleRate = 44100;
        auto callback = [](void* ref, const AudioTimeStamp* ts, UInt32 frames, UInt32 offset, AudioBufferList*) {
            auto& s = *static_cast<State*>(ref);
            for (UInt32 k = 0; k < frames; ++k) (*s.out)[s.base + offset + k] = static_cast<float>(ts->mSampleTime + k + 1);
        };
        EXPECT_EQ(BRTimelineInit(&state->timeline, format, callback, state.get()), 0);
        BRTimelineSetLoop(&state->timeline, 500, 2900);
        BRTimelineStartAtTime(&state->timeline, State::stamp(1234));
        return [state](AVAudioFrameCount frames, BRSplitFrames& out) {
            out.resize(1);
            state->base = out[0].size();
            out[0].resize(out[0].size() + frames, 0.0f);
            state->out = &out[0];
            const auto t = State::stamp(state->clock);
            BRTimelineRender(&state->timeline, &t, frames, nullptr);
            state->clock += frames;
        };
    };
}

std::vector<BRSplitCase> cases() {
    return {
        {"StepSequencerLooping", sequencerScene(true), 66150},
        {"StepSequencerOnePass", sequencerScene(false), 66150},
        {"Timeline", timelineScene(), 22050},
    };
}

class BRSequencingSplit : public BRSplitInvariance {};
TEST_P(BRSequencingSplit, SendsTheSameMessagesInAnyCycles) { BRExpectSplitInvariant(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Sequencing, BRSequencingSplit, ::testing::ValuesIn(cases()), BRSplitCaseName);

}  // namespace
