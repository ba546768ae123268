/*
 * Reads a table at a fractional position: compute scales index plus offset to points, wraps or
 * clamps the result, then interpolates between two neighbours.
 */
#include "platform/soundpipe/sp_tabread.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_tabread_create(sp_tabread** p) { return sp_module_create(p); }

int sp_tabread_destroy(sp_tabread** p) { return sp_module_destroy(p); }

int sp_tabread_init(sp_data*, sp_tabread* p, sp_ftbl* ft, int mode) {
    p->ft = ft;
    p->mode = mode;
    // Init clears the position and wrap fields, so set them afterwards.
    p->index = 0.0f;
    p->offset = 0.0f;
    p->wrap = 0.0f;
    return SP_OK;
}

int sp_tabread_compute(sp_data*, sp_tabread* p, SPFLOAT*, SPFLOAT* out) {
    const sp_ftbl* ft = p->ft;
    if (!ft || ft->size == 0 || !ft->tbl) {
        *out = 0.0f;
        return SP_OK;
    }
    const std::size_t n = ft->size;
    const double scale = p->mode != 0 ? static_cast<double>(n) : 1.0;
    double pos = (static_cast<double>(p->index) + static_cast<double>(p->offset)) * scale;
    if (!std::isfinite(pos)) pos = 0.0;
    const double last = static_cast<double>(n - 1);
    const bool wrap = p->wrap != 0.0f;
    if (wrap) {
        // Floor also brings negative positions into range: -1 in a 4-point table becomes -1 + 4 =
        // 3. A tiny negative can round up to n itself, which the next line turns into 0.
        pos -= std::floor(pos / static_cast<double>(n)) * static_cast<double>(n);
        if (pos >= static_cast<double>(n)) pos = 0.0;
    } else {
        pos = sp_clamp(pos, 0.0, last);
    }
    auto i = static_cast<std::size_t>(pos);
    if (i > n - 1) i = n - 1;
    // Past the last point the neighbour is the first one when wrapping, else the last point again.
    const std::size_t j = i + 1 < n ? i + 1 : (wrap ? 0 : i);
    const auto f = static_cast<SPFLOAT>(pos - static_cast<double>(i));
    const SPFLOAT a = ft->tbl[i];
    *out = a + f * (ft->tbl[j] - a);
    return SP_OK;
}
