#pragma once
// Convolution of the input with an impulse response read from an audio file at creation: mono
// 32-bit float at the framework's rate (a stereo file is mixed down, another rate converted over
// its whole length). The kernel keeps its own copy of the response, so nothing the node read
// outlives the node. The response is read, handed over and the engine initialised and started
// before the input is connected, so no render runs while the engine is set up.
//
// A file that cannot be used (missing, unreadable, more than two channels, empty, 2^30 frames or
// longer before or after the rate conversion, or to be converted from a rate under 1 kHz) is
// logged and reported by `loadError()`; the node then has no response and passes its input dry.
// A partition length that is not a power of two of at least 4 is logged and refused; the kernel
// keeps 2048.
#include <optional>
#include <source_location>

#include "brindle/effects/BRKernelNode.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/URL.hpp"

class BRConvolution : public BRKernelEffect<BRConvolution> {
public:
    static constexpr const char* typeName = "Convolution";
    static constexpr std::int64_t kMaximumFrames = 1 << 30;

    static std::shared_ptr<BRConvolution> create(const std::shared_ptr<BRNode>& input, const URL& impulseResponseFileURL,
                                                 std::int64_t partitionLength = 2048);

    const URL& impulseResponseFileURL() const { return url_; }
    std::int64_t partitionLength() const { return partitionLength_; }
    // Why no response was handed over; empty once one was.
    const std::optional<NSError>& loadError() const { return loadError_; }
    // Frames of the response handed to the kernel (0 when none was).
    std::size_t impulseResponseFrames() const { return frames_; }

    BRConvolution(Key, URL url, std::int64_t partitionLength)
        : BRKernelEffect(std::vector<double>{}), url_(std::move(url)), partitionLength_(partitionLength) {}

protected:
    bool looksUpParameters() const override { return false; }
    void unitAdoptedBeforeConnecting() override;

private:
    // The response as mono floats at the framework's rate, or nothing (logged, in loadError_).
    std::optional<std::vector<float>> readAudioFile();
    void fail(const std::string& message, OSStatus status, std::source_location where = std::source_location::current());
    // A file whose format cannot be used.
    void refuse(const std::string& message, std::source_location where = std::source_location::current());
    void report(const std::string& message, std::source_location where) const;

    URL url_;
    std::int64_t partitionLength_;
    std::optional<NSError> loadError_;
    std::size_t frames_ = 0;
};

using BRConvolutionAudioUnit = BRKernelAudioUnit<BRConvolution>;
