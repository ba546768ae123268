/*
 * Manages the shared context, its random generator and the lookup tables. The destroy functions
 * take the address of the handle and null it, so a second call returns SP_NOT_OK instead of
 * freeing twice.
 */
#include "platform/soundpipe/sp_base.hpp"

int sp_create(sp_data** spp) {
    auto* sp = new sp_data;
    sp->out = new SPFLOAT[1]{0};
    *spp = sp;
    return SP_OK;
}

int sp_destroy(sp_data** spp) {
    if (!spp || !*spp) return SP_NOT_OK;
    delete[] (*spp)->out;
    delete *spp;
    *spp = nullptr;
    return SP_OK;
}

// A seed of 0 is usable: the first value is then 12345.
void sp_srand(sp_data* sp, std::uint32_t seed) { sp->rand = seed; }

std::uint32_t sp_rand(sp_data* sp) {
    // Linear congruential step: cheap, lock-free and reproducible for tests.
    sp->rand = sp->rand * 1103515245u + 12345u;
    return sp->rand;
}

int sp_ftbl_create(sp_data*, sp_ftbl** ft, std::size_t size) {
    auto* t = new sp_ftbl;
    t->size = size;
    // Size 0 still allocates one zeroed point, so tbl is not null.
    t->tbl = new SPFLOAT[size > 0 ? size : 1]();
    t->owns = true;
    *ft = t;
    return SP_OK;
}

int sp_ftbl_bind(sp_data*, sp_ftbl** ft, SPFLOAT* tbl, std::size_t size) {
    auto* t = new sp_ftbl;
    t->size = size;
    t->tbl = tbl;
    t->owns = false;
    *ft = t;
    return SP_OK;
}

int sp_ftbl_destroy(sp_ftbl** ft) {
    if (!ft || !*ft) return SP_NOT_OK;
    // Bound tables leave their points to the caller, who must keep them alive while the table is
    // used.
    if ((*ft)->owns) delete[] (*ft)->tbl;
    delete *ft;
    *ft = nullptr;
    return SP_OK;
}
