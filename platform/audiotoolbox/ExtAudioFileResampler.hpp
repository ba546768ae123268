#pragma once
// Streaming sample-rate conversion of interleaved 64-bit float frames, on libsoxr (high quality).
// The output keeps the input's length scaled by the rate ratio once `flush` has run.
#include <cstddef>
#include <cstdint>
#include <vector>

struct soxr;

class ExtAudioFileResampler {
public:
    // Throws NSError (kAudio_ParamError) when libsoxr refuses the rates or the channel count.
    ExtAudioFileResampler(double inputRate, double outputRate, std::uint32_t channels);
    ~ExtAudioFileResampler();
    ExtAudioFileResampler(const ExtAudioFileResampler&) = delete;
    ExtAudioFileResampler& operator=(const ExtAudioFileResampler&) = delete;

    // Appends to `out` what `frames` input frames give.
    void process(const double* in, std::size_t frames, std::vector<double>& out);
    // Appends the frames still held once the input has ended.
    void flush(std::vector<double>& out);

private:
    soxr* soxr_ = nullptr;
    double ratio_;
    std::uint32_t channels_;
};
