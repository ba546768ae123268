/*
 * Runs each channel through its own sp_pshift, all of them sharing the one sp_data that carries
 * the sample rate. prepare builds the set afresh and must come before process, which sets the
 * three parameters anew on every call.
 */
#include "platform/audiotoolbox/AUPitchShift.hpp"

#include <algorithm>

#include "platform/soundpipe/sp_pshift.hpp"

AUPitchShift::~AUPitchShift() { release(); }

void AUPitchShift::release() {
    // The shifters go before the shared sp_, and clearing the list lets prepare and the destructor
    // both call this.
    for (auto*& s : shifters_) sp_pshift_destroy(&s);
    shifters_.clear();
    if (sp_) sp_destroy(&sp_);
}

void AUPitchShift::prepare(double sampleRate, UInt32 channels) {
    release();
    sp_create(&sp_);
    sp_->sr = static_cast<int>(sampleRate);
    shifters_.assign(channels, nullptr);
    for (auto*& s : shifters_) {
        sp_pshift_create(&s);
        sp_pshift_init(sp_, s);
    }
}

void AUPitchShift::process(const float* const* in, float* const* out, UInt32 channels, UInt32 frames,
                           float semitones, float window, float crossfade) {
    // Channels beyond the prepared count are left unwritten.
    const UInt32 n = std::min<UInt32>(channels, static_cast<UInt32>(shifters_.size()));
    for (UInt32 c = 0; c < n; ++c) {
        sp_pshift* s = shifters_[c];
        s->shift = semitones;
        s->window = window;
        s->xfade = crossfade;
        for (UInt32 i = 0; i < frames; ++i) {
            SPFLOAT x = in[c][i], y = 0;
            sp_pshift_compute(sp_, s, &x, &y);
            out[c][i] = y;
        }
    }
}
