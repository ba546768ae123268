#pragma once
// The framework's gain node: left and right gains on ramps, channel swap, fold to mono, and gain
// points played from a timeline through a parameter automation. Started by default; stopping
// bypasses the kernel, so the output equals the input.
// Property setters send through the parameter tree (ramped) once the unit is set up, and set the
// kernel at once before that; without a unit they only store the value.
#include <cstdint>
#include <memory>
#include <optional>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRFaderAudioUnit.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/internals/BRParameterAutomation.hpp"
#include "brindle/kernels/BRFaderDSP.hpp"

class BRFader : public BRNode, public BRToggleable {
public:
    using BRAudioUnitType = BRFaderAudioUnit;
    static constexpr const char* typeName = "BRFader";
    static AudioComponentDescription ComponentDescription() { return BRComponentDescription::effect("fder"); }
    // The range of both gain parameters of units made from now on (0…4 by default).
    static ClosedRange<double> gainRange();
    static void setGainRange(ClosedRange<double> range);

    // The only way to make a fader: its unit is instantiated, attached and connected to the input
    // (on the fader's next free bus) before this returns.
    static std::shared_ptr<BRFader> create(const std::shared_ptr<BRNode>& input = nullptr, double gain = 1,
                                           double taper = 1, double skew = 0, double offset = 0);
    ~BRFader() override;

    const std::shared_ptr<BRFaderAudioUnit>& internalAU() const { return internalAU_; }
    const std::shared_ptr<BRParameterAutomation>& parameterAutomation() const { return parameterAutomation_; }
    const std::shared_ptr<AUParameter>& leftGainParameter() const { return leftGainParameter_; }
    const std::shared_ptr<AUParameter>& rightGainParameter() const { return rightGainParameter_; }
    const std::shared_ptr<AUParameter>& taperParameter() const { return taperParameter_; }
    const std::shared_ptr<AUParameter>& skewParameter() const { return skewParameter_; }
    const std::shared_ptr<AUParameter>& offsetParameter() const { return offsetParameter_; }
    const std::shared_ptr<AUParameter>& flipStereoParameter() const { return flipStereoParameter_; }
    const std::shared_ptr<AUParameter>& mixToMonoParameter() const { return mixToMonoParameter_; }

    double gain() const { return gain_; }
    // Both channel gains; the stored left and right gains stay as they are.
    void setGain(double gain);
    double leftGain() const { return leftGain_; }
    void setLeftGain(double gain);
    double rightGain() const { return rightGain_; }
    void setRightGain(double gain);
    double taper() const { return taper_; }
    void setTaper(double taper);
    double skew() const { return skew_; }
    void setSkew(double skew);
    double offset() const { return offset_; }
    void setOffset(double offset);
    bool flipStereo() const { return flipStereo_; }
    void setFlipStereo(bool flip);
    bool mixToMono() const { return mixToMono_; }
    void setMixToMono(bool mono);
    double dB() const;
    void setDB(double dB);

    bool isStarted() const override;
    void start() override;
    void stop() override;

    void startAutomation(const std::shared_ptr<AVAudioTime>& at, const std::shared_ptr<AVAudioTime>& duration);
    void stopAutomation();
    // Curve points first (taper, skew, offset, each when given), then the left and right gain.
    void addAutomationPoint(double value, std::int64_t at, std::int64_t anchorTime, std::uint32_t rampDuration,
                            std::optional<double> taper = std::nullopt, std::optional<double> skew = std::nullopt,
                            std::optional<std::uint32_t> offset = std::nullopt);

    // Leaves the engine when in one, then releases the automation.
    void detach() override;

private:
    BRFader(double gain, double taper, double skew, double offset);
    void setUpUnit();
    void send(const std::shared_ptr<AUParameter>& parameter, BRFaderParameter address, double value);
    void addPointFor(const std::shared_ptr<AUParameter>& parameter, double value, std::int64_t at,
                     std::int64_t anchorTime, std::uint32_t rampDuration);

    std::shared_ptr<BRFaderAudioUnit> internalAU_;
    std::shared_ptr<BRParameterAutomation> parameterAutomation_;
    std::shared_ptr<AUParameter> leftGainParameter_, rightGainParameter_, taperParameter_, skewParameter_,
        offsetParameter_, flipStereoParameter_, mixToMonoParameter_;
    double gain_, leftGain_, rightGain_, taper_, skew_, offset_;
    bool flipStereo_ = false;
    bool mixToMono_ = false;
};
