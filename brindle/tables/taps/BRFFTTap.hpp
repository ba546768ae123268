#pragma once
// Publishes the spectrum of one node's output: a platform tap on output bus 0, installed at
// construction and never removed, hands the last N frames of each buffer's channel 0 to the FFT
// analyser (platform/accelerate); its values replace the first entries of `fftData` on the main
// queue. N is 2^fftSize (32 … 4096); `fftData` holds N/2 values, of which at most 512 change.
// A buffer shorter than N frames is skipped. Once this object is gone, its still-installed tap
// logs "Unable to create strong reference to self" for every buffer.
#include <memory>
#include <vector>

#include "brindle/internals/BRNode.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/accelerate/FFTAnalyser.hpp"
#include "platform/avfoundation/AVAudioNodeTap.hpp"

class BRFFTTap : public FFTAnalyserDelegate, public std::enable_shared_from_this<BRFFTTap> {
public:
    static constexpr std::size_t kPublishedValues = 512;

    static std::shared_ptr<BRFFTTap> create(const std::shared_ptr<BRNode>& input, BRSettings::BufferLength fftSize);

    BRSettings::BufferLength fftSize() const { return fftSize_; }
    // Main thread.
    const std::vector<double>& fftData() const { return fftData_; }
    void setFFTData(std::vector<double> data) { fftData_ = std::move(data); }

    void fftAnalyserDidCompute(FFTAnalyser& fft, const float* values, std::size_t count) override;

    // The block installed on the node: analyses `tap`'s buffers while it lives.
    static AVAudioNodeTapBlock tapBlock(std::weak_ptr<BRFFTTap> tap, std::uint32_t samples);

private:
    explicit BRFFTTap(BRSettings::BufferLength fftSize);
    void analyse(AVAudioPCMBuffer& buffer);

    BRSettings::BufferLength fftSize_;
    std::uint32_t samples_;
    std::unique_ptr<FFTAnalyser> fft_;
    std::vector<double> fftData_;
};
