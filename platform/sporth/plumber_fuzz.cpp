// A program text compiled, initialised and run for some samples, then recompiled over itself and
// run again: a bad text must give an error, never a crash, and a good one must run.
#include <cstdint>
#include <string>

#include "platform/soundpipe/sp_base.hpp"
#include "platform/sporth/plumber.hpp"
#include "platform/testing/FuzzInput.hpp"

namespace {
int passThrough(plumber_data* pd, sporth_stack* stack, void**) {
    if (pd->mode == PLUMBER_INIT || pd->mode == PLUMBER_COMPUTE) sporth_stack_push_float(stack, sporth_stack_pop_float(stack));
    return SPORTH_OK;
}
int registerWords(plumber_data* pd, void*) {
    plumber_ftmap_add_function(pd, "f", passThrough, nullptr);
    return SPORTH_OK;
}
void run(plumber_data& pd, int samples) {
    for (int i = 0; i < samples; ++i) {
        plumber_compute(&pd, PLUMBER_COMPUTE);
        sporth_stack_pop_float(plumber_stack(&pd));
        sporth_stack_pop_float(plumber_stack(&pd));
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return -1;
    const std::string text(reinterpret_cast<const char*>(data), size);
    sp_data* sp = nullptr;
    sp_create(&sp);
    {
        plumber_data pd;
        plumber_init(&pd);
        pd.sp = sp;
        pd.log = [](const std::string&) {};
        registerWords(&pd, nullptr);
        plumber_parse_string(&pd, text.c_str());
        plumber_compute(&pd, PLUMBER_INIT);
        run(pd, 64);
        plumber_recompile_string_v2(&pd, text.c_str(), nullptr, registerWords);
        plumber_swap(&pd);
        run(pd, 64);
        plumber_clean(&pd);
    }
    sp_destroy(&sp);
    return 0;
}
