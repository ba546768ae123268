/*
 * A test fixture that plays a sampler through an engine rendered by hand, so tests pull audio as
 * fast as they ask for it. SetUp wires the sampler to the main mixer and starts the engine; a test
 * then triggers notes and calls `render`, which continues from where the last call stopped.
 */
#pragma once
// The system sampler in an offline engine at 44.1 kHz stereo, with a temporary folder for the
// files a test writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"
#include "platform/avfoundation/AVAudioUnitSampler.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/UUID.hpp"

class SamplerRig : public ::testing::Test {
protected:
    void SetUp() override {
        // The UUID gives each test its own folder, so tests running in parallel do not share
        // files.
        dir_ = NSTemporaryDirectory() + "sampler-" + UUID().uuidString();
        std::filesystem::create_directories(dir_);
        // Manual rendering is chosen before the engine starts, and the sampler is attached before
        // it is connected. The 1024 here is the largest cycle `render` may request.
        engine_->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, AVAudioFormat::standard(44100, 2),
                                           1024);
        engine_->attach(sampler_);
        engine_->connect(sampler_, engine_->mainMixerNode(), AVAudioFormat::standard(44100, 2));
        engine_->start();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Rendered in cycles of at most 1024 frames.
    std::shared_ptr<AVAudioPCMBuffer> render(AVAudioFrameCount frames = 512) {
        auto all = AVAudioPCMBuffer::create(engine_->manualRenderingFormat(), frames);
        auto b = AVAudioPCMBuffer::create(engine_->manualRenderingFormat(), 1024);
        for (AVAudioFrameCount done = 0; done < frames;) {
            // For 1500 frames the cycles are 1024 and then 476, each copied after the frames
            // already done.
            const AVAudioFrameCount n = std::min<AVAudioFrameCount>(1024, frames - done);
            EXPECT_EQ(engine_->renderOffline(n, *b), AVAudioEngineManualRenderingStatus::success);
            for (int c = 0; c < 2; ++c)
                std::copy(b->floatChannelData()[c], b->floatChannelData()[c] + n, all->floatChannelData()[c] + done);
            done += n;
        }
        all->setFrameLength(frames);
        return all;
    }

    std::string dir_;
    std::shared_ptr<AVAudioEngine> engine_ = std::make_shared<AVAudioEngine>();
    std::shared_ptr<AVAudioUnitSampler> sampler_ = std::make_shared<AVAudioUnitSampler>();
};
