#pragma once
// The device of a machine without audio hardware: a timer thread that asks for one cycle every
// framesPerCycle / sampleRate seconds, at real-time pace, discards the output and offers silent
// stereo input. Its thread flushes denormals to zero.
#include <atomic>
#include <thread>
#include <vector>

#include "platform/avfoundation/AVAudioIODevice.hpp"

class AVAudioNullDevice : public AVAudioIODevice {
public:
    explicit AVAudioNullDevice(double sampleRate = 44100, AVAudioChannelCount channels = 2,
                               AUAudioFrameCount framesPerCycle = 512);
    ~AVAudioNullDevice() override;

    std::shared_ptr<AVAudioFormat> outputFormat() const override { return format_; }
    std::shared_ptr<AVAudioFormat> inputFormat() const override { return format_; }
    AUAudioFrameCount framesPerCycle() const override { return frames_; }
    void start(RenderCallback callback) override;
    void stop() override;
    bool isRunning() const override { return running_.load(); }
    std::uint64_t cyclesRendered() const { return cycles_.load(); }

private:
    std::shared_ptr<AVAudioFormat> format_;
    AUAudioFrameCount frames_;
    std::atomic<bool> running_{false};
    std::atomic<std::uint64_t> cycles_{0};
    std::thread thread_;
};
