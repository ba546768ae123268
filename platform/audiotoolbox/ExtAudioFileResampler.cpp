/*
 * Wraps a libsoxr stream that carries filter state from one process call to the next, so audio can
 * arrive in pieces of any size. Feed the input in order through process, then call flush once to
 * collect the delayed tail; both append to the caller's vector.
 */
#include "platform/audiotoolbox/ExtAudioFileResampler.hpp"

#include <soxr.h>

#include <cmath>

#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/foundation/NSError.hpp"

ExtAudioFileResampler::ExtAudioFileResampler(double inputRate, double outputRate, std::uint32_t channels)
    : ratio_(outputRate / inputRate), channels_(channels) {
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    // Zero or negative rates never reach libsoxr; soxr_ then stays null and the check below
    // throws.
    if (channels > 0 && inputRate > 0 && outputRate > 0 && std::isfinite(ratio_))
        soxr_ = soxr_create(inputRate, outputRate, channels, &error, &io, &quality, nullptr);
    if (!soxr_ || error) {
        // The destructor will not run after this throw, so the handle is freed here.
        if (soxr_) soxr_delete(soxr_);
        soxr_ = nullptr;
        throw NSError(NSOSStatusErrorDomain, kAudio_ParamError,
                      {{NSLocalizedFailureReasonErrorKey, std::string("cannot convert between these rates")}});
    }
}

ExtAudioFileResampler::~ExtAudioFileResampler() {
    if (soxr_) soxr_delete(soxr_);
}

void ExtAudioFileResampler::process(const double* in, std::size_t frames, std::vector<double>& out) {
    // Expected output plus a margin for frames held from earlier calls: 1000 frames at half the
    // rate give 500 + 64 = 564.
    std::size_t room = static_cast<std::size_t>(std::ceil(frames * ratio_)) + 64;
    while (frames > 0) {
        const std::size_t start = out.size();
        out.resize(start + room * channels_);
        std::size_t used = 0, made = 0;
        soxr_process(soxr_, in, frames, &used, out.data() + start, room, &made);
        // Trims the unused room, so out ends at the last real frame.
        out.resize(start + made * channels_);
        in += used * channels_;
        frames -= used;
        // Prevents an endless loop when libsoxr neither takes nor gives frames.
        if (used == 0 && made == 0) break;
    }
}

void ExtAudioFileResampler::flush(std::vector<double>& out) {
    constexpr std::size_t room = 4096;
    for (;;) {
        const std::size_t start = out.size();
        out.resize(start + room * channels_);
        std::size_t made = 0;
        // Null input marks the end of the stream; repeated calls give the rest until none is made.
        soxr_process(soxr_, nullptr, 0, nullptr, out.data() + start, room, &made);
        out.resize(start + made * channels_);
        if (made == 0) break;
    }
}
