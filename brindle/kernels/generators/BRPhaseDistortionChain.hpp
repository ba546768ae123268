#pragma once
// The phase-distortion oscillator's signal path: a phasor, bent by the half-cycle distortion,
// reads one cycle from a table. The single-voice kernel and the polyphonic units share it.
#include "platform/soundpipe/sp_pdhalf.hpp"
#include "platform/soundpipe/sp_phasor.hpp"
#include "platform/soundpipe/sp_tabread.hpp"

// The reader takes a normalised index over `table`.
inline void BRPhaseDistortionReaderInit(sp_data* sp, sp_tabread* reader, sp_ftbl* table) {
    sp_tabread_init(sp, reader, table, 1);
    // The table holds one cycle: reading past its last point leads back to its first.
    reader->wrap = 1.0f;
}

// The next table value: phase, bent phase, table.
inline float BRPhaseDistortionSample(sp_data* sp, sp_phasor* phasor, sp_pdhalf* bender, sp_tabread* reader) {
    float phase = 0.0f, bent = 0.0f, value = 0.0f;
    sp_phasor_compute(sp, phasor, nullptr, &phase);
    sp_pdhalf_compute(sp, bender, &phase, &bent);
    reader->index = bent;
    sp_tabread_compute(sp, reader, nullptr, &value);
    return value;
}
