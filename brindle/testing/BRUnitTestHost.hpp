#pragma once
// A small host for unit tests: buffer lists with or without memory, a pull block that serves a
// fixed signal, and helpers to read rendered samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/audiotoolbox/AURenderEvent.hpp"
#include "platform/audiotoolbox/AUAudioUnit.hpp"
#include "platform/audiotoolbox/AudioBufferList.hpp"

struct BRUnitTestHost {
    // Channel c of the pulled input holds value(c, frame).
    std::vector<std::vector<float>> input;
    int pulls = 0;
    std::vector<void*> pulledData;  // the buffers of the last pull
    AURenderPullInputBlock pull;

    BRUnitTestHost(std::uint32_t channels, std::uint32_t frames, float (*value)(std::uint32_t, std::uint32_t)) {
        input.assign(channels, std::vector<float>(frames));
        for (std::uint32_t c = 0; c < channels; ++c)
            for (std::uint32_t i = 0; i < frames; ++i) input[c][i] = value(c, i);
        pull = [this](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount n, NSInteger,
                      AudioBufferList* list) -> AUAudioUnitStatus {
            ++pulls;
            pulledData.clear();
            for (std::uint32_t c = 0; c < list->mNumberBuffers; ++c) pulledData.push_back(list->mBuffers[c].mData);
            for (std::uint32_t c = 0; c < list->mNumberBuffers && c < input.size(); ++c) {
                float* out = AudioBufferListChannel(list, c);
                for (std::uint32_t i = 0; i < n && i < input[c].size(); ++i) out[i] = input[c][i];
            }
            return noErr;
        };
    }

    static float sample(const AudioBufferList* list, std::uint32_t channel, std::uint32_t frame) {
        return AudioBufferListChannel(list, channel)[frame];
    }
};

// The next n frames of a unit's first two output channels, rendered through its render block in
// cycles of up to 512 frames into `out` (two buffers of 512 frames), the time stamp advanced.
inline void BRRenderStereo(AUAudioUnit& unit, AudioTimeStamp& ts, AudioBufferList* out, std::size_t n,
                           std::vector<float>& left, std::vector<float>& right) {
    left.clear();
    right.clear();
    while (left.size() < n) {
        const auto frames = static_cast<AUAudioFrameCount>(std::min<std::size_t>(512, n - left.size()));
        AudioUnitRenderActionFlags flags = 0;
        ASSERT_EQ(unit.renderBlock()(&flags, &ts, frames, 0, out, {}), noErr);
        ts.mSampleTime += frames;
        for (AUAudioFrameCount i = 0; i < frames; ++i) {
            left.push_back(AudioBufferListChannel(out, 0)[i]);
            right.push_back(AudioBufferListChannel(out, 1)[i]);
        }
    }
}
