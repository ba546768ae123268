/*
 * Builds a generator unit around its kernel and passes wave tables to it one point at a time. Both
 * send methods work alike: check the size, announce it to the kernel, then write the points in
 * rising order. Tables sent to a unit that is already allocated need bindSentTables afterwards.
 */
#include "brindle/generators/BRKernelGenerator.hpp"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {
// Narrows the count to the 32-bit size that the setup calls are given. A larger table would wrap
// to a wrong size, so it aborts instead.
std::int32_t checkedCount(const BRTable& table) {
    if (table.count() > std::numeric_limits<std::int32_t>::max()) {
        std::fprintf(stderr, "a wave table of %lld points is more than a unit takes\n",
                     static_cast<long long>(table.count()));
        std::abort();
    }
    return static_cast<std::int32_t>(table.count());
}
}  // namespace

BRKernelGeneratorAudioUnit::BRKernelGeneratorAudioUnit(const AudioComponentDescription& desc,
                                                       AudioComponentInstantiationOptions options,
                                                       const BRKernelNodeInfo& info)
    : BRGeneratorAudioUnitBase(desc, options), BRKernelNodeUnit(info) {
    // Done in this body because virtual calls reach this class's overrides only once its bases are
    // built.
    createKernel();
    installKernelAndTree();
}

void BRKernelGeneratorAudioUnit::sendWaveform(const BRTable& table) {
    const std::int32_t count = checkedCount(table);
    setupWaveform(count);
    for (std::int32_t i = 0; i < count; ++i) setWaveformValue(table[i], static_cast<std::uint32_t>(i));
}

void BRKernelGeneratorAudioUnit::sendIndividualWaveform(std::uint32_t number, const BRTable& table) {
    const std::int32_t count = checkedCount(table);
    setupIndividualWaveform(number, count);
    for (std::int32_t i = 0; i < count; ++i) setIndividualWaveform(number, table[i], static_cast<std::uint32_t>(i));
}

void BRKernelGeneratorAudioUnit::bindSentTables() {
    // An unallocated unit needs nothing here, since its first allocation is still to come.
    if (!renderResourcesAllocated()) return;
    deallocateRenderResources();
    allocateRenderResourcesAndReturnError(nullptr);
}
