/*
 * Reads the settings once, at construction, so later settings changes do not reach an existing
 * kernel.
 */
#include "brindle/internals/BRDSPKernel.hpp"

#include "brindle/internals/BRSettings.hpp"

BRDSPKernel::BRDSPKernel()
    : channels(static_cast<std::int32_t>(BRSettings::channelCount())),
      sampleRate(static_cast<float>(BRSettings::sampleRate())) {}

void BRDSPKernel::init(std::int32_t channelCount, double) { channels = channelCount; }
