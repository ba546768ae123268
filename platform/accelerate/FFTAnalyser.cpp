/*
 * Prepares one FFTW plan for each power of two from 4 up to the maximum size, then turns a buffer
 * into squared magnitudes and hands them to the delegate before returning. The plans share one
 * input and one spectrum array, so calls on the same object must not overlap. Unsupported sizes
 * return without a delegate call.
 */
#include "platform/accelerate/FFTAnalyser.hpp"

#include <fftw3.h>

#include <cstring>
#include <mutex>

#include "platform/accelerate/FFTWPlanner.hpp"

namespace {
int log2Exact(std::uint32_t n) {
    // A power of two has a single bit set: 8 & 7 is 0, but 12 & 11 is 8.
    if (n < 4 || (n & (n - 1)) != 0) return -1;
    int b = 0;
    while ((1u << b) < n) ++b;
    return b;
}
}  // namespace

FFTAnalyser::FFTAnalyser(std::uint32_t maximumBufferSize, float sampleRate, std::weak_ptr<FFTAnalyserDelegate> delegate)
    : maximum_(maximumBufferSize), sampleRate_(sampleRate), delegate_(std::move(delegate)),
      results_(std::size_t(maximumBufferSize) * 2, 0.0f) {
    std::uint32_t largest = 0;
    // A maximum of 3000 gives 2048. The test for n ends the loop when the shift overflows to 0.
    for (std::uint32_t n = 4; n && n <= maximum_; n <<= 1) largest = n;
    if (!largest) return;
    input_ = fftwf_alloc_real(largest);
    spectrum_ = fftwf_alloc_complex(largest / 2 + 1);
    // FFTW's planner is not thread-safe, so creating and destroying plans share one lock;
    // executing a plan needs none.
    std::lock_guard<std::mutex> lock(FFTWPlannerLock());
    // Indexed by the exponent: for 2048 there are 12 slots, of which 0 and 1 stay null.
    plans_.assign(static_cast<std::size_t>(log2Exact(largest)) + 1, nullptr);
    for (std::uint32_t n = 4; n <= largest; n <<= 1)
        plans_[static_cast<std::size_t>(log2Exact(n))] = fftwf_plan_dft_r2c_1d(
            static_cast<int>(n), input_, static_cast<fftwf_complex*>(spectrum_), FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
}

FFTAnalyser::~FFTAnalyser() {
    {
        std::lock_guard<std::mutex> lock(FFTWPlannerLock());
        for (void* p : plans_)
            if (p) fftwf_destroy_plan(static_cast<fftwf_plan>(p));
    }
    fftwf_free(input_);
    fftwf_free(spectrum_);
}

float FFTAnalyser::frequencyAtIndex(std::size_t index, std::uint32_t bufferSize) const {
    return bufferSize ? static_cast<float>(index) * sampleRate_ / static_cast<float>(bufferSize) : 0.0f;
}

void FFTAnalyser::computeFFT(const float* buffer, std::uint32_t bufferSize) {
    const int b = log2Exact(bufferSize);
    if (!buffer || b < 0 || bufferSize > maximum_ || static_cast<std::size_t>(b) >= plans_.size() || !plans_[b]) return;
    // The plans may overwrite their input, so the caller's buffer is copied first.
    std::memcpy(input_, buffer, bufferSize * sizeof(float));
    fftwf_execute_dft_r2c(static_cast<fftwf_plan>(plans_[b]), input_, static_cast<fftwf_complex*>(spectrum_));
    const auto* X = static_cast<const fftwf_complex*>(spectrum_);
    const std::size_t half = bufferSize / 2;
    // Packed bins are 2X; times 10 / (2N) leaves 10 X / N.
    const float scale = 10.0f / static_cast<float>(bufferSize);
    const float dc = X[0][0] * scale, nyquist = X[half][0] * scale;
    // Bin 0 carries DC and Nyquist together, so N samples give N / 2 results.
    results_[0] = dc * dc + nyquist * nyquist;
    for (std::size_t k = 1; k < half; ++k) {
        const float re = X[k][0] * scale, im = X[k][1] * scale;
        results_[k] = re * re + im * im;
    }
    // The pointer refers to results_, which the next computation overwrites.
    if (auto d = delegate_.lock()) d->fftAnalyserDidCompute(*this, results_.data(), half);
}
