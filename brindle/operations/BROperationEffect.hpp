#pragma once
// A node that runs an operation program over another node's signal: it owns an effect program
// unit ("Local BROperationEffect"), connected to its input when one is given, which puts the input's
// samples into registers 14 and 15 (`BROperation::leftInput`, `rightInput`,
// `BRStereoOperation::input`). It processes from creation and passes its input when stopped; the
// program cannot be replaced.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/operations/BROperationEffectAudioUnit.hpp"
#include "brindle/operations/BROperationGenerator.hpp"

class BROperationEffect : public BRNode, public BRToggleable {
public:
    using BRAudioUnitType = BROperationEffectAudioUnit;
    static constexpr const char* typeName = "BROperationEffect";
    static AudioComponentDescription ComponentDescription() { return BRComponentDescription::effect("cstm"); }

    using OperationClosure = std::function<std::shared_ptr<BRComputedParameter>(
        const std::shared_ptr<BRStereoOperation>& input, const BROperationParameters& parameters)>;
    using OperationsClosure = std::function<std::vector<std::shared_ptr<BROperation>>(
        const std::shared_ptr<BRStereoOperation>& input, const BROperationParameters& parameters)>;

    static std::shared_ptr<BROperationEffect> create(const std::shared_ptr<BRNode>& input, std::string sporth,
                                                     std::vector<std::shared_ptr<BRCustomUgen>> customUgens = {});
    static std::shared_ptr<BROperationEffect> create(const std::shared_ptr<BRNode>& input, const OperationClosure& operation);
    static std::shared_ptr<BROperationEffect> create(const std::shared_ptr<BRNode>& input, int channelCount,
                                                     const OperationsClosure& operations);

    const std::shared_ptr<BROperationEffectAudioUnit>& internalAU() const { return internalAU_; }
    const std::vector<std::shared_ptr<BRCustomUgen>>& customUgens() const { return customUgens_; }
    std::vector<double> parameters() const;
    void setParameters(const std::vector<double>& values);

    bool isStarted() const override { return internalAU_ && internalAU_->isPlaying(); }
    void start() override;
    void stop() override;

private:
    BROperationEffect() = default;
    std::shared_ptr<BROperationEffectAudioUnit> internalAU_;
    std::vector<std::shared_ptr<BRCustomUgen>> customUgens_;
};
