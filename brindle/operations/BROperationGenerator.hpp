#pragma once
// A node that plays an operation program as a sound source: it owns a generator program unit
// ("Local BROperationGenerator"), hands it the program text and the custom words it calls, and
// keeps those words alive. Made from program text or from an operation closure, whose result gets
// " dup " (one signal on both channels) or " swap " (stereo, left on top) appended. A new
// generator is stopped; setting `sporth` restarts it, re-adding every custom word to the unit.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/operations/BRCustomUgen.hpp"
#include "brindle/operations/BROperationGeneratorAudioUnit.hpp"
#include "brindle/operations/BRStereoOperation.hpp"

using BROperationParameters = std::array<std::shared_ptr<BROperation>, 14>;

class BROperationGenerator : public BRNode, public BRToggleable {
public:
    using BRAudioUnitType = BROperationGeneratorAudioUnit;
    static constexpr const char* typeName = "BROperationGenerator";
    static AudioComponentDescription ComponentDescription() { return BRComponentDescription::generator("cstg"); }

    using OperationClosure = std::function<std::shared_ptr<BRComputedParameter>(const BROperationParameters&)>;
    using OperationsClosure = std::function<std::vector<std::shared_ptr<BROperation>>(const BROperationParameters&)>;

    static std::shared_ptr<BROperationGenerator> create(std::string sporth,
                                                        std::vector<std::shared_ptr<BRCustomUgen>> customUgens = {});
    static std::shared_ptr<BROperationGenerator> create(const OperationClosure& operation);
    // Two channels: the second operation's program, then the first's, so the left ends on top;
    // any other count plays the first alone.
    static std::shared_ptr<BROperationGenerator> create(int channelCount, const OperationsClosure& operations);
    // No unit, no program: never sounds.
    static std::shared_ptr<BROperationGenerator> create();

    const std::shared_ptr<BROperationGeneratorAudioUnit>& internalAU() const { return internalAU_; }
    const std::string& sporth() const { return sporth_; }
    void setSporth(std::string sporth);
    const std::vector<std::shared_ptr<BRCustomUgen>>& customUgens() const { return customUgens_; }
    // The unit's fourteen register values; empty without a unit.
    std::vector<double> parameters() const;
    void setParameters(const std::vector<double>& values);

    bool isStarted() const override { return internalAU_ && internalAU_->isPlaying(); }
    void start() override;
    void stop() override;
    void trigger(int index);
    void restart();

    // The program an operation closure's result plays ("" and a log line for anything else).
    static std::string programFor(const std::shared_ptr<BRComputedParameter>& result, const char* failure);
    static std::string programFor(int channelCount, const std::vector<std::shared_ptr<BROperation>>& operations,
                                  const char* failure);

protected:
    BROperationGenerator() = default;
    // Stores the program and words, then instantiates and wires the unit.
    static void setUp(const std::shared_ptr<BROperationGenerator>& node, std::string sporth,
                      std::vector<std::shared_ptr<BRCustomUgen>> customUgens);

private:
    std::shared_ptr<BROperationGeneratorAudioUnit> internalAU_;
    std::string sporth_;
    std::vector<std::shared_ptr<BRCustomUgen>> customUgens_;
};
