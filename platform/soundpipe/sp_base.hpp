#pragma once
// The signal-module kit's context and tables. Every module follows one protocol:
// sp_<name>_create(&m), sp_<name>_init(sp, m, extra...), write its public fields, then
// sp_<name>_compute(sp, m, in..., out...) once per sample, and sp_<name>_destroy(&m).
// Results are SP_OK or SP_NOT_OK; kernels ignore them.
#include <cstddef>
#include <cstdint>

using SPFLOAT = float;

constexpr int SP_OK = 1;
constexpr int SP_NOT_OK = 0;

struct sp_data {
    SPFLOAT* out = nullptr;  // one sample per channel, for modules that write the context
    int sr = 44100;
    int nchan = 1;
    unsigned long len = 0;
    unsigned long pos = 0;
    std::uint32_t rand = 0;
};

int sp_create(sp_data** spp);
int sp_destroy(sp_data** spp);
void sp_srand(sp_data* sp, std::uint32_t seed);
// Uniform pseudo-random 32-bit value from the context's generator (deterministic per seed).
std::uint32_t sp_rand(sp_data* sp);

struct sp_ftbl {
    std::size_t size = 0;
    SPFLOAT* tbl = nullptr;
    bool owns = true;  // false when the points belong to the caller
};

// A zeroed table of `size` points.
int sp_ftbl_create(sp_data* sp, sp_ftbl** ft, std::size_t size);
// A table over the caller's memory, neither copied nor freed.
int sp_ftbl_bind(sp_data* sp, sp_ftbl** ft, SPFLOAT* tbl, std::size_t size);
int sp_ftbl_destroy(sp_ftbl** ft);
