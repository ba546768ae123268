#pragma once
// The plot package's FFT helper: made with a maximum block size, a sample rate and a delegate; for
// each block of N ≤ maximum samples it hands the delegate N/2 power values on the calling thread.
// Window and scaling, decided here: no window (rectangular); the forward real FFT in the packed
// form of the platform's vector library, whose bins are twice the plain DFT
// X[k] = sum x[n] e^(-2πikn/N); both parts of every bin times 10 / (2N); then the squared
// magnitude of bins 0 … N/2 − 1. Bin 0 packs the DC value as its real part and the Nyquist
// value as its imaginary part, so value 0 is (DC² + Nyquist²) scaled alike. A full-scale sine on
// bin k (0 < k < N/2) gives 25 there.
// The results live in an array of 2N zeroed values of which the first N/2 are written.
// Plans for every power of two up to the maximum are made at construction under the planner
// lock; `computeFFT` allocates nothing. Lengths that are not a power of two, below 4, above the
// maximum, or a null pointer are ignored (no callback).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class FFTAnalyser;

class FFTAnalyserDelegate {
public:
    virtual ~FFTAnalyserDelegate() = default;
    // `values` stays valid until the next block; `count` is N/2.
    virtual void fftAnalyserDidCompute(FFTAnalyser& fft, const float* values, std::size_t count) = 0;
};

class FFTAnalyser {
public:
    FFTAnalyser(std::uint32_t maximumBufferSize, float sampleRate, std::weak_ptr<FFTAnalyserDelegate> delegate);
    ~FFTAnalyser();
    FFTAnalyser(const FFTAnalyser&) = delete;
    FFTAnalyser& operator=(const FFTAnalyser&) = delete;

    void computeFFT(const float* buffer, std::uint32_t bufferSize);

    std::uint32_t maximumBufferSize() const { return maximum_; }
    float sampleRate() const { return sampleRate_; }
    // Frequency of result value i for a block of N samples.
    float frequencyAtIndex(std::size_t index, std::uint32_t bufferSize) const;
    const std::vector<float>& results() const { return results_; }

private:
    std::uint32_t maximum_;
    float sampleRate_;
    std::weak_ptr<FFTAnalyserDelegate> delegate_;
    std::vector<void*> plans_;  // plans_[b]: length 2^b, or null
    float* input_ = nullptr;
    void* spectrum_ = nullptr;
    std::vector<float> results_;
};
