/*
 * Reads two neighbouring tables at one shared phase and mixes them by the morph position. init
 * checks the whole list before storing any pointer and sets the count last; compute takes a count
 * of 0 as the sign to write silence.
 */
#include "platform/soundpipe/sp_oscmorph.hpp"

#include <cmath>
#include <cstdio>

#include "platform/soundpipe/sp_dsp_util.hpp"
#include "platform/soundpipe/sp_table_read.hpp"

int sp_oscmorph_create(sp_oscmorph** p) { return sp_module_create(p); }

int sp_oscmorph_destroy(sp_oscmorph** p) { return sp_module_destroy(p); }

int sp_oscmorph_init(sp_data*, sp_oscmorph* p, sp_ftbl** ft, int nft, SPFLOAT iphs) {
    p->freq = 440.0f;
    p->amp = 0.2f;
    p->wtpos = 0.0f;
    // Cleared before the checks, so a refused second init does not go on playing the earlier
    // tables.
    p->nft = 0;
    p->phase = std::isfinite(iphs) ? iphs - std::floor(iphs) : 0.0;
    // A tiny negative start such as -1e-9 rounds to 1 in float once its floor is taken off.
    if (p->phase >= 1.0) p->phase = 0.0;
    if (!ft || nft <= 0 || nft > sp_oscmorph::kMaxTables) return SP_NOT_OK;
    for (int i = 0; i < nft; ++i)
        if (!sp_table_playable(ft[i])) return SP_NOT_OK;
    for (int i = 1; i < nft; ++i)
        if (ft[i]->size != ft[0]->size) {
            std::printf("sp_oscmorph: size mismatch\n");
            return SP_NOT_OK;
        }
    for (int i = 0; i < nft; ++i) p->tbl[i] = ft[i];
    p->nft = nft;
    return SP_OK;
}

int sp_oscmorph_compute(sp_data* sp, sp_oscmorph* p, SPFLOAT*, SPFLOAT* out) {
    if (p->nft <= 0) {
        *out = 0.0f;
        return SP_OK;
    }
    double pos = std::isfinite(p->wtpos) && p->wtpos > 0.0f ? static_cast<double>(p->wtpos) : 0.0;
    if (pos != 1.0) pos -= std::floor(pos);
    const double span = pos * (p->nft - 1);
    auto first = static_cast<int>(span);
    // Keeps first + 1 inside the list. With 4 tables, wtpos 0.5 gives span 1.5, tables 1 and 2 and
    // blend 0.5; wtpos 1 gives span 3, held to table 2 with blend 1.
    if (first > p->nft - 2) first = p->nft > 1 ? p->nft - 2 : 0;
    const double blend = p->nft > 1 ? span - first : 0.0;
    const double a = sp_table_cycle(*p->tbl[first], p->phase);
    const double b = p->nft > 1 ? sp_table_cycle(*p->tbl[first + 1], p->phase) : a;
    *out = static_cast<SPFLOAT>(p->amp * (a + blend * (b - a)));
    p->phase = sp_phase_step(p->phase, static_cast<double>(p->freq) / sp_rate(sp));
    return SP_OK;
}
