#pragma once
// A sample buffer as the asset reader hands it out: decoded audio frames, interleaved 64-bit float
// in -1..1, with the stream's rate and channel count and the time of its first frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audiotoolbox/AudioStreamBasicDescription.hpp"
#include "platform/avfoundation/CMTime.hpp"

using CMItemCount = std::int64_t;

class CMSampleBuffer {
public:
    CMSampleBuffer(double sampleRate, std::uint32_t channels, CMTime presentationTimeStamp, std::vector<double> samples);

    // 64-bit float, interleaved, packed.
    const AudioStreamBasicDescription& streamDescription() const { return format_; }
    double sampleRate() const { return format_.mSampleRate; }
    std::uint32_t channelCount() const { return format_.mChannelsPerFrame; }
    CMItemCount numSamples() const { return static_cast<CMItemCount>(samples_.size() / format_.mChannelsPerFrame); }
    CMTime presentationTimeStamp() const { return pts_; }
    CMTime duration() const;
    const double* data() const { return samples_.data(); }

private:
    AudioStreamBasicDescription format_;
    CMTime pts_;
    std::vector<double> samples_;
};

using CMSampleBufferRef = std::shared_ptr<CMSampleBuffer>;

CMItemCount CMSampleBufferGetNumSamples(const CMSampleBufferRef& buffer);
CMTime CMSampleBufferGetPresentationTimeStamp(const CMSampleBufferRef& buffer);
