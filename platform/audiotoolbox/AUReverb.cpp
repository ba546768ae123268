/*
 * Runs a stereo feedback reverb over the first two channels and blends it with the dry signal. A
 * preset is held as one atomic number, which each block turns into feedback and cutoff, so a
 * change from another thread takes effect at the next block without a new prepare. The reverb
 * objects are made in prepare, which must run before process because process uses them unchecked.
 */
#include "platform/audiotoolbox/AUReverb.hpp"

#include "platform/soundpipe/sp_revsc.hpp"

AUReverb::AUReverb(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options)
    : AUBuiltInEffect(desc, options, {{0, "wetDryMix", "Dry Wet Mix", 0, 100, 100, AudioUnitParameterUnit::Percent}}) {}

AUReverb::~AUReverb() { release(); }

void AUReverb::release() {
    // Both pointers start null, so a unit that was never prepared has nothing to destroy.
    if (reverb_) sp_revsc_destroy(&reverb_);
    if (sp_) sp_destroy(&sp_);
}

void AUReverb::presetSettings(AUReverbPreset preset, float& feedback, float& cutoff) {
    switch (preset) {
        case AUReverbPreset::smallRoom: feedback = 0.55f, cutoff = 12000; return;
        case AUReverbPreset::mediumRoom: feedback = 0.65f, cutoff = 10000; return;
        case AUReverbPreset::largeRoom: feedback = 0.75f, cutoff = 8000; return;
        case AUReverbPreset::mediumHall: feedback = 0.82f, cutoff = 7000; return;
        case AUReverbPreset::largeHall: feedback = 0.88f, cutoff = 6000; return;
        case AUReverbPreset::plate: feedback = 0.8f, cutoff = 14000; return;
        case AUReverbPreset::cathedral: feedback = 0.94f, cutoff = 4000; return;
    }
    // The preset is a cast integer and may match no case; such a value gets the medium hall
    // settings.
    feedback = 0.82f, cutoff = 7000;
}

void AUReverb::loadFactoryPreset(AUReverbPreset preset) { preset_.store(static_cast<NSInteger>(preset)); }

void AUReverb::prepare(double sampleRate, UInt32, AUAudioFrameCount) {
    release();
    sp_create(&sp_);
    // The rate must be in place before sp_revsc_init, which receives it through sp_.
    sp_->sr = static_cast<int>(sampleRate);
    sp_->nchan = 2;
    sp_revsc_create(&reverb_);
    sp_revsc_init(sp_, reverb_);
}

void AUReverb::process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) {
    float feedback = 0, cutoff = 0;
    presetSettings(preset(), feedback, cutoff);
    reverb_->feedback = feedback;
    reverb_->lpfreq = cutoff;
    const float mix = value(0) / 100.0f;
    const UInt32 right = channels > 1 ? 1 : 0;
    for (AUAudioFrameCount i = 0; i < frames; ++i) {
        // Both inputs are read before either output is written, so in and out may share buffers.
        SPFLOAT l = in[0][i], r = in[right][i], wl = 0, wr = 0;
        sp_revsc_compute(sp_, reverb_, &l, &r, &wl, &wr);
        out[0][i] = l * (1 - mix) + wl * mix;
        if (right) out[1][i] = r * (1 - mix) + wr * mix;
    }
    for (UInt32 c = 2; c < channels; ++c)
        for (AUAudioFrameCount i = 0; i < frames; ++i) out[c][i] = in[c][i];
}
