#pragma once
// Plays an audio file through a phase-locked vocoder: each `start()` reads the whole file as mono
// float at the framework rate into the unit's table, and the kernel scans it at a free position
// (seconds into the file) with its own amplitude and pitch ratio. The mono signal goes to both
// channels. File problems are logged and leave the unit as it was.
#include <memory>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRHelpers.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/playback/vocoder/BRPhaseLockedVocoderAudioUnit.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"

class BRPhaseLockedVocoder : public BRNode, public BRToggleable {
public:
    using BRAudioUnitType = BRPhaseLockedVocoderAudioUnit;
    static constexpr const char* typeName = "BRPhaseLockedVocoder";
    static AudioComponentDescription ComponentDescription() { return BRComponentDescription::generator("minc"); }

    static constexpr ClosedRange<double> positionRange{0, 1000};
    static constexpr ClosedRange<double> amplitudeRange{0, 1};
    static constexpr ClosedRange<double> pitchRatioRange{0, 1000};
    static constexpr double defaultPosition = 0;
    static constexpr double defaultAmplitude = 0;  // while a new node plays at amplitude 1
    static constexpr double defaultPitchRatio = 1;
    // The table is addressed in bytes by a 32-bit count: longer files are refused.
    static constexpr std::int64_t maximumFrames = 1073741823;

    // The only initialiser; the unit exists on return.
    static std::shared_ptr<BRPhaseLockedVocoder> create(std::shared_ptr<AVAudioFile> file, double position = 0,
                                                        double amplitude = 1, double pitchRatio = 1);

    const std::shared_ptr<BRPhaseLockedVocoderAudioUnit>& internalAU() const { return internalAU_; }
    const std::shared_ptr<AVAudioFile>& avAudiofile() const { return avAudiofile_; }

    double rampDuration() const { return rampDuration_; }
    void setRampDuration(double seconds);
    double position() const { return position_; }
    void setPosition(double seconds);
    double amplitude() const { return amplitude_; }
    void setAmplitude(double value);
    double pitchRatio() const { return pitchRatio_; }
    void setPitchRatio(double ratio);

    bool isStarted() const override { return internalAU_ && internalAU_->isPlaying(); }
    // Reads the file into the unit's table and starts the unit on it.
    void start() override;
    void stop() override {
        if (internalAU_) internalAU_->stop();
    }

private:
    explicit BRPhaseLockedVocoder(std::shared_ptr<AVAudioFile> file);
    void send(double& stored, double value, AUParameterAddress address, const std::shared_ptr<AUParameter>& parameter,
              double BRPhaseLockedVocoderAudioUnit::*field);

    std::shared_ptr<BRPhaseLockedVocoderAudioUnit> internalAU_;
    std::shared_ptr<AUParameter> positionParameter_, amplitudeParameter_, pitchRatioParameter_;
    double rampDuration_;
    double position_ = defaultPosition;
    double amplitude_ = 1;
    double pitchRatio_ = defaultPitchRatio;
    std::shared_ptr<AVAudioFile> avAudiofile_;
};
