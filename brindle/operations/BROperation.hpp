#pragma once
// One signal of the operation language, rendered as program text: its inputs' texts, then its
// module word. `programText` stores every operation used as an input once in a table named "br"
// (equal texts sharing a slot) and reads it back wherever it is used. Slots belong to one program
// build: outside a build an operation renders its full text, so no later program or description
// reads a slot of an earlier one.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "brindle/operations/BRParameter.hpp"

class BROperation : public BRComputedParameter, public std::enable_shared_from_this<BROperation> {
public:
    BROperation(std::string module, std::string setup, std::vector<BROperand> inputs);
    // An operation whose whole text is the number's ("440.0", no trailing blank).
    explicit BROperation(double value);
    // An operation whose whole text is `text`, unchanged.
    explicit BROperation(std::string text);
    static std::shared_ptr<BROperation> make(std::string module, std::vector<BROperand> inputs = {},
                                             std::string setup = "") {
        return std::make_shared<BROperation>(std::move(module), std::move(setup), std::move(inputs));
    }

    const std::vector<BROperand>& inputs() const { return inputs_; }
    const std::vector<std::shared_ptr<BROperation>>& dependencies() const { return dependencies_; }
    const std::string& valueText() const { return valueText_; }
    const std::string& setupSporth() const { return setupSporth_; }
    const std::string& module() const { return module_; }
    // This operation's slot in the program being built; -1 outside a build or without one.
    int savedLocation() const;

    std::vector<std::shared_ptr<BROperation>> allDependencies() const;
    std::string expressionText() const;
    std::string programText() const;
    std::string description() const override { return expressionText(); }
    std::shared_ptr<BROperation> toMono() const override;

    // Register reads: the effect's inputs (14, 15), the generator's trigger (0) and the fourteen
    // host parameters. Made on first use; assigning one replaces it for later expressions.
    static std::shared_ptr<BROperation> leftInput();
    static std::shared_ptr<BROperation> rightInput();
    static std::shared_ptr<BROperation> trigger();
    static const std::array<std::shared_ptr<BROperation>, 14>& parameters();
    static void setLeftInput(std::shared_ptr<BROperation> operation);
    static void setRightInput(std::shared_ptr<BROperation> operation);
    static void setTrigger(std::shared_ptr<BROperation> operation);
    static void setParameters(std::array<std::shared_ptr<BROperation>, 14> operations);

    // Arithmetic and math words.
    std::shared_ptr<BROperation> plus(const BROperand& x) const;
    std::shared_ptr<BROperation> offsetBy(const BROperand& x) const { return plus(x); }
    std::shared_ptr<BROperation> minus(const BROperand& x) const;
    std::shared_ptr<BROperation> times(const BROperand& x) const;
    std::shared_ptr<BROperation> scaledBy(const BROperand& x) const { return times(x); }
    std::shared_ptr<BROperation> dividedBy(const BROperand& x) const;
    std::shared_ptr<BROperation> abs() const;
    std::shared_ptr<BROperation> floor() const;
    std::shared_ptr<BROperation> fract() const;
    std::shared_ptr<BROperation> log() const;
    std::shared_ptr<BROperation> log10() const;
    std::shared_ptr<BROperation> round() const;
    std::shared_ptr<BROperation> midiNoteToFrequency() const;
    std::shared_ptr<BROperation> scale(const BROperand& minimum, const BROperand& maximum) const;
    std::shared_ptr<BROperation> portamento(const BROperand& halfDuration) const;

    // Oscillators, noises and physical models.
    static std::shared_ptr<BROperation> sineWave(const BROperand& frequency, const BROperand& amplitude);
    static std::shared_ptr<BROperation> squareWave(const BROperand& frequency, const BROperand& amplitude,
                                                   const BROperand& pulseWidth);
    static std::shared_ptr<BROperation> sawtoothWave(const BROperand& frequency, const BROperand& amplitude);
    static std::shared_ptr<BROperation> triangleWave(const BROperand& frequency, const BROperand& amplitude);
    static std::shared_ptr<BROperation> fmOscillator(const BROperand& baseFrequency, const BROperand& carrierMultiplier,
                                                     const BROperand& modulatingMultiplier,
                                                     const BROperand& modulationIndex, const BROperand& amplitude);
    static std::shared_ptr<BROperation> phasor(const BROperand& frequency, double phase);
    static std::shared_ptr<BROperation> whiteNoise(const BROperand& amplitude);
    static std::shared_ptr<BROperation> pinkNoise(const BROperand& amplitude);
    static std::shared_ptr<BROperation> brownianNoise(const BROperand& amplitude);
    static std::shared_ptr<BROperation> pluckedString(const std::shared_ptr<BROperation>& trigger,
                                                      const BROperand& frequency, const BROperand& amplitude,
                                                      double lowestFrequency);
    static std::shared_ptr<BROperation> vocalTract(const BROperand& frequency, const BROperand& tonguePosition,
                                                   const BROperand& tongueDiameter, const BROperand& tenseness,
                                                   const BROperand& nasality);
    static std::shared_ptr<BROperation> square(const BROperand& frequency, const BROperand& amplitude,
                                               const BROperand& phase);
    static std::shared_ptr<BROperation> sawtooth(const BROperand& frequency, const BROperand& amplitude,
                                                 const BROperand& phase);
    static std::shared_ptr<BROperation> reverseSawtooth(const BROperand& frequency, const BROperand& amplitude,
                                                        const BROperand& phase);
    static std::shared_ptr<BROperation> triangle(const BROperand& frequency, const BROperand& amplitude,
                                                 const BROperand& phase);
    static std::shared_ptr<BROperation> morphingOscillator(const BROperand& frequency, const BROperand& amplitude,
                                                           const BROperand& index);

    // Triggers, envelopes, counters and random sources.
    static std::shared_ptr<BROperation> metronome(const BROperand& frequency);
    static std::shared_ptr<BROperation> periodicTrigger(const BROperand& period);
    static std::shared_ptr<BROperation> lineSegment(const std::shared_ptr<BROperation>& trigger, const BROperand& start,
                                                    const BROperand& end, const BROperand& duration);
    static std::shared_ptr<BROperation> exponentialSegment(const std::shared_ptr<BROperation>& trigger,
                                                           const BROperand& start, const BROperand& end,
                                                           const BROperand& duration);
    static std::shared_ptr<BROperation> randomNumberPulse(const BROperand& minimum, const BROperand& maximum,
                                                          const BROperand& updateFrequency);
    static std::shared_ptr<BROperation> randomVertexPulse(const BROperand& minimum, const BROperand& maximum,
                                                          const BROperand& updateFrequency);
    static std::shared_ptr<BROperation> jitter(const BROperand& amplitude, const BROperand& minimumFrequency,
                                               const BROperand& maximumFrequency);
    std::shared_ptr<BROperation> gatedADSREnvelope(const BROperand& gate, const BROperand& attack,
                                                   const BROperand& decay, const BROperand& sustain,
                                                   const BROperand& release) const;
    std::shared_ptr<BROperation> triggeredWithEnvelope(const BROperand& trigger, const BROperand& attack,
                                                       const BROperand& hold, const BROperand& release) const;
    std::shared_ptr<BROperation> count(const BROperand& maximum, bool looping) const;
    std::shared_ptr<BROperation> increment(const BROperand& on, const BROperand& by, const BROperand& minimum,
                                           const BROperand& maximum) const;
    std::shared_ptr<BROperation> save(int parameterIndex) const;

private:
    std::shared_ptr<BROperation> self() const { return std::const_pointer_cast<BROperation>(shared_from_this()); }

    std::vector<BROperand> inputs_;
    std::vector<std::shared_ptr<BROperation>> dependencies_;
    std::string valueText_;
    std::string setupSporth_;
    std::string module_;
};

// Program building, shared by both expression classes: dependencies in post-order made unique
// by text, and the program text of an expression whose slots are assigned in one build.
std::vector<std::shared_ptr<BROperation>> BRCollectDependencies(const std::vector<std::shared_ptr<BROperation>>& direct);
std::string BRRenderExpression(const std::string& valueText, const std::vector<BROperand>& inputs,
                               const std::string& module);
std::string BRBuildProgram(const std::vector<std::shared_ptr<BROperation>>& dependencies, bool alwaysTable,
                           const std::string& setup, const std::function<std::string()>& ownText);

// The exact operation class among operands (a stereo operation or a number is none); null else.
std::shared_ptr<BROperation> BRAsOperation(const BROperand& operand);

// Infix and prefix arithmetic on operands: the left operand as one channel, then the right.
std::shared_ptr<BROperation> operator+(const BROperand& l, const BROperand& r);
std::shared_ptr<BROperation> operator-(const BROperand& l, const BROperand& r);
std::shared_ptr<BROperation> operator*(const BROperand& l, const BROperand& r);
std::shared_ptr<BROperation> operator/(const BROperand& l, const BROperand& r);
std::shared_ptr<BROperation> operator-(const BROperand& x);

// The math words as free functions, on operations only.
std::shared_ptr<BROperation> abs(const std::shared_ptr<BROperation>& x);
std::shared_ptr<BROperation> floor(const std::shared_ptr<BROperation>& x);
std::shared_ptr<BROperation> fract(const std::shared_ptr<BROperation>& x);
std::shared_ptr<BROperation> log(const std::shared_ptr<BROperation>& x);
std::shared_ptr<BROperation> log10(const std::shared_ptr<BROperation>& x);
std::shared_ptr<BROperation> round(const std::shared_ptr<BROperation>& x);

template <class T>
concept BRComputed = std::is_base_of_v<BRComputedParameter, T>;

// Minimum and maximum of computed operands; with one plain operand the computed one goes first.
template <BRComputed A, BRComputed B>
std::shared_ptr<BROperation> min(const std::shared_ptr<A>& c1, const std::shared_ptr<B>& c2) {
    return BROperation::make("min", {c1->toMono(), c2->toMono()});
}
template <BRComputed A>
std::shared_ptr<BROperation> min(const std::shared_ptr<A>& c, const BROperand& x) {
    return BROperation::make("min", {c->toMono(), x});
}
template <BRComputed A>
std::shared_ptr<BROperation> min(const BROperand& x, const std::shared_ptr<A>& c) {
    return BROperation::make("min", {c->toMono(), x});
}
template <BRComputed A, BRComputed B>
std::shared_ptr<BROperation> max(const std::shared_ptr<A>& c1, const std::shared_ptr<B>& c2) {
    return BROperation::make("max", {c1, c2});
}
template <BRComputed A>
std::shared_ptr<BROperation> max(const std::shared_ptr<A>& c, const BROperand& x) {
    return BROperation::make("max", {c->toMono(), x});
}
template <BRComputed A>
std::shared_ptr<BROperation> max(const BROperand& x, const std::shared_ptr<A>& c) {
    return BROperation::make("max", {c->toMono(), x});
}

// Crossfade: balance 1 gives the first operand, 0 the second.
std::shared_ptr<BROperation> mixer(const BROperand& first, const BROperand& second, const BROperand& balance);
