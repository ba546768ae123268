/*
 * Filters one sample per compute call; the coefficients are remade through setHighPass only when
 * sp_changed reports a new hp, and init supplies the sample rate.
 */
#include "platform/soundpipe/sp_atone.hpp"

int sp_atone_create(sp_atone** p) { return sp_module_create(p); }
int sp_atone_destroy(sp_atone** p) { return sp_module_destroy(p); }

int sp_atone_init(sp_data* sp, sp_atone* p) {
    if (!p) return SP_NOT_OK;
    *p = sp_atone{};
    p->sr = sp_rate(sp);
    return SP_OK;
}

int sp_atone_compute(sp_data*, sp_atone* p, SPFLOAT* in, SPFLOAT* out) {
    if (sp_changed(p->hp, p->lhp)) p->bq.setHighPass(p->hp, p->sr);
    *out = SPFLOAT(p->bq.tick(*in));
    return SP_OK;
}
