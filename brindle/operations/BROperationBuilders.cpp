// The builders of the operation language: arithmetic, math words, sources, control signals,
// effects and filters. Each makes one operation of its inputs, in the kit's argument order, and
// its module word.
#include "brindle/operations/BROperation.hpp"
#include "brindle/operations/BRStereoOperation.hpp"

namespace {
using Op = std::shared_ptr<BROperation>;
using Stereo = std::shared_ptr<BRStereoOperation>;
// Unlike in BROperation's constructor, the setup comes last. The module text is copied into the
// operation, so the pointer may refer to a temporary.
Op make(const char* module, std::vector<BROperand> inputs, std::string setup = "") {
    return BROperation::make(module, std::move(inputs), std::move(setup));
}
Stereo makeStereo(const char* module, std::vector<BROperand> inputs) {
    return BRStereoOperation::make(module, std::move(inputs));
}
// The table oscillators each generate their 4096-point table in their own setup.
Op tableOscillator(const char* table, const char* points, const BROperand& f, const BROperand& a, const BROperand& p) {
    // The string behind c_str() lives until the full expression ends, after make has copied it.
    // For a sawtooth with inputs 440, 1 and 0 the text is 440 1 0 "sawtooth" osc; a program writes
    // the setup before it, so the table exists when osc names it.
    return make(("\"" + std::string(table) + "\" osc").c_str(), {f, a, p},
                "\"" + std::string(table) + "\" 4096 \"" + points + "\" gen_line");
}
}  // namespace

// Arithmetic.
Op BROperation::plus(const BROperand& x) const { return make("+", {self(), x}); }
// The word takes the top from the value below, so 5 3 - is 2; the order of the inputs matters here
// and in division.
Op BROperation::minus(const BROperand& x) const { return make("-", {self(), x}); }
Op BROperation::times(const BROperand& x) const { return make("*", {self(), x}); }
Op BROperation::dividedBy(const BROperand& x) const { return make("/", {self(), x}); }
// toMono reduces the left side to one value, so a stereo operand there is summed first.
Op operator+(const BROperand& l, const BROperand& r) { return make("+", {l.toMono(), r}); }
Op operator-(const BROperand& l, const BROperand& r) { return make("-", {l.toMono(), r}); }
Op operator*(const BROperand& l, const BROperand& r) { return make("*", {l.toMono(), r}); }
Op operator/(const BROperand& l, const BROperand& r) { return make("/", {l.toMono(), r}); }
// The zero arrives above x, and swap puts it underneath: 3 0 becomes 0 3, and the subtraction
// leaves -3.
Op operator-(const BROperand& x) { return make("0 swap -", {x}); }

// With channels 2 and 3 and factor 10: dup gives 2 3 10 10, rot 2 10 10 3, mul 2 10 30. Two more
// rots give 30 2 10, mul 30 20, and the last swap restores left below right, 20 30.
Stereo operator*(const Stereo& s, const BROperand& x) { return makeStereo("dup rot mul rot rot mul swap", {s, x}); }
// The first rot lifts the factor from the bottom, 10 2 3 to 2 3 10; the remaining steps are those
// of the product above.
Stereo operator*(const BROperand& x, const Stereo& s) { return makeStereo("rot dup rot mul rot rot mul swap", {x, s}); }
// Division needs the channel below the divisor, hence the extra swap after the first rot. From 8 6
// 2 the right side gives 3 first, the two rots leave 3 8 2, and the end is 4 3.
Stereo operator/(const Stereo& s, const BROperand& x) { return makeStereo("dup rot swap / rot rot / swap", {s, x}); }
// Each half negates the top value and swaps: 2 3 becomes -3 2, then -2 -3.
Stereo operator-(const Stereo& s) { return makeStereo("0 swap - swap 0 swap - swap", {s->left(), s->right()}); }
// With «rot» bringing the third value up and «-» taking the top from the one below, these leave
// L1 ± L2 below R1 ± R2, as every other stereo text does.
Stereo operator+(const Stereo& s1, const Stereo& s2) {
    // From 1 2 10 20, the first rot gives 1 10 20 2 and the sum 1 10 22; two rots leave 22 1 10,
    // then 22 11, swapped to 11 22.
    return makeStereo("rot + rot rot + swap", {s1->left(), s1->right(), s2->left(), s2->right()});
}
// The swap after the first rot puts R1 below R2, so that R2 is the value taken away. The left pair
// comes up in the right order by itself: 10 20 1 2 ends as 9 18.
Stereo operator-(const Stereo& s1, const Stereo& s2) {
    return makeStereo("rot swap - rot rot - swap", {s1->left(), s1->right(), s2->left(), s2->right()});
}

// Math words and value transforms.
Op BROperation::abs() const { return make("abs", {self()}); }
Op BROperation::floor() const { return make("floor", {self()}); }
Op BROperation::fract() const { return make("frac", {self()}); }
Op BROperation::log() const { return make("log", {self()}); }
Op BROperation::log10() const { return make("log10", {self()}); }
Op BROperation::round() const { return make("round", {self()}); }
Op BROperation::midiNoteToFrequency() const { return make("mtof", {self()}); }
// biscale maps -1 to 1 onto the given range: with 0 and 10, an input of 0 gives 5.
Op BROperation::scale(const BROperand& minimum, const BROperand& maximum) const {
    return make("biscale", {self(), minimum, maximum});
}
Op BROperation::portamento(const BROperand& halfDuration) const { return make("port", {self(), halfDuration}); }
Op abs(const Op& x) { return x->abs(); }
Op floor(const Op& x) { return x->floor(); }
Op fract(const Op& x) { return x->fract(); }
Op log(const Op& x) { return x->log(); }
Op log10(const Op& x) { return x->log10(); }
Op round(const Op& x) { return x->round(); }
Op mixer(const BROperand& first, const BROperand& second, const BROperand& balance) {
    // The position counts towards the second signal, so the balance is turned round: 0.25 becomes
    // 0.75, and 1 becomes 0, which leaves the first signal alone.
    return make("1 swap - cf", {first, second, balance});
}

// Sources.
Op BROperation::sineWave(const BROperand& f, const BROperand& a) { return make("sine", {f, a}); }
Op BROperation::squareWave(const BROperand& f, const BROperand& a, const BROperand& w) { return make("blsquare", {f, a, w}); }
Op BROperation::sawtoothWave(const BROperand& f, const BROperand& a) { return make("blsaw", {f, a}); }
Op BROperation::triangleWave(const BROperand& f, const BROperand& a) { return make("bltriangle", {f, a}); }
Op BROperation::fmOscillator(const BROperand& baseFrequency, const BROperand& carrierMultiplier,
                             const BROperand& modulatingMultiplier, const BROperand& modulationIndex,
                             const BROperand& amplitude) {
    // The amplitude goes straight after the base frequency, although it is the last parameter
    // here.
    return make("fm", {baseFrequency, amplitude, carrierMultiplier, modulatingMultiplier, modulationIndex});
}
Op BROperation::phasor(const BROperand& f, double phase) { return make("phasor", {f, phase}); }
Op BROperation::whiteNoise(const BROperand& a) { return make("noise", {a}); }
Op BROperation::pinkNoise(const BROperand& a) { return make("pinknoise", {a}); }
// brown takes no argument: it pushes its noise above the amplitude, and the product scales it.
Op BROperation::brownianNoise(const BROperand& a) { return make("brown *", {a}); }
Op BROperation::pluckedString(const Op& trigger, const BROperand& f, const BROperand& a, double lowestFrequency) {
    return make("pluck", {trigger, f, a, lowestFrequency});
}
Op BROperation::vocalTract(const BROperand& f, const BROperand& tonguePosition, const BROperand& tongueDiameter,
                           const BROperand& tenseness, const BROperand& nasality) {
    return make("voc", {f, tonguePosition, tongueDiameter, tenseness, nasality});
}
Op BROperation::square(const BROperand& f, const BROperand& a, const BROperand& p) {
    // The points are pairs of position and value, so the jump between 2047 and 2048 leaves two
    // halves of 2048 points each.
    return tableOscillator("square", "0 -1 2047 -1 2048 1 4095 1", f, a, p);
}
Op BROperation::sawtooth(const BROperand& f, const BROperand& a, const BROperand& p) {
    return tableOscillator("sawtooth", "0 -1 4095 1", f, a, p);
}
Op BROperation::reverseSawtooth(const BROperand& f, const BROperand& a, const BROperand& p) {
    return tableOscillator("revsaw", "0 1 4095 -1", f, a, p);
}
Op BROperation::triangle(const BROperand& f, const BROperand& a, const BROperand& p) {
    return tableOscillator("triangle", "0 -1 2048 1 4096 -1", f, a, p);
}
Op BROperation::morphingOscillator(const BROperand& f, const BROperand& a, const BROperand& index) {
    // The position runs from 0 to 1 over the four tables, so an index of 0 to 3 is divided by 3:
    // 1.5 becomes 0.5. The index must stay the last input, since the division acts on the value on
    // top.
    return make("3 / 0 \"sine\" \"square\" \"sawtooth\" \"revsaw\" oscmorph4", {f, a, index},
                "\"sine\"     4096  gen_sine \n \"square\"   4096 \"0 1 2047 1 2048 -1 4095 -1\" gen_line \n "
                "\"sawtooth\" 4096 \"0 -1 4095 1\" gen_line \n \"revsaw\"   4096 \"0 1 4095 -1\" gen_line \n");
}

// Control signals.
Op BROperation::metronome(const BROperand& f) { return make("metro", {f}); }
Op BROperation::periodicTrigger(const BROperand& period) { return make("dmetro", {period}); }
Op BROperation::lineSegment(const Op& trigger, const BROperand& start, const BROperand& end, const BROperand& duration) {
    // The word takes the duration before the end value, so the last two parameters change places,
    // as they do for expon.
    return make("line", {trigger, start, duration, end});
}
Op BROperation::exponentialSegment(const Op& trigger, const BROperand& start, const BROperand& end,
                                   const BROperand& duration) {
    return make("expon", {trigger, start, duration, end});
}
Op BROperation::randomNumberPulse(const BROperand& minimum, const BROperand& maximum, const BROperand& updateFrequency) {
    return make("randh", {minimum, maximum, updateFrequency});
}
Op BROperation::randomVertexPulse(const BROperand& minimum, const BROperand& maximum, const BROperand& updateFrequency) {
    return make("randi", {minimum, maximum, updateFrequency});
}
Op BROperation::jitter(const BROperand& amplitude, const BROperand& minimumFrequency, const BROperand& maximumFrequency) {
    return make("jitter", {amplitude, minimumFrequency, maximumFrequency});
}
Op BROperation::gatedADSREnvelope(const BROperand& gate, const BROperand& attack, const BROperand& decay,
                                  const BROperand& sustain, const BROperand& release) const {
    // adsr uses up the five values above the signal and leaves the envelope there for the product,
    // which is why self() must be pushed first.
    return make("adsr *", {self(), gate, attack, decay, sustain, release});
}
Op BROperation::triggeredWithEnvelope(const BROperand& trigger, const BROperand& attack, const BROperand& hold,
                                      const BROperand& release) const {
    return make("tenv *", {self(), trigger, attack, hold, release});
}
// The flag is inverted: looping is passed as 0, stopping as 1.
Op BROperation::count(const BROperand& maximum, bool looping) const { return make("count", {self(), maximum, looping ? 0 : 1}); }
Op BROperation::increment(const BROperand& on, const BROperand& by, const BROperand& minimum,
                          const BROperand& maximum) const {
    // The receiver is pushed last here, because incr takes its starting value after the trigger,
    // step and bounds.
    return make("incr", {on, by, minimum, maximum, self()});
}
Op BROperation::save(int parameterIndex) const {
    // pset consumes the value and the index, so dup keeps a copy as the result: x dup 3 pset
    // stores x and still leaves x.
    return make(("dup " + std::to_string(parameterIndex) + " pset").c_str(), {self()});
}

// Effects and filters.
Op BRComputedParameter::lowPassFilter(const BROperand& hp) const { return make("tone", {toMono(), hp}); }
Op BRComputedParameter::highPassFilter(const BROperand& hp) const { return make("atone", {toMono(), hp}); }
Op BRComputedParameter::lowPassButterworthFilter(const BROperand& f) const { return make("butlp", {toMono(), f}); }
std::shared_ptr<BRComputedParameter> BRComputedParameter::highPassButterworthFilter(const BROperand& f) const {
    return make("buthp", {toMono(), f});
}
Op BRComputedParameter::resonantFilter(const BROperand& f, const BROperand& bw) const { return make("reson", {toMono(), f, bw}); }
Op BRComputedParameter::modalResonanceFilter(const BROperand& f, const BROperand& q) const {
    return make("mode", {toMono(), f, q});
}
Op BRComputedParameter::moogLadderFilter(const BROperand& f, const BROperand& res) const {
    return make("moogladder", {toMono(), f, res});
}
Op BRComputedParameter::korgLowPassFilter(const BROperand& f, const BROperand& res, const BROperand& saturation) const {
    return make("wpkorg35", {toMono(), f, res, saturation});
}
Op BRComputedParameter::threePoleLowPassFilter(const BROperand& distortion, const BROperand& f,
                                               const BROperand& res) const {
    // distortion is the first parameter but the last argument.
    return make("lpf18", {toMono(), f, res, distortion});
}
Op BRComputedParameter::stringResonator(const BROperand& f, const BROperand& feedback) const {
    return make("streson", {toMono(), f, feedback});
}
Op BRComputedParameter::dcBlock() const { return make("dcblock", {toMono()}); }
Op BRComputedParameter::trackedAmplitude(const BROperand&) const { return make("rms", {toMono()}); }
Op BRComputedParameter::clip(const BROperand& limit) const { return make("clip", {toMono(), limit}); }
Op BRComputedParameter::distort(const BROperand& pregain, const BROperand& postgain, const BROperand& positive,
                                const BROperand& negative) const {
    return make("dist", {toMono(), pregain, postgain, positive, negative});
}
Op BRComputedParameter::bitCrush(const BROperand& bitDepth, const BROperand& sampleRate) const {
    return make("bitcrush", {toMono(), bitDepth, sampleRate});
}
Op BRComputedParameter::autoWah(const BROperand& wah, const BROperand& amplitude) const {
    // The 100 is part of the module text and so lands on top, after wah; amplitude goes before
    // wah, the reverse of the parameter order.
    return make("100 autowah", {toMono(), amplitude, wah});
}
Op BRComputedParameter::pitchShift(const BROperand& semitones) const { return make("1000 100 pshift", {toMono(), semitones}); }
// A double time is written as a fixed number, so it cannot be a signal; variableDelay takes an
// operand for that and fixes only the maximum. Feedback goes before the time in each of the
// delays.
Op BRComputedParameter::delay(double time, const BROperand& feedback) const { return make("delay", {toMono(), feedback, time}); }
Op BRComputedParameter::variableDelay(const BROperand& time, const BROperand& feedback, double maximumDelayTime) const {
    return make("vdelay", {toMono(), feedback, time, maximumDelayTime});
}
Op BRComputedParameter::smoothDelay(const BROperand& time, const BROperand& feedback, int samples,
                                    double maximumDelayTime) const {
    return make("smoothdelay", {toMono(), feedback, time, maximumDelayTime, samples});
}
Op BRComputedParameter::reverberateWithChowning() const { return make("jcrev", {toMono()}); }
Op BRComputedParameter::reverberateWithCombFilter(const BROperand& reverbDuration, const BROperand& loopDuration) const {
    return make("comb", {toMono(), reverbDuration, loopDuration});
}
Op BRComputedParameter::reverberateWithFlatFrequencyResponse(const BROperand& reverbDuration, double loopDuration) const {
    return make("allpass", {toMono(), reverbDuration, loopDuration});
}
Stereo BRComputedParameter::pan(const BROperand& position) const { return makeStereo("pan", {toMono(), position}); }
// panst needs both channels below the position, hence toStereo, whereas pan spreads a single one.
Stereo BRComputedParameter::stereoPan(const BROperand& position) const { return makeStereo("panst", {toStereo(), position}); }
Stereo BRComputedParameter::reverberateWithCostello(const BROperand& feedback, const BROperand& cutoffFrequency) const {
    return makeStereo("revsc", {toStereo(), feedback, cutoffFrequency});
}
