#pragma once
// The sound sources of the polyphonic voices, one per member family, shared by the oscillator
// banks and the filter synths: each owns its kit modules, is made ready when its note starts
// (`init`, render thread, no allocation), takes the member's own parameters once per run
// (`begin`, from the kernel's values by address, the first at `Own`) and gives one sample per
// frame at the frequency in force (`next`).
#include "brindle/kernels/generators/BRPhaseDistortionChain.hpp"
#include "brindle/kernels/synths/BRVoiceTableSlot.hpp"
#include "platform/audiotoolbox/AUParameter.hpp"
#include "platform/soundpipe/sp_blsquare.hpp"
#include "platform/soundpipe/sp_fosc.hpp"
#include "platform/soundpipe/sp_osc.hpp"
#include "platform/soundpipe/sp_oscmorph.hpp"

inline sp_ftbl* BRTableOf(const BRVoiceTable* t) { return t ? t->ft : nullptr; }

// A plain table oscillator.
struct BROscSource {
    static constexpr int kTables = 1;
    BROscSource() { sp_osc_create(&osc); }
    ~BROscSource() { sp_osc_destroy(&osc); }
    BROscSource(const BROscSource&) = delete;
    BROscSource& operator=(const BROscSource&) = delete;

    void prepare(sp_data*) {}
    void init(sp_data* sp, BRVoiceTable* const* tables, bool) {
        sp_osc_init(sp, osc, BRTableOf(tables[0]), 0.0f);
        osc->freq = 0.0f;
    }
    void setAmplitude(float a) { osc->amp = a; }
    void begin(const float*) {}
    float next(sp_data* sp, float frequency) {
        osc->freq = frequency;
        float out = 0.0f;
        sp_osc_compute(sp, osc, nullptr, &out);
        return out;
    }

    sp_osc* osc = nullptr;
};

// A band-limited pulse whose width is the member's parameter. Its shared tables are built when the
// kernel is initialised (`prepare`), so a note's start never builds them on the render thread.
template <AUParameterAddress Own>
struct BRPulseSource {
    static constexpr int kTables = 0;
    BRPulseSource() { sp_blsquare_create(&osc); }
    ~BRPulseSource() { sp_blsquare_destroy(&osc); }
    BRPulseSource(const BRPulseSource&) = delete;
    BRPulseSource& operator=(const BRPulseSource&) = delete;

    void prepare(sp_data* sp) { sp_blsquare_init(sp, osc); }
    // `restart` starts the cycle afresh; otherwise it runs on from the kernel's `init`.
    void init(sp_data* sp, BRVoiceTable* const*, bool restart) {
        if (restart) sp_blsquare_init(sp, osc);
        osc->freq = 0.0f;
        osc->amp = 0.0f;
        osc->width = 0.5f;
    }
    void setAmplitude(float a) { osc->amp = a; }
    void begin(const float* v) { osc->width = v[Own]; }
    float next(sp_data* sp, float frequency) {
        osc->freq = frequency;
        float out = 0.0f;
        sp_blsquare_compute(sp, osc, nullptr, &out);
        return out;
    }

    sp_blsquare* osc = nullptr;
};

// Two-operator FM on one table: carrier, modulator and index at Own, Own + 1, Own + 2.
template <AUParameterAddress Own>
struct BRFMSource {
    static constexpr int kTables = 1;
    BRFMSource() { sp_fosc_create(&osc); }
    ~BRFMSource() { sp_fosc_destroy(&osc); }
    BRFMSource(const BRFMSource&) = delete;
    BRFMSource& operator=(const BRFMSource&) = delete;

    void prepare(sp_data*) {}
    void init(sp_data* sp, BRVoiceTable* const* tables, bool) {
        sp_fosc_init(sp, osc, BRTableOf(tables[0]));
        osc->freq = 0.0f;
        osc->amp = 0.0f;
    }
    void setAmplitude(float a) { osc->amp = a; }
    void begin(const float* v) {
        osc->car = v[Own];
        osc->mod = v[Own + 1];
        osc->indx = v[Own + 2];
    }
    float next(sp_data* sp, float frequency) {
        osc->freq = frequency;
        float out = 0.0f;
        sp_fosc_compute(sp, osc, nullptr, &out);
        return out;
    }

    sp_fosc* osc = nullptr;
};

// A morph across four tables: the parameter 0…3 is the position 0…1.
template <AUParameterAddress Own>
struct BRMorphSource {
    static constexpr int kTables = 4;
    BRMorphSource() { sp_oscmorph_create(&osc); }
    ~BRMorphSource() { sp_oscmorph_destroy(&osc); }
    BRMorphSource(const BRMorphSource&) = delete;
    BRMorphSource& operator=(const BRMorphSource&) = delete;

    void prepare(sp_data*) {}
    // A missing table leaves the module refused, and the note silent.
    void init(sp_data* sp, BRVoiceTable* const* tables, bool) {
        sp_ftbl* ft[kTables];
        for (int k = 0; k < kTables; ++k) ft[k] = BRTableOf(tables[k]);
        sp_oscmorph_init(sp, osc, ft, kTables, 0.0f);
        osc->freq = 0.0f;
        osc->wtpos = 0.0f;
    }
    void setAmplitude(float a) { osc->amp = a; }
    void begin(const float* v) { osc->wtpos = v[Own] / 3.0f; }
    float next(sp_data* sp, float frequency) {
        osc->freq = frequency;
        float out = 0.0f;
        sp_oscmorph_compute(sp, osc, nullptr, &out);
        return out;
    }

    sp_oscmorph* osc = nullptr;
};

// A phase-distorted table read; the level is applied after the table.
template <AUParameterAddress Own>
struct BRPhaseDistortionSource {
    static constexpr int kTables = 1;
    BRPhaseDistortionSource() {
        sp_tabread_create(&tableReader);
        sp_phasor_create(&phasor);
        sp_pdhalf_create(&phaseBender);
    }
    ~BRPhaseDistortionSource() {
        sp_tabread_destroy(&tableReader);
        sp_phasor_destroy(&phasor);
        sp_pdhalf_destroy(&phaseBender);
    }
    BRPhaseDistortionSource(const BRPhaseDistortionSource&) = delete;
    BRPhaseDistortionSource& operator=(const BRPhaseDistortionSource&) = delete;

    void prepare(sp_data*) {}
    void init(sp_data* sp, BRVoiceTable* const* tables, bool) {
        BRPhaseDistortionReaderInit(sp, tableReader, BRTableOf(tables[0]));
        sp_pdhalf_init(sp, phaseBender);
        sp_phasor_init(sp, phasor, 0.0f);
        phasor->freq = 0.0f;
    }
    void setAmplitude(float a) { velocityAmp = a; }
    void begin(const float* v) { phaseBender->amount = v[Own]; }
    float next(sp_data* sp, float frequency) {
        phasor->freq = frequency;
        return velocityAmp * BRPhaseDistortionSample(sp, phasor, phaseBender, tableReader);
    }

    float velocityAmp = 0.0f;
    sp_tabread* tableReader = nullptr;
    sp_phasor* phasor = nullptr;
    sp_pdhalf* phaseBender = nullptr;
};
