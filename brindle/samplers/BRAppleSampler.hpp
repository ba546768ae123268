#pragma once
// A node over the platform's sampler unit: the unit is the node's audio node and audio unit, and
// the node is attached to the shared engine when it is made; the caller connects its output.
// It does no signal processing of its own. `amplitude`, `volume` and `pan` keep the values they
// were made with; the unit keeps its own defaults.
#include <cstdint>
#include <memory>
#include <vector>

#include "brindle/internals/BRNode.hpp"
#include "platform/avfoundation/AVAudioUnitSampler.hpp"

class BRAudioFile;

class BRAppleSampler : public BRNode {
public:
    BRAppleSampler();

    // Replacing the unit changes only this reference, not the node's audio node or attachment.
    const std::shared_ptr<AVAudioUnitSampler>& samplerUnit() const { return samplerUnit_; }
    void setSamplerUnit(std::shared_ptr<AVAudioUnitSampler> unit) { samplerUnit_ = std::move(unit); }
    // The files last handed to a load, kept even when the load failed.
    const std::vector<std::shared_ptr<BRAudioFile>>& audioFiles() const { return audioFiles_; }
    double amplitude() const { return amplitude_; }
    double volume() const { return volume_; }
    double pan() const { return pan_; }

    // The file becomes the unit's only sample; a failure is logged and thrown as NSError.
    virtual void loadAudioFile(const std::shared_ptr<BRAudioFile>& file);

    // Throws BRError::BrindleNotRunning, touching nothing, while the shared engine is stopped.
    virtual void play(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel);
    virtual void stop(std::uint8_t noteNumber, std::uint8_t channel);

private:
    std::shared_ptr<AVAudioUnitSampler> samplerUnit_;
    std::vector<std::shared_ptr<BRAudioFile>> audioFiles_;
    double amplitude_ = 0;
    double volume_ = 1;
    double pan_ = 0;
};
