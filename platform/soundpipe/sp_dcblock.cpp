#include "platform/soundpipe/sp_dcblock.hpp"

int sp_dcblock_create(sp_dcblock** p) { return sp_module_create(p); }
int sp_dcblock_destroy(sp_dcblock** p) { return sp_module_destroy(p); }

int sp_dcblock_init(sp_data* sp, sp_dcblock* p) {
    if (!p) return SP_NOT_OK;
    *p = sp_dcblock{};
    p->bq.setHighPass(10.0, sp_rate(sp));
    return SP_OK;
}

int sp_dcblock_compute(sp_data*, sp_dcblock* p, SPFLOAT* in, SPFLOAT* out) {
    *out = SPFLOAT(p->bq.tick(*in));
    return SP_OK;
}
