#pragma once
// FFTW's planner is not thread-safe: every plan in the process is made and destroyed under this
// one lock. Executing a plan needs no lock.
#include <mutex>

std::mutex& FFTWPlannerLock();
