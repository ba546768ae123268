/*
 * Leaves the limiter unconnected; its owner wires it into the graph.
 */
#include "tessaline/audio/SmashLimiterNoParameter.hpp"

SmashLimiterNoParameter::SmashLimiterNoParameter() : limiter(BRPeakLimiter::create(nullptr, 0.012, 0.024, 0)) {
    limiter->setAttackDuration(0.001);
    limiter->setPreGain(-20);
}
