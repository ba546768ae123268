#pragma once
// Graph tests of effect nodes: the shared engine in offline manual rendering (44.1 kHz stereo,
// 512-frame cycles), sources that play a constant or a sine, and level measurements.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/audiotoolbox/AudioUnit.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"

// A source without inputs: a sine of the frequency and amplitude on every channel, plus `offset`.
class BRSineSource : public AVAudioNode {
public:
    BRSineSource(double frequency, float amplitude, float offset = 0)
        : frequency_(frequency), amplitude_(amplitude), offset_(offset) {}
    NSUInteger numberOfInputs() const override { return 0; }
    OSStatus renderBus(const AVAudioRenderPull&, NSUInteger, const AudioTimeStamp&, AUAudioFrameCount frames,
                       AudioBufferList* out) override {
        for (AUAudioFrameCount i = 0; i < frames; ++i) {
            const float v = offset_ + amplitude_ * static_cast<float>(std::sin(phase_));
            phase_ = std::fmod(phase_ + 2 * std::numbers::pi * frequency_ / 44100.0, 2 * std::numbers::pi);
            for (UInt32 b = 0; b < out->mNumberBuffers; ++b) static_cast<float*>(out->mBuffers[b].mData)[i] = v;
        }
        return noErr;
    }

private:
    double frequency_;
    float amplitude_, offset_;
    double phase_ = 0;
};

class BREffectTest : public BRGraphTest {
protected:
    static constexpr AVAudioFrameCount kCycle = 512;

    void SetUp() override {
        BRGraphTest::SetUp();
        engine()->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(),
                                            kCycle);
    }
    void TearDown() override {
        engine()->stop();
        BRGraphTest::TearDown();
    }
    static std::shared_ptr<AVAudioEngine> engine() { return BRManager::engine(); }
    static std::shared_ptr<BRNode> sine(double frequency, float amplitude, float offset = 0) {
        return std::make_shared<BRNode>(std::make_shared<BRSineSource>(frequency, amplitude, offset), true);
    }
    // Sends the node to the main mixer and starts the engine.
    void play(const std::shared_ptr<BRNode>& node) {
        engine()->connect(node->avAudioUnitOrNode(), engine()->mainMixerNode(), BRSettings::audioFormat());
        engine()->start();
    }
    // Renders `frames` (whole cycles) and keeps them, channel by channel.
    std::vector<std::vector<float>> render(AVAudioFrameCount frames) {
        auto buffer = AVAudioPCMBuffer::create(engine()->manualRenderingFormat(), kCycle);
        std::vector<std::vector<float>> out(2);
        for (AVAudioFrameCount done = 0; done < frames; done += kCycle) {
            engine()->renderOffline(kCycle, *buffer);
            for (int c = 0; c < 2; ++c)
                out[c].insert(out[c].end(), buffer->floatChannelData()[c], buffer->floatChannelData()[c] + kCycle);
        }
        return out;
    }
    static float peak(const std::vector<float>& v, std::size_t from = 0) {
        float p = 0;
        for (std::size_t i = from; i < v.size(); ++i) p = std::max(p, std::fabs(v[i]));
        return p;
    }
    static double rms(const std::vector<float>& v, std::size_t from = 0) {
        double s = 0;
        for (std::size_t i = from; i < v.size(); ++i) s += double(v[i]) * v[i];
        return v.size() > from ? std::sqrt(s / double(v.size() - from)) : 0.0;
    }
    // A unit's global parameter as the unit holds it (0 when the read fails).
    static float unitParameter(AudioUnit unit, AudioUnitParameterID id) {
        AudioUnitParameterValue v = 0;
        AudioUnitGetParameter(unit, id, kAudioUnitScope_Global, 0, &v);
        return v;
    }
    // What a node logs when the platform gives it no unit: the refusal, then once "Parameter Tree
    // Failed" under the node's file and initialiser, with the line it was written from in both
    // copies of its place.
    static void expectNoUnitRecords(const std::vector<std::string>& messages, const std::string& file,
                                    const std::string& function) {
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_NE(messages[0].find("Error instantiating audio unit:"), std::string::npos);
        const std::string& record = messages[1];
        EXPECT_NE(record.find("Parameter Tree Failed"), std::string::npos);
        const std::string place = file + ":" + function + ":";
        const std::size_t at = record.find(place);
        ASSERT_NE(at, std::string::npos) << record;
        const unsigned long line = std::strtoul(record.c_str() + at + place.size(), nullptr, 10);
        EXPECT_GT(line, 0u) << record;
        EXPECT_NE(record.find(" (" + place + std::to_string(line) + ")"), std::string::npos) << record;
    }
    static bool allFinite(const std::vector<std::vector<float>>& out) {
        for (const auto& c : out)
            for (float v : c)
                if (!std::isfinite(v)) return false;
        return true;
    }
};
