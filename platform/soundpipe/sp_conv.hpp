#pragma once
// Convolution with an impulse response held in an sp_ftbl (read at init, not kept), by uniformly
// partitioned overlap-save FFT convolution: the response is cut into partitions of the given
// length (rounded up to a power of two, 8..65536), and every partition's worth of input is
// transformed once and multiplied with all partitions' spectra. The output is the exact
// convolution delayed by one partition (the block latency). compute runs one sample at a time and
// does one block's transforms every partition; it never allocates. A missing or empty response
// gives silence.
#include <cstddef>

#include "platform/soundpipe/sp_base.hpp"

struct sp_conv {
    // Internal state.
    std::size_t part = 0;        // partition length
    std::size_t parts = 0;       // number of response partitions
    std::size_t pos = 0;         // sample index within the current block
    std::size_t fdlHead = 0;     // newest slot of the spectrum delay line
    std::size_t stride = 0;      // complex values per spectrum slot (keeps every slot SIMD-aligned)
    float* window = nullptr;     // last 2 * part input samples
    float* spectrumIn = nullptr; // transform input / inverse output, 2 * part reals
    void* irSpectra = nullptr;   // parts * (part + 1) complex
    void* fdl = nullptr;         // parts * (part + 1) complex input spectra
    void* acc = nullptr;         // part + 1 complex
    float* outBlock = nullptr;   // part samples being played out
    void* forward = nullptr;     // transform plans
    void* inverse = nullptr;
};

int sp_conv_create(sp_conv** c);
int sp_conv_destroy(sp_conv** c);
int sp_conv_init(sp_data* sp, sp_conv* c, sp_ftbl* ft, SPFLOAT iPartLen);
int sp_conv_compute(sp_data* sp, sp_conv* c, SPFLOAT* in, SPFLOAT* out);
