#pragma once
// A node over the platform's sampler unit: the unit is the node's audio node and audio unit, and
// the node is attached to the shared engine when it is made; the caller connects its output.
// It does no signal processing of its own: `amplitude`, `volume`, `pan` and `tuning` are the
// unit's `masterGain`, `stereoPan` and `globalTuning`, sent only when written, so a new unit keeps
// its own defaults.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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
    // Loads the files; a failure is logged and not passed on.
    void setAudioFiles(const std::vector<std::shared_ptr<BRAudioFile>>& files);

    // Semitones; the unit keeps the only copy, in cents.
    double tuning() const;
    void setTuning(double semitones);
    // Decibels; shares the unit's gain with `volume`, the one written last wins.
    double amplitude() const { return amplitude_; }
    void setAmplitude(double decibels);
    // 0...1 over -90...0 dB.
    double volume() const { return volume_; }
    void setVolume(double volume);
    // -1...1.
    double pan() const { return pan_; }
    void setPan(double pan);

    // A name starting with "/" is tried as a path first; otherwise, or when no file is there,
    // the main bundle's resource.
    virtual std::optional<URL> resolveFile(const std::string& name, const std::string& extension);

    // The loaders log a failure and throw it as NSError; a name that resolves to nothing throws
    // NSURLErrorDomain code 256.
    virtual void loadWav(const std::string& name);
    virtual void loadAudioFile(const std::shared_ptr<BRAudioFile>& file);
    virtual void loadAudioFiles(const std::vector<std::shared_ptr<BRAudioFile>>& files);
    virtual void loadEXS24(const std::string& name);
    virtual void loadPath(const std::string& path);
    virtual void loadInstrument(const std::string& name, const std::string& type);
    // Bank 0...127 is a melodic bank (bank-select MSB 121), 128 and up a percussion bank (120), the
    // LSB being the bank modulo 128. A program, bank or MSB that does not fit a byte throws
    // NSError (NSOSStatusErrorDomain, kAudio_ParamError) before anything is loaded.
    virtual void loadSoundFont(const std::string& name, std::int64_t preset, std::int64_t bank);
    virtual void loadMelodicSoundFont(const std::string& name, std::int64_t preset);
    virtual void loadPercussiveSoundFont(const std::string& name, std::int64_t preset);
    virtual void loadSoundFontType(const std::string& name, std::int64_t preset, std::int64_t type);

    // Throws BRError::BrindleNotRunning, touching nothing, while the shared engine is stopped.
    virtual void play(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel);
    virtual void stop(std::uint8_t noteNumber, std::uint8_t channel);
    virtual void setPitchbend(std::uint16_t amount, std::uint8_t channel);

private:
    void loadURLs(const std::vector<URL>& urls);
    void loadSoundFontBytes(const std::string& name, std::int64_t preset, std::int64_t msb, std::int64_t lsb);

    std::shared_ptr<AVAudioUnitSampler> samplerUnit_;
    std::vector<std::shared_ptr<BRAudioFile>> audioFiles_;
    double amplitude_ = 0;
    double volume_ = 1;
    double pan_ = 0;
};
