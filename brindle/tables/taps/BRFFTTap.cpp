/*
 * Feeds tapped audio to an FFT analyser and publishes the result on the main queue. The installed
 * block reaches the object through a weak reference and passes buffers on; the analyser answers
 * through the delegate callback, which copies the values and queues the update of fftData_.
 */
#include "brindle/tables/taps/BRFFTTap.hpp"

#include <algorithm>
#include <array>

#include "brindle/internals/BRLog.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/NSException.hpp"

BRFFTTap::BRFFTTap(BRSettings::BufferLength fftSize)
    : fftSize_(fftSize), samples_(fftSize.samplesCount()), fftData_(samples_ / 2, 0.0) {}

std::shared_ptr<BRFFTTap> BRFFTTap::create(const std::shared_ptr<BRNode>& input, BRSettings::BufferLength fftSize) {
    // The analyser needs a weak reference to its delegate, which exists only once a shared_ptr
    // owns the tap, so it is not built in the constructor.
    std::shared_ptr<BRFFTTap> tap(new BRFFTTap(fftSize));
    tap->fft_ = std::make_unique<FFTAnalyser>(tap->samples_,
                                              static_cast<float>(BRSettings::audioFormat()->sampleRate()),
                                              std::weak_ptr<FFTAnalyserDelegate>(tap));
    auto node = input ? input->avAudioUnitOrNode() : nullptr;
    if (!node) {
        BRLog("The FFT tap has no node to tap");
        return tap;
    }
    try {
        node->installTap(0, tap->samples_, BRSettings::audioFormat(), tapBlock(tap, tap->samples_));
    } catch (const NSException& e) {
        BRLog("The FFT tap could not be installed:", e.reason());
    }
    return tap;
}

AVAudioNodeTapBlock BRFFTTap::tapBlock(std::weak_ptr<BRFFTTap> tap, std::uint32_t samples) {
    return [tap = std::move(tap), samples](const std::shared_ptr<AVAudioPCMBuffer>& buffer,
                                           const std::shared_ptr<AVAudioTime>&) {
        // Keeps the object alive for this call only; the installed block does not own it.
        auto self = tap.lock();
        if (!self) {
            BRLog("Unable to create strong reference to self");
            return;
        }
        if (buffer && samples == self->samples_) self->analyse(*buffer);
    };
}

void BRFFTTap::analyse(AVAudioPCMBuffer& buffer) {
    // A buffer that cannot supply N frames is skipped rather than read before its start.
    if (buffer.frameCapacity() < samples_) return;
    buffer.setFrameLength(samples_);
    // With a capacity of 4410 and N of 1024 this is 3386, so reading covers frames 3386 to 4409.
    const AVAudioFrameCount offset = buffer.frameCapacity() - buffer.frameLength();
    float* const* data = buffer.floatChannelData();
    if (data && fft_) fft_->computeFFT(data[0] + offset, samples_);
}

void BRFFTTap::fftAnalyserDidCompute(FFTAnalyser&, const float* values, std::size_t count) {
    // Copied here, before the hop, so a later block cannot change them under the main queue.
    const std::size_t n = std::min({kPublishedValues, count, std::size_t(samples_ / 2)});
    // With N of 256, n is at most 128; from N of 1024 up the cap is 512.
    auto copy = std::make_shared<std::array<float, kPublishedValues>>();
    std::copy_n(values, n, copy->begin());
    std::weak_ptr<BRFFTTap> weak = weak_from_this();
    DispatchQueue::main().async([weak, copy, n] {
        auto self = weak.lock();
        if (!self) return;
        // The current size is checked too, since setFFTData() may have stored a shorter vector.
        // Entries from n on keep their values.
        for (std::size_t i = 0; i < n && i < self->fftData_.size(); ++i) self->fftData_[i] = (*copy)[i];
    });
}
