#pragma once
// Split invariance: a scene rendered as one long render must come out the same when a host splits
// the same frames into other cycles. A case builds a fresh scene for every render; the harness
// renders it once in one call and again under each schedule, and compares the samples exactly or,
// where a block size is part of the algorithm, the onsets to the frame.
//
//   class BRGeneratorSplit : public BRSplitInvariance {};
//   TEST_P(BRGeneratorSplit, RendersTheSameInAnyCycles) { BRExpectSplitInvariant(GetParam()); }
//   INSTANTIATE_TEST_SUITE_P(Generators, BRGeneratorSplit, ::testing::ValuesIn(cases()), BRSplitCaseName);
//
// with `cases()` a table of `BRSplitCase` rows (a fixture of its own per table, since a suite's
// instantiation runs every test of its fixture).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioFormat.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"

// What a scene rendered: one vector of samples per channel (or per recorded stream).
using BRSplitFrames = std::vector<std::vector<float>>;
// A fresh scene at its first frame: each call renders the next `frames` frames (never more than
// the maximum the scene was made for) and appends them to `out`, one vector per channel.
using BRSplitRender = std::function<void(AVAudioFrameCount frames, BRSplitFrames& out)>;
// Builds a fresh scene whose cycles hold at most `maximumFrames` frames.
using BRSplitScene = std::function<BRSplitRender(AVAudioFrameCount maximumFrames)>;

// How a host splits `total` frames into cycles.
struct BRSplitSchedule {
    const char* name;
    std::function<std::vector<AVAudioFrameCount>(AVAudioFrameCount total)> cycles;
};

namespace br_split {
inline std::vector<AVAudioFrameCount> repeating(AVAudioFrameCount total, const std::vector<AVAudioFrameCount>& sizes) {
    std::vector<AVAudioFrameCount> out;
    for (AVAudioFrameCount done = 0, i = 0; done < total; ++i) {
        const AVAudioFrameCount n = std::min(sizes[i % sizes.size()], total - done);
        out.push_back(n);
        done += n;
    }
    return out;
}
// Sizes 1...4096 from a fixed seed; the modulo keeps the sequence the same on every library.
inline std::vector<AVAudioFrameCount> random(AVAudioFrameCount total) {
    std::mt19937 rng(50);
    std::vector<AVAudioFrameCount> out;
    for (AVAudioFrameCount done = 0; done < total;) {
        const AVAudioFrameCount n = std::min<AVAudioFrameCount>(1 + rng() % 4096, total - done);
        out.push_back(n);
        done += n;
    }
    return out;
}
}  // namespace br_split

// The schedules every case is checked under.
inline const std::vector<BRSplitSchedule>& BRSplitSchedules() {
    using br_split::repeating;
    static const std::vector<BRSplitSchedule> all = {
        {"fixed 16", [](AVAudioFrameCount t) { return repeating(t, {16}); }},
        {"fixed 64", [](AVAudioFrameCount t) { return repeating(t, {64}); }},
        {"fixed 256", [](AVAudioFrameCount t) { return repeating(t, {256}); }},
        {"fixed 4096", [](AVAudioFrameCount t) { return repeating(t, {4096}); }},
        {"alternating 1024/16", [](AVAudioFrameCount t) { return repeating(t, {1024, 16}); }},
        {"alternating 300/1000", [](AVAudioFrameCount t) { return repeating(t, {300, 1000}); }},
        {"random 1..4096", [](AVAudioFrameCount t) { return br_split::random(t); }},
    };
    return all;
}

enum class BRSplitMatch {
    samples,  // every sample equal
    onsets,   // the frames where each channel starts to sound equal
};

// One row of a table.
struct BRSplitCase {
    std::string name;  // letters, digits and underscores (a test name)
    BRSplitScene scene;
    AVAudioFrameCount frames = 22050;
    BRSplitMatch match = BRSplitMatch::samples;
    // Onsets: a channel starts to sound where its magnitude rises above `onsetLevel` after at
    // least `onsetQuiet` frames at or below it (or from the start).
    float onsetLevel = 1e-3f;
    AVAudioFrameCount onsetQuiet = 32;
};

inline void PrintTo(const BRSplitCase& row, std::ostream* os) { *os << row.name; }
inline std::string BRSplitCaseName(const ::testing::TestParamInfo<BRSplitCase>& info) { return info.param.name; }

// Renders a fresh scene in the given cycles.
inline BRSplitFrames BRSplitRenderScene(const BRSplitScene& scene, const std::vector<AVAudioFrameCount>& cycles) {
    const AVAudioFrameCount maximum = cycles.empty() ? 1 : *std::max_element(cycles.begin(), cycles.end());
    BRSplitFrames out;
    BRSplitRender render = scene(maximum);
    for (AVAudioFrameCount n : cycles) render(n, out);
    return out;
}

// The frames where a channel starts to sound.
inline std::vector<AVAudioFrameCount> BRSplitOnsets(const std::vector<float>& x, float level, AVAudioFrameCount quiet) {
    std::vector<AVAudioFrameCount> out;
    AVAudioFrameCount silent = quiet;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) > level) {
            if (silent >= quiet) out.push_back(static_cast<AVAudioFrameCount>(i));
            silent = 0;
        } else {
            ++silent;
        }
    }
    return out;
}

// Expects `split` to match `whole` as the case asks, naming the first difference.
inline void BRExpectSplitMatches(const BRSplitCase& row, const BRSplitFrames& whole, const BRSplitFrames& split) {
    ASSERT_EQ(split.size(), whole.size()) << "channels";
    for (std::size_t c = 0; c < whole.size(); ++c) {
        ASSERT_EQ(split[c].size(), whole[c].size()) << "frames of channel " << c;
        if (row.match == BRSplitMatch::samples) {
            std::size_t differ = 0, first = whole[c].size();
            for (std::size_t i = 0; i < whole[c].size(); ++i)
                if (std::memcmp(&whole[c][i], &split[c][i], sizeof(float)) != 0 &&
                    !(std::isnan(whole[c][i]) && std::isnan(split[c][i]))) {
                    if (!differ) first = i;
                    ++differ;
                }
            EXPECT_EQ(differ, 0u) << "channel " << c << ": " << differ << " samples differ, the first at frame " << first
                                  << " (" << (first < whole[c].size() ? whole[c][first] : 0) << " in one render, "
                                  << (first < whole[c].size() ? split[c][first] : 0) << " split)";
        } else {
            EXPECT_EQ(BRSplitOnsets(split[c], row.onsetLevel, row.onsetQuiet),
                      BRSplitOnsets(whole[c], row.onsetLevel, row.onsetQuiet))
                << "onsets of channel " << c;
        }
    }
}

// Renders the case once in one call and under every schedule, and compares.
inline void BRExpectSplitInvariant(const BRSplitCase& row) {
    const BRSplitFrames whole = BRSplitRenderScene(row.scene, {row.frames});
    ASSERT_FALSE(whole.empty());
    bool sounds = false;
    for (const auto& channel : whole)
        for (float v : channel) sounds = sounds || v != 0;
    ASSERT_TRUE(sounds) << "a silent scene compares nothing";
    for (const auto& schedule : BRSplitSchedules()) {
        SCOPED_TRACE(schedule.name);
        BRExpectSplitMatches(row, whole, BRSplitRenderScene(row.scene, schedule.cycles(row.frames)));
    }
}

// The fixture of a table's test: each row is one case, on a fresh holder, the format restored after.
template <class Row>
class BRSplitTableTest : public BRGraphTest, public ::testing::WithParamInterface<Row> {
protected:
    void TearDown() override {
        BRGraphTest::TearDown();
        BRSettings::setAudioFormat(BRSettings::defaultAudioFormat());
    }
};
using BRSplitInvariance = BRSplitTableTest<BRSplitCase>;

// A scene on the holder's engine in offline manual rendering: the holder is reset and given the
// format, `build` makes the graph and returns the node to hear (sent to the main mixer), and
// `start` (if any) runs once the engine has started, before the first render. The output's
// channels are what the scene renders.
inline BRSplitScene BRSplitGraphScene(std::function<std::shared_ptr<BRNode>()> build, double sampleRate = 44100,
                                      AVAudioChannelCount channels = 2,
                                      std::function<void(const std::shared_ptr<BRNode>&)> start = nullptr) {
    return [=](AVAudioFrameCount maximumFrames) -> BRSplitRender {
        struct State {
            std::shared_ptr<BRNode> node;
            std::shared_ptr<AVAudioPCMBuffer> buffer;
            ~State() {
                BRManager::engine()->stop();
                node.reset();
                BRManager::shutdown();
            }
        };
        BRManager::stop(nullptr);
        BRManager::shutdown();
        BRManager::setInternalConnections({});
        BRSettings::setAudioFormat(AVAudioFormat::standard(sampleRate, channels));
        auto state = std::make_shared<State>();
        auto engine = BRManager::engine();
        engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(),
                                          maximumFrames);
        state->node = build();
        engine->connect(state->node->avAudioUnitOrNode(), engine->mainMixerNode(), BRSettings::audioFormat());
        engine->start();
        if (start) start(state->node);
        state->buffer = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), maximumFrames);
        return [state](AVAudioFrameCount frames, BRSplitFrames& out) {
            const auto status = BRManager::engine()->renderOffline(frames, *state->buffer);
            ASSERT_EQ(status, AVAudioEngineManualRenderingStatus::success);
            const auto channelCount = state->buffer->format()->channelCount();
            out.resize(channelCount);
            for (AVAudioChannelCount c = 0; c < channelCount; ++c)
                out[c].insert(out[c].end(), state->buffer->floatChannelData()[c],
                              state->buffer->floatChannelData()[c] + frames);
        };
    };
}
