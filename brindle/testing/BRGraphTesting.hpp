#pragma once
// Test helpers for graph tests: a fresh engine holder per test, and a constant source node.
#include <gtest/gtest.h>

#include <memory>

#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioChannelMapping.hpp"
#include "platform/avfoundation/AVAudioSession.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/uikit/UIApplication.hpp"

// A source without inputs that renders one value on every channel.
class BRConstantSource : public AVAudioNode {
public:
    explicit BRConstantSource(float value = 0.5f) : value_(value) {}
    NSUInteger numberOfInputs() const override { return 0; }
    OSStatus renderBus(const AVAudioRenderPull&, NSUInteger, const AudioTimeStamp&, AUAudioFrameCount frames,
                       AudioBufferList* out) override {
        for (UInt32 b = 0; b < out->mNumberBuffers; ++b) {
            auto* data = static_cast<float*>(out->mBuffers[b].mData);
            for (UInt32 i = 0; i < frames * out->mBuffers[b].mNumberChannels; ++i) data[i] = value_;
        }
        return noErr;
    }

private:
    float value_;
};

// Every test starts from a shut-down holder with a fresh session and default switches.
class BRGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main();  // the test's thread is the main thread
        resetAll();
    }
    void TearDown() override {
        RunLoop::main().runUntilIdle();
        resetAll();
    }
    static void resetAll() {
        BRSettings::setNotificationsEnabled(false);
        BRSettings::setDisableAVAudioSessionCategoryManagement(false);
        BRSettings::setDisableAudioSessionDeactivationOnStop(false);
        BRSettings::setEnableRouteChangeHandling(true);
        BRSettings::setEnableCategoryChangeHandling(true);
        BRSettings::setAudioInputEnabled(false);
        UIApplication::shared().setApplicationState(UIApplicationState::active);
        BRManager::stop(nullptr);
        BRManager::shutdown();
        BRManager::setInternalConnections({});
        AVAudioSession::sharedInstance()->reset();
    }
    static std::shared_ptr<BRNode> source(float value = 0.5f) {
        return std::make_shared<BRNode>(std::make_shared<BRConstantSource>(value), true);
    }
};
