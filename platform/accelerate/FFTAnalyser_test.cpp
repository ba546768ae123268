/*
 * Feeds whole-cycle sines, a DC plus Nyquist mix and refused blocks to one analyser, and checks
 * what its delegate receives. The receiver copies each result and notes the thread and the number
 * of calls, so a refused block shows as an unchanged count.
 */
#include "platform/accelerate/FFTAnalyser.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "platform/testing/AllocationCounter.hpp"

namespace {
struct Receiver : FFTAnalyserDelegate {
    void fftAnalyserDidCompute(FFTAnalyser&, const float* values, std::size_t count) override {
        // At most 1024 values arrive here, within the 2048 reserved by the test, so this copy adds
        // nothing to the allocation count.
        last.assign(values, values + count);
        thread = std::this_thread::get_id();
        ++calls;
    }
    std::vector<float> last;
    std::thread::id thread;
    int calls = 0;
};

std::vector<float> sine(double bin, std::uint32_t n, double amp) {
    std::vector<float> s(n);
    for (std::uint32_t i = 0; i < n; ++i) s[i] = static_cast<float>(amp * std::sin(2 * M_PI * bin * i / n));
    return s;
}
}  // namespace

TEST(FFTAnalyser, HandsScaledPowerOfEachBinToTheDelegateOnTheCallingThread) {
    auto receiver = std::make_shared<Receiver>();
    receiver->last.reserve(2048);  // so only the analyser could allocate below
    FFTAnalyser fft(2048, 44100, receiver);
    for (std::uint32_t n : {32u, 1024u, 2048u}) {
        SCOPED_TRACE(n);
        // The period is 8 samples for each n, so the peak moves (bin 4 for 32, bin 256 for 2048)
        // while its frequency stays 44100 / 8.
        const auto block = sine(n / 8.0, n, 1.0);
        {
            AllocationCounter counter;
            fft.computeFFT(block.data(), n);
            EXPECT_EQ(counter.count(), 0u);
        }
        ASSERT_EQ(receiver->last.size(), n / 2);
        EXPECT_EQ(receiver->thread, std::this_thread::get_id());
        EXPECT_NEAR(receiver->last[n / 8], 25.0f, 1e-3f);  // full-scale sine: (10 · (N/2) / N)²
        EXPECT_NEAR(receiver->last[n / 8 + 1], 0.0f, 1e-6f);
        EXPECT_NEAR(receiver->last[0], 0.0f, 1e-6f);
        EXPECT_FLOAT_EQ(fft.frequencyAtIndex(n / 8, n), 44100.0f / 8);
    }
    // DC and Nyquist share value 0 (packed form): 10·N/N squared each.
    std::vector<float> dcNyquist(64);
    // Samples alternate 2, 0: both sums are 64, doubled to 128 and scaled by 10 / 128 to 10, so
    // value 0 is 100 + 100.
    for (std::size_t i = 0; i < 64; ++i) dcNyquist[i] = 1.0f + (i % 2 ? -1.0f : 1.0f);
    fft.computeFFT(dcNyquist.data(), 64);
    EXPECT_NEAR(receiver->last[0], 200.0f, 1e-2f);
    EXPECT_EQ(fft.results().size(), 4096u);

    const int calls = receiver->calls;
    std::vector<float> big(4096, 0.5f);
    fft.computeFFT(big.data(), 4096);  // above the maximum
    fft.computeFFT(big.data(), 1000);  // not a power of two
    fft.computeFFT(nullptr, 1024);
    EXPECT_EQ(receiver->calls, calls);
    // Drops the only strong reference; the analyser holds a weak one.
    receiver.reset();
    fft.computeFFT(big.data(), 1024);  // the delegate is gone: nothing to call
}
