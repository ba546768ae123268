#pragma once
// Channel access for node kernels. A kernel renders only the channels that both buffer lists
// really have, so a mono stream never makes it touch a second buffer.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "brindle/internals/BRDSPBase.hpp"

// The channels a render call may touch: the kernel's count, bounded by both lists.
inline std::uint32_t BRRenderChannels(const BRDSPBase& kernel) {
    if (!kernel.inBufferListPtr || !kernel.outBufferListPtr || kernel.channelCount <= 0) return 0;
    return std::min({static_cast<std::uint32_t>(kernel.channelCount), kernel.inBufferListPtr->mNumberBuffers,
                     kernel.outBufferListPtr->mNumberBuffers});
}

inline float* BRInputChannel(const BRDSPBase& kernel, std::uint32_t channel) {
    return AudioBufferListChannel(kernel.inBufferListPtr, channel);
}

inline float* BROutputChannel(const BRDSPBase& kernel, std::uint32_t channel) {
    return AudioBufferListChannel(kernel.outBufferListPtr, channel);
}

// Copies frames [offset, offset + frames) of channels [first, channels) from input to output.
inline void BRCopyThrough(const BRDSPBase& kernel, std::uint32_t frames, std::uint32_t offset,
                          std::uint32_t channels, std::uint32_t first = 0) {
    for (std::uint32_t c = first; c < channels; ++c) {
        const float* in = BRInputChannel(kernel, c) + offset;
        float* out = BROutputChannel(kernel, c) + offset;
        if (in != out) std::memmove(out, in, frames * sizeof(float));
    }
}
