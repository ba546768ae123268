#pragma once
// The players' test rig: float files written in the temporary directory (removed after each test),
// an offline engine playing a node into the main mixer, and main-queue pumping for completions.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/foundation/UUID.hpp"
#include "platform/testing/AllocationCounter.hpp"

class BRPlayerTestBase : public BRGraphTest {
protected:
    void TearDown() override {
        for (const auto& p : paths_) std::filesystem::remove(p);
        BRGraphTest::TearDown();
    }
    std::string newPath(const char* ext = ".wav") {
        paths_.push_back(NSTemporaryDirectory() + "player-" + UUID().uuidString() + ext);
        return paths_.back();
    }
    // A float file whose sample on channel c of frame i is value(i, c); answers its path.
    std::string writeFile(double rate, AVAudioFrameCount frames, std::int64_t channels,
                          const std::function<float(AVAudioFrameCount, int)>& value) {
        const std::string path = newPath();
        AVAudioSettings settings{{AVFormatIDKey, std::int64_t{kAudioFormatLinearPCM}},
                                 {AVSampleRateKey, rate},
                                 {AVNumberOfChannelsKey, channels},
                                 {AVLinearPCMBitDepthKey, std::int64_t{32}},
                                 {AVLinearPCMIsFloatKey, true}};
        auto out = AVAudioFile::forWriting(URL::fileURLWithPath(path), settings);
        auto b = AVAudioPCMBuffer::create(out->processingFormat(), std::max<AVAudioFrameCount>(frames, 1));
        for (AVAudioFrameCount i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) b->floatChannelData()[c][i] = value(i, c);
        b->setFrameLength(frames);
        if (frames > 0) out->write(*b);
        return path;
    }

    // An offline engine playing the node into the main mixer.
    void rig(const std::shared_ptr<AVAudioNode>& node) {
        engine_ = BRManager::engine();
        engine_->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 512);
        BRManager::connect(node, engine_->mainMixerNode(), BRSettings::audioFormat());
        engine_->start();
        out_ = AVAudioPCMBuffer::create(BRSettings::audioFormat(), 512);
    }
    // The left channel of the next `frames` frames, rendered in 512-frame cycles without allocating.
    std::vector<float> render(std::size_t frames) {
        std::vector<float> left;
        while (left.size() < frames) {
            const auto n = static_cast<AVAudioFrameCount>(std::min<std::size_t>(512, frames - left.size()));
            AllocationCounter counter;
            engine_->renderOffline(n, *out_);
            EXPECT_EQ(counter.count(), 0u);
            left.insert(left.end(), out_->floatChannelData()[0], out_->floatChannelData()[0] + n);
        }
        return left;
    }
    // Pumps the main queue until the condition holds (completions hop over from another thread).
    static bool pumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            RunLoop::main().runUntilIdle();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    static void settle() {
        for (int i = 0; i < 30; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            RunLoop::main().runUntilIdle();
        }
    }
    static bool logged(const OSLogCapture& capture, const std::string& text) {
        for (const auto& m : capture.messages())
            if (m.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> paths_;
    std::shared_ptr<AVAudioEngine> engine_;
    std::shared_ptr<AVAudioPCMBuffer> out_;
};
