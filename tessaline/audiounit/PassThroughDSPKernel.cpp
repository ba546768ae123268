/*
 * Copies the requested frames from the input list to the output list last given to setBuffers, and
 * does nothing while either list is null.
 */
#include "tessaline/audiounit/PassThroughDSPKernel.hpp"

#include <algorithm>
#include <cstring>

void PassThroughDSPKernel::process(std::uint32_t frameCount, std::uint32_t bufferOffset) {
    if (!inBufferListPtr || !outBufferListPtr) return;
    const std::uint32_t buffers = std::min(inBufferListPtr->mNumberBuffers, outBufferListPtr->mNumberBuffers);
    // chanCount is signed, so a negative value is raised to 0 before the cast. A count of 2 with
    // one input buffer gives one channel.
    const std::uint32_t channels = std::min(static_cast<std::uint32_t>(std::max(chanCount, 0)), buffers);
    for (std::uint32_t c = 0; c < channels; ++c) {
        const float* in = AudioBufferListChannel(inBufferListPtr, c);
        float* out = AudioBufferListChannel(outBufferListPtr, c);
        if (!in || !out || in == out) continue;  // in place: nothing to copy, bypassed or not
        std::memcpy(out + bufferOffset, in + bufferOffset, frameCount * sizeof(float));
    }
}
