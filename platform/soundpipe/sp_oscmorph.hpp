#pragma once
// Morphing table oscillator: plays a cycle that crossfades between neighbouring tables of a list,
// `wtpos` 0 being the first table and 1 the last. Positions above 1 use their fractional part
// (1.5 plays as 0.5, 2 as 0) except exactly 1, which is the last table; negative positions count
// as 0. init refuses (SP_NOT_OK, with the message "sp_oscmorph: size mismatch" on stdout) tables
// of unequal size, and refuses a missing or empty table; a refused module plays silence.
#include "platform/soundpipe/sp_base.hpp"

struct sp_oscmorph {
    static constexpr int kMaxTables = 16;
    SPFLOAT freq = 440.0f;
    SPFLOAT amp = 0.2f;
    SPFLOAT wtpos = 0.0f;
    sp_ftbl* tbl[kMaxTables] = {};
    int nft = 0;  // 0 while refused or not initialised
    double phase = 0.0;
};

int sp_oscmorph_create(sp_oscmorph** p);
int sp_oscmorph_destroy(sp_oscmorph** p);
// Takes up to kMaxTables tables from `ft`.
int sp_oscmorph_init(sp_data* sp, sp_oscmorph* p, sp_ftbl** ft, int nft, SPFLOAT iphs);
// `in` is unused (may be null).
int sp_oscmorph_compute(sp_data* sp, sp_oscmorph* p, SPFLOAT* in, SPFLOAT* out);
