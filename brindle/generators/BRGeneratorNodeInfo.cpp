// The table of the single-voice generator nodes: one entry per node, read by the nodes, their
// units and their tests.
#include "brindle/effects/BRKernelNodeInfo.hpp"
#include "brindle/kernels/generators/BRBrownianNoiseDSP.hpp"
#include "brindle/kernels/generators/BRDripDSP.hpp"
#include "brindle/kernels/generators/BRMetalBarDSP.hpp"
#include "brindle/kernels/generators/BRPluckedStringDSP.hpp"
#include "brindle/kernels/generators/BRVocalTractDSP.hpp"
#include "brindle/kernels/generators/BRFMOscillatorDSP.hpp"
#include "brindle/kernels/generators/BRMorphingOscillatorDSP.hpp"
#include "brindle/kernels/generators/BROscillatorDSP.hpp"
#include "brindle/kernels/generators/BRPWMOscillatorDSP.hpp"
#include "brindle/kernels/generators/BRPhaseDistortionOscillatorDSP.hpp"
#include "brindle/kernels/generators/BRPinkNoiseDSP.hpp"
#include "brindle/kernels/generators/BRWhiteNoiseDSP.hpp"
#include "brindle/kernels/stk/BRClarinetDSP.hpp"
#include "brindle/kernels/stk/BRFluteDSP.hpp"
#include "brindle/kernels/stk/BRRhodesPianoDSP.hpp"
#include "brindle/kernels/stk/BRShakerDSP.hpp"
#include "brindle/kernels/stk/BRTubularBellsDSP.hpp"

namespace {
using U = AudioUnitParameterUnit;
using P = BRNodeParameterSpec;

// A row reads identifier, display name, address, minimum, maximum, unit and default. Address 3
// fits a node with three parameters of its own ahead of the detuning pair; Oscillator has only
// two, so it moves the pair down to 2 and 3 with at().
const P kDetuningOffset{"detuningOffset", "Frequency offset (Hz)", 3, -1000, 1000, U::Hertz, 0};
// The default factor of 1, like the default offset of 0 Hz, leaves the pitch alone. On a 440 Hz
// note the range from 0.9 to 1.11 reaches from 396 to 488.4 Hz.
const P kDetuningMultiplier{"detuningMultiplier", "Frequency detuning multiplier", 4, 0.9, 1.11, U::Generic, 1};

// Takes the row by value, so the shared constant keeps its own address and only the returned copy
// is changed.
P at(P p, AUParameterAddress address) {
    p.address = address;
    return p;
}

// Builds an entry of component type augn, a generator. The ramp duration takes the first address
// after the parameters: five parameters at 0 to 4 put it at 5, and one parameter at 0 puts it at
// 1. Nothing here derives or checks that number, so whoever adds a parameter to an entry has to
// raise it by hand, or two values would share an address.
BRKernelNodeInfo generator(std::string name, std::string subtype, BRDSPBase* (*factory)(int, double),
                           std::vector<P> parameters, AUParameterAddress rampAddress, std::string initializer) {
    return {std::move(name), std::move(subtype), factory, std::move(parameters), rampAddress, std::move(initializer),
            "augn"};
}

// Covers the three noises, which differ only in name, subtype and factory. Their single amplitude
// sits at address 0 with a range of 0 to 1, which leaves address 1 for the ramp duration; a change
// here reaches all three.
BRKernelNodeInfo noise(std::string name, std::string subtype, BRDSPBase* (*factory)(int, double)) {
    return generator(std::move(name), std::move(subtype), factory, {{"amplitude", "Amplitude", 0, 0, 1, U::Generic, 1}},
                     1, "init(amplitude:)");
}

// A struck model with a frequency and an amplitude; the ramp duration at address 2.
BRKernelNodeInfo tonal(std::string name, std::string subtype, BRDSPBase* (*factory)(int, double), double frequency,
                       double amplitude) {
    // The ranges are fixed and only the two defaults vary: 110 Hz and 0.5 for TubularBells, 440 Hz
    // and 1 for Clarinet and Flute, which are built here as well. PluckedString has other limits,
    // 22000 Hz and an amplitude of at most 1, and so has an entry of its own.
    return generator(std::move(name), std::move(subtype), factory,
                     {{"frequency", "Frequency (Hz)", 0, 0, 20000, U::Hertz, frequency},
                      {"amplitude", "Amplitude", 1, 0, 10, U::Generic, amplitude}},
                     2, "init(frequency:amplitude:)");
}

// Within an entry the parameters run from address 0 without a gap, so a parameter's position is
// also its address. The FM node depends on this: its modulationIndex property uses index 3, and
// the row stands fourth here with address 3. Putting a parameter in the middle of an entry
// therefore means renumbering the rows after it, the ramp address and the indices in the node's
// header together.
std::vector<BRKernelNodeInfo> makeTable() {
    // Shaker is written out in full because generator() would give it type augn and a ramp
    // address; it has type aumu, an instrument, and nullopt, so code that uses a ramp address must
    // first test that there is one. The initializer strings are no substitute for the rows: phase
    // in MorphingOscillator, and stiffness and highFrequencyDamping in MetalBar, are named there
    // without being parameters. Amplitude limits differ too, 1 for MorphingOscillator against 10
    // for Oscillator, so a range cannot be carried over from one entry to another.
    return {
        generator("Oscillator", "oscl", createOscillatorDSP,
                  {{"frequency", "Frequency (Hz)", 0, 0, 20000, U::Hertz, 440},
                   {"amplitude", "Amplitude", 1, 0, 10, U::Generic, 1},
                   at(kDetuningOffset, 2), at(kDetuningMultiplier, 3)},
                  4, "init(waveform:frequency:amplitude:detuningOffset:detuningMultiplier:)"),
        generator("MorphingOscillator", "morf", createMorphingOscillatorDSP,
                  {{"frequency", "Frequency (in Hz)", 0, 0, 22050, U::Hertz, 440},
                   {"amplitude", "Amplitude (typically a value between 0 and 1).", 1, 0, 1, U::Hertz, 0.5},
                   {"index", "Index of the wavetable to use (fractional are okay).", 2, 0, 3, U::Hertz, 0},
                   kDetuningOffset, kDetuningMultiplier},
                  5, "init(waveformArray:frequency:amplitude:index:detuningOffset:detuningMultiplier:phase:)"),
        generator("FMOscillator", "fosc", createFMOscillatorDSP,
                  {{"baseFrequency", "Base Frequency (Hz)", 0, 0, 20000, U::Hertz, 440},
                   {"carrierMultiplier", "Carrier Multiplier", 1, 0, 1000, U::Generic, 1},
                   {"modulatingMultiplier", "Modulating Multiplier", 2, 0, 1000, U::Generic, 1},
                   {"modulationIndex", "Modulation Index", 3, 0, 1000, U::Generic, 1},
                   {"amplitude", "Amplitude", 4, 0, 10, U::Generic, 1}},
                  5, "init(waveform:baseFrequency:carrierMultiplier:modulatingMultiplier:modulationIndex:amplitude:)"),
        generator("PWMOscillator", "pwmo", createPWMOscillatorDSP,
                  {{"frequency", "Frequency (Hz)", 0, 0, 20000, U::Hertz, 440},
                   {"amplitude", "Amplitude", 1, 0, 10, U::Hertz, 1},
                   {"pulseWidth", "Pulse Width", 2, 0, 1, U::Generic, 0.5},
                   kDetuningOffset, kDetuningMultiplier},
                  5, "init(frequency:amplitude:pulseWidth:detuningOffset:detuningMultiplier:)"),
        generator("PhaseDistortionOscillator", "phdo", createPhaseDistortionOscillatorDSP,
                  {{"frequency", "Frequency (Hz)", 0, 0, 20000, U::Hertz, 440},
                   {"amplitude", "Amplitude", 1, 0, 10, U::Generic, 1},
                   {"phaseDistortion", "Amount of distortion, within the range [-1, 1]. 0 is no distortion.", 2, -1, 1,
                    U::Generic, 0},
                   kDetuningOffset, kDetuningMultiplier},
                  5, "init(waveform:frequency:amplitude:phaseDistortion:detuningOffset:detuningMultiplier:)"),
        noise("WhiteNoise", "wnoz", createWhiteNoiseDSP),
        noise("PinkNoise", "pink", createPinkNoiseDSP),
        noise("BrownianNoise", "bron", createBrownianNoiseDSP),
        tonal("TubularBells", "tbel", createTubularBellsDSP, 110, 0.5),
        tonal("RhodesPiano", "rhod", createRhodesPianoDSP, 440, 0.5),
        tonal("Clarinet", "flut", createClarinetDSP, 440, 1),
        tonal("Flute", "flut", createFluteDSP, 440, 1),
        {"Shaker", "shak", createShakerDSP,
         {{"Type", "type", 0, 0, 22, U::Generic, 0}, {"amplitude", "Amplitude", 1, 0, 10, U::Generic, 0.5}},
         std::nullopt, "init(type:amplitude:)", "aumu"},
        generator("PluckedString", "pluk", createPluckedStringDSP,
                  {{"frequency",
                    "Variable frequency. Values less than the initial frequency  will be doubled until it is greater "
                    "than that.",
                    0, 0, 22000, U::Hertz, 110},
                   {"amplitude", "Amplitude", 1, 0, 1, U::Generic, 0.5}},
                  2, "init(frequency:amplitude:)"),
        generator("MetalBar", "mbar", createMetalBarDSP,
                  {{"leftBoundaryCondition",
                    "Boundary condition at left end of bar. 1 = clamped, 2 = pivoting, 3 = free", 0, 1, 3, U::Hertz, 1},
                   {"rightBoundaryCondition",
                    "Boundary condition at right end of bar. 1 = clamped, 2 = pivoting, 3 = free", 1, 1, 3, U::Hertz, 1},
                   {"decayDuration", "30db decay time (in seconds).", 2, 0, 10, U::Hertz, 3},
                   {"scanSpeed", "Speed of scanning the output location.", 3, 0, 100, U::Hertz, 0.25},
                   {"position", "Position along bar that strike occurs.", 4, 0, 1, U::Generic, 0.2},
                   {"strikeVelocity", "Normalized strike velocity", 5, 0, 1000, U::Generic, 500},
                   {"strikeWidth", "Spatial width of strike.", 6, 0, 1, U::Generic, 0.05}},
                  7,
                  "init(leftBoundaryCondition:rightBoundaryCondition:decayDuration:scanSpeed:position:strikeVelocity:"
                  "strikeWidth:stiffness:highFrequencyDamping:)"),
        generator("Drip", "drip", createDripDSP,
                  {{"intensity", "The intensity of the dripping sounds.", 0, 0, 100, U::Generic, 10},
                   {"dampingFactor", "The damping factor. Maximum value is 2.0.", 1, 0, 2, U::Generic, 0.2},
                   {"energyReturn", "The amount of energy to add back into the system.", 2, 0, 100, U::Generic, 0},
                   {"mainResonantFrequency", "Main resonant frequency.", 3, 0, 22000, U::Hertz, 450},
                   {"firstResonantFrequency", "The first resonant frequency.", 4, 0, 22000, U::Hertz, 600},
                   {"secondResonantFrequency", "The second resonant frequency.", 5, 0, 22000, U::Hertz, 750},
                   {"amplitude", "Amplitude.", 6, 0, 1, U::Generic, 0.3}},
                  7,
                  "init(intensity:dampingFactor:energyReturn:mainResonantFrequency:firstResonantFrequency:"
                  "secondResonantFrequency:amplitude:)"),
        generator("VocalTract", "vocw", createVocalTractDSP,
                  {{"frequency", "Glottal frequency.", 0, 0, 22050, U::Hertz, 160},
                   {"tonguePosition", "Tongue position (0-1)", 1, 0, 1, U::Generic, 0.5},
                   {"tongueDiameter", "Tongue diameter (0-1)", 2, 0, 1, U::Generic, 1},
                   {"tenseness", "Vocal tenseness. 0 = all breath. 1=fully saturated.", 3, 0, 1, U::Generic, 0.6},
                   {"nasality", "Sets the velum size. Larger values of this creates more nasally sounds.", 4, 0, 1,
                    U::Generic, 0}},
                  5, "init(frequency:tonguePosition:tongueDiameter:tenseness:nasality:)"),
    };
}
}  // namespace

// Returns a view and not a copy: the caller owns nothing and cannot change an entry through it.
std::span<const BRKernelNodeInfo> BRKernelNodeInfo::generators() {
    // Built on the first call and kept until the program ends, so a span or a pointer to an entry
    // stays valid between calls. The language runs this initialization once even if several
    // threads arrive together, and the vector is const, so later reads need no lock.
    static const std::vector<BRKernelNodeInfo> table = makeTable();
    return table;
}
