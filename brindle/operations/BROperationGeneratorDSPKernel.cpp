/*
 * Turns a render segment into one run of the Sporth program per frame. Control calls leave their
 * requests in atomics and in the interpreter's waiting program, and process reads the program, the
 * triggers, the started flag and the parameters once, before its first frame.
 */
#include "brindle/operations/BROperationGeneratorDSPKernel.hpp"

#include <algorithm>

#include "platform/audiotoolbox/AudioBufferList.hpp"

namespace {
// ud is the pointer setSporth passes to the recompile call, so it has to be the kernel itself.
int registerCustomUgens(plumber_data*, void* ud) {
    static_cast<BROperationGeneratorDSPKernel*>(ud)->registerCustomUgens();
    return SPORTH_OK;
}
}  // namespace

BROperationGeneratorDSPKernel::BROperationGeneratorDSPKernel() {
    for (auto& t : triggers) t.store(0, std::memory_order_relaxed);
}

void BROperationGeneratorDSPKernel::setSporth(const std::string& text) {
    sporthText = text;
    plumber_recompile_string_v2(&plumber, sporthText->c_str(), this, ::registerCustomUgens);
}

void BROperationGeneratorDSPKernel::trigger(std::int32_t index) {
    if (index >= 0 && index < parameterCount) triggers[index].store(1, std::memory_order_relaxed);
}

void BROperationGeneratorDSPKernel::process(std::uint32_t frameCount, std::uint32_t bufferOffset) {
    plumber_swap(&plumber);
    // A trigger raised while this segment renders counts for the next one.
    bool triggered[parameterCount];
    // The cheap load goes first, so the exchange is made only for a raised trigger. Two trigger
    // calls before the same segment count as one.
    for (int r = 0; r < parameterCount; ++r)
        triggered[r] = triggers[r].load(std::memory_order_relaxed) == 1 && triggers[r].exchange(0) == 1;
    const bool playing = started.load(std::memory_order_relaxed);
    AudioBufferList* out = outBufferListPtr;
    // Without a buffer list nothing is written, yet a started program still runs and keeps its
    // state moving.
    const std::uint32_t outputs = out ? std::min<std::uint32_t>(out->mNumberBuffers, static_cast<std::uint32_t>(channels)) : 0;
    // Parameters set from another thread while a segment renders count from the next segment.
    float registers[parameterCount];
    for (int r = 0; r < parameterCount; ++r) registers[r] = triggered[r] ? 1.0f : parameters[r].load(std::memory_order_relaxed);
    for (std::uint32_t i = 0; i < frameCount; ++i) {
        // Registers are rewritten before each run, so a value stored by pset lasts until the next
        // frame, and only the last frame's is copied back below.
        for (int r = 0; r < parameterCount; ++r) plumber.p[r].store(registers[r], std::memory_order_relaxed);
        if (playing) plumber_compute(&plumber, PLUMBER_COMPUTE);
        sporth_stack* stack = plumber_stack(&plumber);
        for (std::uint32_t c = 0; c < outputs; ++c)
            AudioBufferListChannel(out, c)[bufferOffset + i] = playing ? sporth_stack_pop_float(stack) : 0.0f;
    }
    for (int r = 0; r < parameterCount; ++r) {
        if (triggered[r]) {
            plumber.p[r].store(0.0f, std::memory_order_relaxed);
            parameters[r].store(0.0f, std::memory_order_relaxed);
        } else {
            parameters[r].store(plumber.p[r].load(std::memory_order_relaxed), std::memory_order_relaxed);
        }
    }
}
