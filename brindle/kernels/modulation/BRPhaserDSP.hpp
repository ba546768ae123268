#pragma once
// Stereo phaser; the module's level keeps the value its init gives it.
// Parameters: 0 notchMinimumFrequency 20…5000 (100); 1 notchMaximumFrequency 20…10000 (800); 2 notchWidth 10…5000 (1000); 3 notchFrequency 1.1…4 (1.5); 4 vibratoMode 0…1 (1); 5 depth 0…1 (1); 6 feedback 0…1 (0); 7 inverted 0…1 (0); 8 lfoBPM 24…360 (30); 9 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRPhaserDSP : public BRKitModuleDSP<BRPhaserDSP, sp_phaser, BRModuleLayout::stereo> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {20.0f, 5000.0f, 100.0f},  // notchMinimumFrequency
        {20.0f, 10000.0f, 800.0f},  // notchMaximumFrequency
        {10.0f, 5000.0f, 1000.0f},  // notchWidth
        {1.1f, 4.0f, 1.5f},  // notchFrequency
        {0.0f, 1.0f, 1.0f},  // vibratoMode
        {0.0f, 1.0f, 1.0f},  // depth
        {0.0f, 1.0f, 0.0f},  // feedback
        {0.0f, 1.0f, 0.0f},  // inverted
        {24.0f, 360.0f, 30.0f},  // lfoBPM
    };
    BRPhaserDSP() : BRKitModuleDSP(kParameters) {}
    static void apply(sp_phaser& m, const float* v) {
        m.MinNotch1Freq = v[0];
        m.MaxNotch1Freq = v[1];
        m.Notch_width = v[2];
        m.NotchFreq = v[3];
        m.VibratoMode = v[4];
        m.depth = v[5];
        m.feedback_gain = v[6];
        m.invert = v[7];
        m.lfobpm = v[8];
    }
};

extern "C" BRDSPBase* createPhaserDSP(int channelCount, double sampleRate);
