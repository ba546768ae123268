/*
 * Feeds known constant levels through a chain of units and lets a test read single output samples.
 * The constructor sets up manual rendering and fills the source buffer, chain wires the units and
 * starts the engine, and render then overwrites the output buffer that at reads.
 */
#pragma once
// An offline engine for unit tests: the input node plays a constant per channel (DC), units are
// chained between the input and the main mixer, and `render` pulls one cycle.
#include <memory>
#include <vector>

#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioInputNode.hpp"
#include "platform/avfoundation/AVAudioMixerNode.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"
#include "platform/avfoundation/AVAudioUnit.hpp"

struct BROfflineRig {
    std::shared_ptr<AVAudioEngine> engine = std::make_shared<AVAudioEngine>();
    std::shared_ptr<AVAudioFormat> format;
    std::vector<float> dc;
    std::shared_ptr<AVAudioPCMBuffer> source, output;

    // The size of levels is read for format before the vector is moved into dc. This relies on
    // format being declared ahead of dc, since members are initialised in declaration order.
    explicit BROfflineRig(std::vector<float> levels, AVAudioFrameCount maxFrames = 4096)
        : format(AVAudioFormat::standard(44100, static_cast<AVAudioChannelCount>(levels.size()))),
          dc(std::move(levels)) {
        engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, format, maxFrames);
        source = AVAudioPCMBuffer::create(format, maxFrames);
        output = AVAudioPCMBuffer::create(format, maxFrames);
        for (std::size_t c = 0; c < dc.size(); ++c)
            for (AVAudioFrameCount i = 0; i < maxFrames; ++i) source->floatChannelData()[c][i] = dc[c];
        // The block keeps a pointer to this rig, so the rig must stay at the same address while
        // its engine can render.
        engine->inputNode()->setManualRenderingInputPCMFormat(
            format, [this](AVAudioFrameCount) { return source->audioBufferList(); });
    }

    // input → units… → main mixer; the engine is started.
    void chain(const std::vector<std::shared_ptr<AVAudioNode>>& units) {
        // Each unit is connected to the one before it; with an empty list the input goes straight
        // to the mixer.
        std::shared_ptr<AVAudioNode> previous = engine->inputNode();
        for (const auto& u : units) {
            engine->attach(u);
            engine->connect(previous, u, format);
            previous = u;
        }
        engine->connect(previous, engine->mainMixerNode(), format);
        engine->start();
    }

    // Frames may not exceed maxFrames, and frame should lie below frames to read a sample of this
    // cycle.
    float render(AVAudioFrameCount frames, std::size_t channel = 0, AVAudioFrameCount frame = 0) {
        engine->renderOffline(frames, *output);
        return output->floatChannelData()[channel][frame];
    }
    float at(std::size_t channel, AVAudioFrameCount frame) const { return output->floatChannelData()[channel][frame]; }

    static std::shared_ptr<AVAudioUnit> instantiate(const AudioComponentDescription& desc) {
        std::shared_ptr<AVAudioUnit> unit;
        // The callback writes to a local by reference, so it has to run before instantiate
        // returns.
        AVAudioUnit::instantiate(desc, 0, [&](std::shared_ptr<AVAudioUnit> u, std::optional<NSError>) { unit = u; });
        return unit;
    }
};
