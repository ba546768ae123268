#pragma once
// Two-band reverb with its equaliser on channels 0 and 1; the output level keeps the module's own.
// Parameters: 0 predelay 0…200 (60); 1 crossoverFrequency 10…1000 (200); 2 lowReleaseTime 0…10 (3); 3 midReleaseTime 0…10 (2); 4 dampingFrequency 10…22050 (6000); 5 equalizerFrequency1 10…1000 (315); 6 equalizerLevel1 -100…10 (0); 7 equalizerFrequency2 10…22050 (1500); 8 equalizerLevel2 -100…10 (0); 9 dryWetMix 0…1 (1); 10 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRZitaReverbDSP : public BRKitModuleDSP<BRZitaReverbDSP, sp_zitarev, BRModuleLayout::stereo> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {0.0f, 200.0f, 60.0f},  // predelay
        {10.0f, 1000.0f, 200.0f},  // crossoverFrequency
        {0.0f, 10.0f, 3.0f},  // lowReleaseTime
        {0.0f, 10.0f, 2.0f},  // midReleaseTime
        {10.0f, 22050.0f, 6000.0f},  // dampingFrequency
        {10.0f, 1000.0f, 315.0f},  // equalizerFrequency1
        {-100.0f, 10.0f, 0.0f},  // equalizerLevel1
        {10.0f, 22050.0f, 1500.0f},  // equalizerFrequency2
        {-100.0f, 10.0f, 0.0f},  // equalizerLevel2
        {0.0f, 1.0f, 1.0f},  // dryWetMix
    };
    BRZitaReverbDSP() : BRKitModuleDSP(kParameters) {}
    static void apply(sp_zitarev& m, const float* v) {
        m.in_delay = v[0];
        m.lf_x = v[1];
        m.rt60_low = v[2];
        m.rt60_mid = v[3];
        m.hf_damping = v[4];
        m.eq1_freq = v[5];
        m.eq1_level = v[6];
        m.eq2_freq = v[7];
        m.eq2_level = v[8];
        m.mix = v[9];
    }
};

extern "C" BRDSPBase* createZitaReverbDSP(int channelCount, double sampleRate);
