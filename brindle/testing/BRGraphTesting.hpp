#pragma once
// Test helpers for graph tests: a fresh engine holder per test, and a constant source node.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioChannelMapping.hpp"
#include "platform/avfoundation/AVAudioIODevice.hpp"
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

// A device whose rate a test sets, reported to the session when it is made and when it changes
// (as a real device does when it opens); the test renders its cycles on its own thread.
class BRRateTestDevice : public AVAudioIODevice {
public:
    explicit BRRateTestDevice(double rate) { setRate(rate); }
    std::shared_ptr<AVAudioFormat> outputFormat() const override { return AVAudioFormat::standard(rate_, 2); }
    std::shared_ptr<AVAudioFormat> inputFormat() const override { return nullptr; }
    AUAudioFrameCount framesPerCycle() const override { return 512; }
    void start(RenderCallback callback) override { callback_ = std::move(callback); }
    void stop() override { callback_ = nullptr; }
    bool isRunning() const override { return callback_ != nullptr; }

    void setRate(double rate) {
        rate_ = rate;
        AVAudioSession::sharedInstance()->setHardwareSampleRate(rate);
    }
    // The server came back at another rate: the device stops and tells its engine.
    void changeRate(double rate) {
        stop();
        setRate(rate);
        configurationChanged();
    }
    double rate() const { return rate_; }
    // Left channel of `frames` frames, rendered in device cycles.
    std::vector<float> render(int frames) {
        std::vector<float> left(frames), right(frames);
        for (int done = 0; done < frames && callback_; done += 512) {
            auto list = AudioBufferListCreate(2);
            list->mBuffers[0] = {1, 512 * 4, left.data() + done};
            list->mBuffers[1] = {1, 512 * 4, right.data() + done};
            AudioTimeStamp ts;
            ts.mSampleTime = sampleTime_;
            ts.mFlags = kAudioTimeStampSampleTimeValid;
            callback_(512, list.get(), nullptr, ts);
            sampleTime_ += 512;
        }
        return left;
    }

private:
    double rate_ = 0;
    double sampleTime_ = 0;
    RenderCallback callback_;
};
// While it lives, the holder's engine plays through a fresh BRRateTestDevice at `rate`; the
// factory and the framework's rate come back afterwards.
struct BRHolderOnRateDevice {
    explicit BRHolderOnRateDevice(double rate)
        : device(std::make_shared<BRRateTestDevice>(rate)), savedRate_(BRSettings::sampleRate()),
          savedFactory_(AVAudioIODevice::factory()) {
        AVAudioIODevice::factory() = [d = device] { return d; };
        BRManager::shutdown();  // a fresh engine takes the device above
    }
    ~BRHolderOnRateDevice() {
        BRManager::stop(nullptr);
        BRManager::shutdown();
        AVAudioIODevice::factory() = savedFactory_;
        BRSettings::setSampleRate(savedRate_);
    }
    const std::shared_ptr<BRRateTestDevice> device;

private:
    double savedRate_;
    AVAudioIODevice::Factory savedFactory_;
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
