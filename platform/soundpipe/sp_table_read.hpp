#pragma once
// Reading one cycle stored in a table, for the kit's table oscillators: the value at a phase of
// 0..1 with linear interpolation (the last point leads back to the first), and the phase step.
#include <cmath>
#include <cstddef>

#include "platform/soundpipe/sp_base.hpp"

inline bool sp_table_playable(const sp_ftbl* ft) { return ft && ft->size > 0 && ft->tbl; }

// phase in [0, 1).
inline double sp_table_cycle(const sp_ftbl& ft, double phase) {
    const double pos = phase * static_cast<double>(ft.size);
    auto k = static_cast<std::size_t>(pos);
    if (k >= ft.size) k = ft.size - 1;
    const double f = pos - static_cast<double>(k);
    const double a = ft.tbl[k];
    const double b = ft.tbl[k + 1 < ft.size ? k + 1 : 0];
    return a + f * (b - a);
}

// The next phase, wrapped into [0, 1); a step that is not a number holds the phase.
inline double sp_phase_step(double phase, double inc) {
    if (!std::isfinite(inc)) return phase;
    double p = phase + inc;
    if (p >= 1.0 || p < 0.0) p -= std::floor(p);
    return p >= 1.0 ? 0.0 : p;
}
