#include "platform/soundpipe/sp_dcblock.hpp"

int sp_dcblock_create(sp_dcblock** p) { return sp_module_create(p); }
int sp_dcblock_destroy(sp_dcblock** p) { return sp_module_destroy(p); }

int sp_dcblock_init(sp_data* sp, sp_dcblock* p) {
    if (!p) return SP_NOT_OK;
    *p = sp_dcblock{};
    p->bq.setHighPass(10.0, sp_rate(sp));
    return SP_OK;
}

int sp_dcblock_compute(sp_data* sp, sp_dcblock* p, SPFLOAT* in, SPFLOAT* out) {
    return sp_dcblock_compute_block(sp, p, in, out, 1);
}

int sp_dcblock_compute_block(sp_data*, sp_dcblock* p, const SPFLOAT* in, SPFLOAT* out, std::size_t n) {
    sp_first_order section = p->bq;  // a local copy keeps the state in registers
    for (std::size_t j = 0; j < n; ++j) out[j] = SPFLOAT(section.tick(in[j]));
    p->bq = section;
    return SP_OK;
}
