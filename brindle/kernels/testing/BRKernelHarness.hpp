#pragma once
// Drives a node kernel as its unit does: the factory's kernel gets the second `init` and `reset`
// of render-resource allocation, then render calls over owned, non-interleaved buffers.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "brindle/internals/BRDSPBase.hpp"
#include "platform/audiotoolbox/AudioBufferList.hpp"

struct BRKernelHarness {
    static constexpr double kSampleRate = 44100.0;

    std::unique_ptr<BRDSPBase> kernel;
    double sampleRate;
    std::uint32_t channels;
    std::uint32_t capacity;
    AudioBufferListPtr in, out;
    double sampleTime = 0;

    // `bufferChannels` may differ from the kernel's channel count, to hand it fewer buffers.
    BRKernelHarness(BRDSPBase* k, std::uint32_t kernelChannels = 2, std::uint32_t maxFrames = 4096,
                    std::uint32_t bufferChannels = 0, double rate = kSampleRate)
        : kernel(k), sampleRate(rate), channels(bufferChannels ? bufferChannels : kernelChannels), capacity(maxFrames),
          in(AudioBufferListCreate(channels, maxFrames * 4)), out(AudioBufferListCreate(channels, maxFrames * 4)) {
        kernel->init(static_cast<std::int32_t>(kernelChannels), sampleRate);
        kernel->reset();
    }

    float* input(std::uint32_t c) const { return AudioBufferListChannel(in.get(), c); }
    float* output(std::uint32_t c) const { return AudioBufferListChannel(out.get(), c); }

    void fill(const std::function<float(std::uint32_t channel, std::uint32_t frame)>& value) {
        for (std::uint32_t c = 0; c < channels; ++c)
            for (std::uint32_t i = 0; i < capacity; ++i) input(c)[i] = value(c, i);
    }
    void fillConstant(float v) {
        fill([v](std::uint32_t, std::uint32_t) { return v; });
    }
    // A different sine per channel, so channels can be told apart.
    void fillSines(float amplitude = 0.5f, double hz = 440.0) {
        fill([=, this](std::uint32_t c, std::uint32_t i) {
            return static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * (c + 1) * i / sampleRate));
        });
    }

    // One render call of `frames` frames from the buffers' start; the clock moves on.
    void render(std::uint32_t frames, const AURenderEvent* events = nullptr) {
        AudioTimeStamp ts{};
        ts.mSampleTime = sampleTime;
        kernel->setBuffers(in.get(), out.get());
        kernel->processWithEvents(&ts, frames, events);
        sampleTime += frames;
    }

    // Renders `total` frames in calls of `block`, feeding each call's input from `source(c, n)`
    // (n counted from the first call) and collecting each channel's output.
    std::vector<std::vector<float>> run(std::uint32_t total, std::uint32_t block,
                                        const std::function<float(std::uint32_t, std::uint64_t)>& source) {
        std::vector<std::vector<float>> result(channels);
        for (std::uint64_t done = 0; done < total;) {
            const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(block, total - done));
            for (std::uint32_t c = 0; c < channels; ++c)
                for (std::uint32_t i = 0; i < n; ++i) input(c)[i] = source(c, done + i);
            render(n);
            for (std::uint32_t c = 0; c < channels; ++c) result[c].insert(result[c].end(), output(c), output(c) + n);
            done += n;
        }
        return result;
    }
};

inline double BRRms(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, x.size());
    double s = 0;
    for (std::size_t i = from; i < to; ++i) s += static_cast<double>(x[i]) * x[i];
    return to > from ? std::sqrt(s / static_cast<double>(to - from)) : 0.0;
}
