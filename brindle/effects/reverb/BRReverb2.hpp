/*
 * Wraps the platform unit and keeps seven values in one list, addressed by position. Three places
 * share that order: the list create() builds, the index each accessor passes to value() or
 * setValue(), and the rows of the table in the constructor. A new property needs the same position
 * in all three.
 */
#pragma once
// The platform's second reverb ("aufx"/"rvb2"/"appl") in the unit-mix shape. The mix restored by
// start() starts at 0.5, the mix the node starts with.
#include "brindle/effects/BRUnitMixEffect.hpp"
#include "brindle/internals/BRHelpers.hpp"

class BRReverb2 : public BRUnitMixEffect {
public:
    static const AudioComponentDescription& ComponentDescription() {
        // Built once, on the first call; the returned reference stays valid for later callers.
        static const AudioComponentDescription cd{kAudioUnitType_Effect, fourCC("rvb2"), kAudioUnitManufacturer_Apple, 0, 0};
        return cd;
    }
    static std::shared_ptr<BRReverb2> create(const std::shared_ptr<BRNode>& input = nullptr, double dryWetMix = 0.5,
                                             double gain = 0, double minDelayTime = 0.008, double maxDelayTime = 0.05,
                                             double decayTimeAt0Hz = 1, double decayTimeAtNyquist = 0.5,
                                             double randomizeReflections = 1) {
        // The order here decides which property a number becomes: the mix goes to position 0 and
        // the reflections to 6. All are doubles, so a swapped pair would still compile.
        return std::make_shared<BRReverb2>(input, std::vector<double>{dryWetMix, gain, minDelayTime, maxDelayTime,
                                                                      decayTimeAt0Hz, decayTimeAtNyquist,
                                                                      randomizeReflections});
    }

    double dryWetMix() const { return value(0); }
    void setDryWetMix(double v) { setValue(0, v); }
    double gain() const { return value(1); }
    void setGain(double v) { setValue(1, v); }
    double minDelayTime() const { return value(2); }
    void setMinDelayTime(double v) { setValue(2, v); }
    double maxDelayTime() const { return value(3); }
    void setMaxDelayTime(double v) { setValue(3, v); }
    double decayTimeAt0Hz() const { return value(4); }
    void setDecayTimeAt0Hz(double v) { setValue(4, v); }
    double decayTimeAtNyquist() const { return value(5); }
    void setDecayTimeAtNyquist(double v) { setValue(5, v); }
    double randomizeReflections() const { return value(6); }
    void setRandomizeReflections(double v) { setValue(6, v); }

    // Each row gives a parameter's id and its lower and upper bound. The mix row adds a factor of
    // 100, so a mix of 0.5 goes out as 50. The delay rows begin at 0.0001 and the decay rows at
    // 0.001, which leaves zero outside their ranges.
    BRReverb2(const std::shared_ptr<BRNode>& input, std::vector<double> values)
        : BRUnitMixEffect(std::make_shared<AVAudioUnitEffect>(ComponentDescription()),
                          {{0, 0, 1, 100}, {1, -20, 20}, {2, 0.0001, 1}, {3, 0.0001, 1}, {4, 0.001, 20},
                           {5, 0.001, 20}, {6, 1, 1000}},
                          std::move(values), 0, 0.5, input) {}
};
