/*
 * Follows the loudest channel's peak, maps its level through a static curve in decibels and
 * applies the resulting gain to every channel alike, which keeps the balance between them. The
 * follower's state, envelope_, carries over from one call to the next and is cleared by prepare.
 * Meters are published once at the end of a call and show its last frame.
 */
#include "platform/audiotoolbox/AUDynamicsProcessor.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audiotoolbox/AUBuiltInDSP.hpp"

using U = AudioUnitParameterUnit;

AUDynamicsProcessor::AUDynamicsProcessor(const AudioComponentDescription& desc,
                                         AudioComponentInstantiationOptions options)
    : AUBuiltInEffect(desc, options,
                      {{0, "threshold", "Threshold", -100, 20, -20, U::Decibels},
                       {1, "headRoom", "Head Room", 0.1f, 40, 5, U::Decibels},
                       {2, "expansionRatio", "Expansion Ratio", 1, 50, 2, U::Rate},
                       {3, "expansionThreshold", "Expansion Threshold", -120, 0, -100, U::Decibels},
                       {4, "attackTime", "Attack Time", 0.0001f, 0.3f, 0.001f, U::Seconds},
                       {5, "releaseTime", "Release Time", 0.01f, 3, 0.05f, U::Seconds},
                       {6, "masterGain", "Master Gain", -40, 40, 0, U::Decibels},
                       {1000, "compressionAmount", "Compression Amount", -120, 40, 0, U::Decibels, true},
                       {2000, "inputAmplitude", "Input Amplitude", -120, 40, -120, U::Decibels, true},
                       {3000, "outputAmplitude", "Output Amplitude", -120, 40, -120, U::Decibels, true}}) {}

// With threshold −20, head room 5 and input −10, the output is −20 + 5·(1 − e^−2), about −15.7 dB.
// With expansion threshold −100 and ratio 2, −110 becomes −120. The upper threshold is tested
// first, so it wins if the two ranges overlap.
double AUDynamicsProcessor::curve(double in, double threshold, double headRoom, double ratio, double expansion) {
    if (in > threshold) return threshold + headRoom * (1.0 - std::exp(-(in - threshold) / headRoom));
    if (in < expansion) return expansion - (expansion - in) * ratio;
    return in;
}

void AUDynamicsProcessor::prepare(double, UInt32, AUAudioFrameCount) { envelope_ = 0; }

void AUDynamicsProcessor::process(const float* const* in, float* const* out, UInt32 channels,
                                  AUAudioFrameCount frames) {
    const double rate = sampleRate();
    const double threshold = value(0), headRoom = value(1), ratio = value(2), expansion = value(3);
    const double attack = std::exp(-1.0 / (value(4) * rate)), release = std::exp(-1.0 / (value(5) * rate));
    const double master = value(6);
    double change = 0, inDb = -120, outDb = -120;
    for (AUAudioFrameCount i = 0; i < frames; ++i) {
        double peak = 0;
        for (UInt32 c = 0; c < channels; ++c) peak = std::max(peak, static_cast<double>(std::fabs(in[c][i])));
        const double k = peak > envelope_ ? attack : release;
        // k is the part of the old distance to the peak that survives one sample; a longer time
        // puts it nearer to 1.
        envelope_ = peak + (envelope_ - peak) * k;
        // Ends the endless exponential tail at −240 dB, before it reaches denormal numbers.
        if (envelope_ < 1e-12) envelope_ = 0;
        inDb = aubuiltin::gainToDb(envelope_);
        // Silence has no finite level, so the curve is skipped and the master gain alone remains.
        change = envelope_ > 0 ? curve(inDb, threshold, headRoom, ratio, expansion) - inDb : 0.0;
        const double gain = aubuiltin::dbToGain(change + master);
        for (UInt32 c = 0; c < channels; ++c) out[c][i] = static_cast<float>(in[c][i] * gain);
        outDb = envelope_ > 0 ? inDb + change + master : -120.0;
    }
    // The numbers 7 to 9 are positions in the constructor's parameter list, not the addresses 1000
    // to 3000.
    publish(7, static_cast<float>(std::min(change, 0.0)));
    publish(8, static_cast<float>(inDb));
    publish(9, static_cast<float>(std::max(outDb, -120.0)));
}
