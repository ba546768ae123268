/*
 * Runs the compiled program once per frame, moving samples and parameters through the plumber's
 * registers and the results off its stack. When stopped, it copies input to output and leaves
 * program and registers alone.
 */
#include "brindle/operations/BROperationEffectDSPKernel.hpp"

#include <algorithm>
#include <cstring>

#include "platform/audiotoolbox/AudioBufferList.hpp"

void BROperationEffectDSPKernel::process(std::uint32_t frameCount, std::uint32_t bufferOffset) {
    const AudioBufferList* in = inBufferListPtr;
    AudioBufferList* out = outBufferListPtr;
    if (!in || !out) return;
    const auto count = static_cast<std::uint32_t>(channels);
    if (!started.load(std::memory_order_relaxed)) {
        // Copied rather than re-pointed, so segments processed before in this cycle stay.
        for (std::uint32_t c = 0; c < out->mNumberBuffers && c < in->mNumberBuffers; ++c) {
            float* o = AudioBufferListChannel(out, c) + bufferOffset;
            const float* x = AudioBufferListChannel(in, c) + bufferOffset;
            // In-place buffers need no copy, and memmove also tolerates ranges that partly
            // overlap.
            if (o != x) std::memmove(o, x, frameCount * sizeof(float));
        }
        return;
    }
    // Swapping once ahead of the loop keeps a single program for the whole segment.
    plumber_swap(&plumber);
    const std::uint32_t inputs = std::min({count, in->mNumberBuffers, 2u});
    const std::uint32_t outputs = std::min(out->mNumberBuffers, count);
    for (std::uint32_t i = 0; i < frameCount; ++i) {
        // Every input sample of the frame is read before an output is written, so input and output
        // may share memory.
        for (std::uint32_t c = 0; c < inputs; ++c)
            plumber.p[14 + c].store(AudioBufferListChannel(in, c)[bufferOffset + i], std::memory_order_relaxed);
        // Reloading per frame lets a value set from outside reach the program within a segment.
        // Registers 0 to 13 don't collide with the inputs in 14 and 15.
        for (int r = 0; r < parameterCount; ++r)
            plumber.p[r].store(parameters[r].load(std::memory_order_relaxed), std::memory_order_relaxed);
        plumber_compute(&plumber, PLUMBER_COMPUTE);
        sporth_stack* stack = plumber_stack(&plumber);
        // Popping order fixes the channels: a program that pushes R and then L gives L to channel
        // 0 and R to channel 1.
        for (std::uint32_t c = 0; c < outputs; ++c) AudioBufferListChannel(out, c)[bufferOffset + i] = sporth_stack_pop_float(stack);
        for (int r = 0; r < parameterCount; ++r)
            parameters[r].store(plumber.p[r].load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
}
