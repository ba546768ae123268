#pragma once
// Measures the level of one node's output beside the signal path: a platform tap on an output
// bus of the node computes, per delivered buffer, the RMS of channels 0 and 1 (channels beyond
// the second are not measured) on the engine's tap thread; any thread reads the latest values.
// Only `start()` installs the tap; the tap's block holds this object until it is removed, so an
// owner ends a started tap with `stop()` or `dispose()`. A refused install (a bus the node does
// not have, or one that already carries a tap) is logged and leaves the tap not installed. A new
// bus while started moves the tap: it leaves the old bus before it goes on the new one.
#include <atomic>
#include <cstdint>
#include <memory>

#include "brindle/internals/BRNode.hpp"

class BRAmplitudeTap : public std::enable_shared_from_this<BRAmplitudeTap> {
public:
    static std::shared_ptr<BRAmplitudeTap> create(std::shared_ptr<BRNode> input, std::uint32_t bufferSize);

    std::uint32_t bufferSize() const { return bufferSize_; }
    bool isStarted() const { return isStarted_; }
    // Only stores the flag; installs or removes nothing.
    void setIsStarted(bool started) { isStarted_ = started; }
    std::int64_t bus() const { return bus_; }
    void setBus(std::int64_t bus);
    const std::shared_ptr<BRNode>& input() const { return input_; }
    void setInput(std::shared_ptr<BRNode> input);

    float amplitude() const { return (leftAmplitude() + rightAmplitude()) * 0.5f; }
    float leftAmplitude() const { return amp_[0].load(std::memory_order_relaxed); }
    float rightAmplitude() const { return amp_[1].load(std::memory_order_relaxed); }

    void start();
    void stop();
    void dispose();

private:
    explicit BRAmplitudeTap(std::uint32_t bufferSize) : bufferSize_(bufferSize) {}
    void removeTap();
    void zero();
    void analyse(const AVAudioPCMBuffer& buffer);

    std::atomic<float> amp_[2] = {0.0f, 0.0f};
    std::uint32_t bufferSize_;
    bool isStarted_ = false;
    std::int64_t bus_ = 0;
    std::shared_ptr<BRNode> input_;
};
