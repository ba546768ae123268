#pragma once
// A null device that counts its starts and stops and refuses to start while told to, installed
// as the engine's device for the fixture's lifetime.
#include <atomic>
#include <memory>

#include "platform/avfoundation/AVAudioNullDevice.hpp"
#include "platform/foundation/NSError.hpp"

struct DeviceCounts {
    std::atomic<int> starts{0}, stops{0};
    std::atomic<bool> refuse{false};
};

class CountingDevice : public AVAudioNullDevice {
public:
    explicit CountingDevice(std::shared_ptr<DeviceCounts> counts) : counts_(std::move(counts)) {}
    void start(RenderCallback callback) override {
        if (counts_->refuse.load()) throw NSError(NSOSStatusErrorDomain, -10851);
        ++counts_->starts;
        AVAudioNullDevice::start(std::move(callback));
    }
    void stop() override {
        if (isRunning()) ++counts_->stops;
        AVAudioNullDevice::stop();
    }

private:
    std::shared_ptr<DeviceCounts> counts_;
};

// Engines made while it lives take a counting device.
class CountingDeviceFactory {
public:
    CountingDeviceFactory() : saved_(AVAudioIODevice::factory()) {
        AVAudioIODevice::factory() = [c = counts] { return std::make_shared<CountingDevice>(c); };
    }
    ~CountingDeviceFactory() { AVAudioIODevice::factory() = saved_; }
    const std::shared_ptr<DeviceCounts> counts = std::make_shared<DeviceCounts>();

private:
    AVAudioIODevice::Factory saved_;
};
