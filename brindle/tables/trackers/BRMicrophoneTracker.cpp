/*
 * Clamps both settings before the engine is made, so the engine receives only values that fit 32
 * unsigned bits.
 */
#include "brindle/tables/trackers/BRMicrophoneTracker.hpp"

#include "brindle/tables/trackers/BRTrackerSetting.hpp"

BRMicrophoneTracker::BRMicrophoneTracker(std::int64_t hopSize, std::int64_t peakCount)
    : engine_(BRMicrophoneTrackerEngine::initWithHopSize(BRTrackerSetting(hopSize, "hopSize"),
                                                         BRTrackerSetting(peakCount, "peakCount"))) {}
