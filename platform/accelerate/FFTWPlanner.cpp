/*
 * Keeps the process-wide planner mutex, built on the first call.
 */
#include "platform/accelerate/FFTWPlanner.hpp"

std::mutex& FFTWPlannerLock() {
    static std::mutex m;
    return m;
}
