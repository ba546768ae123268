/*
 * Lets a test play a node without audio hardware and get the result as plain samples. Construct
 * the rig, call start with the node, then call render as often as needed; each call continues
 * where the last one ended. The measuring functions are static and work on the returned vectors.
 */
#pragma once
// Renders the framework's graph offline for sampler tests: a fresh shared engine, a node as the
// output, and measurements of what came out.
#include <cmath>
#include <memory>
#include <vector>

#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"

struct BRSamplerGraphRig {
    std::shared_ptr<AVAudioEngine> engine = std::make_shared<AVAudioEngine>();
    std::shared_ptr<AVAudioPCMBuffer> buffer;

    BRSamplerGraphRig() { BRManager::setEngine(engine); }
    // Leaves a new engine behind, so the next test does not inherit this one.
    ~BRSamplerGraphRig() {
        engine->stop();
        BRManager::setEngine(std::make_shared<AVAudioEngine>());
    }

    void start(const std::shared_ptr<BRNode>& output) {
        BRManager::setOutput(output);
        // Manual mode comes before the buffer, whose format is read from the engine, and before
        // the start. 512 is the most frames per call, which render() keeps to.
        engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 512);
        buffer = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), 512);
        engine->start();
    }

    // The left channel of the next `seconds`.
    std::vector<float> render(double seconds) {
        std::vector<float> out;
        auto frames = static_cast<std::size_t>(seconds * 44100);
        while (out.size() < frames) {
            // Full blocks and then the rest: 0.3 s is 13230 frames, so 25 blocks of 512 and one of
            // 430.
            auto n = static_cast<AVAudioFrameCount>(std::min<std::size_t>(512, frames - out.size()));
            engine->renderOffline(n, *buffer);
            // Copied at once, since the next pass reuses the buffer.
            out.insert(out.end(), buffer->floatChannelData()[0], buffer->floatChannelData()[0] + n);
        }
        return out;
    }

    // The end is clamped to the length, and an empty range gives 0 instead of a division by zero.
    static float rms(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
        to = std::min(to, x.size());
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
        return to > from ? static_cast<float>(std::sqrt(sum / double(to - from))) : 0.0f;
    }
    // From the upward zero crossings between the first and the last one.
    static double frequency(const std::vector<float>& x) {
        // Crossings at 100, 200 and 300 are two periods in 200 samples, so 44100 * 2 / 200 = 441
        // Hz. Fewer than two crossings give 0.
        std::size_t first = 0, last = 0, count = 0;
        for (std::size_t i = 1; i < x.size(); ++i)
            if (x[i - 1] < 0 && x[i] >= 0) {
                if (count++ == 0) first = i;
                last = i;
            }
        return count > 1 ? 44100.0 * double(count - 1) / double(last - first) : 0.0;
    }
};
