#include "platform/soundpipe/sp_dcblock.hpp"

#include <algorithm>

#include "platform/audiotoolbox/PositiveZeros.hpp"
#include "platform/soundpipe/sp_dsp_util.hpp"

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
    // At rest (both states zero, of either sign) positive zeros in give positive zeros out, as
    // b0 > 0 and b1 = -b0, and leave positive zeros as the states.
    if (sp_skip_at_rest && section.x1 == 0.0 && section.y1 == 0.0 && positive_zeros::all(in, n)) {
        std::fill(out, out + n, 0.0f);
        p->bq.x1 = p->bq.y1 = 0.0;
        return SP_OK;
    }
    for (std::size_t j = 0; j < n; ++j) out[j] = SPFLOAT(section.tick(in[j]));
    p->bq = section;
    return SP_OK;
}
