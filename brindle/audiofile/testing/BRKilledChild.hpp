#pragma once
// Kill tests: a job runs in a child copy of this test program and is killed with SIGKILL while it
// writes, so a test can look at what a crash mid-way leaves on disk. The child is this executable
// again, filtered to the calling test; a test environment runs the job before any test and exits.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace BRKilledChild {
using Job = std::function<void(const std::vector<std::string>& args)>;

// Makes `name` runnable in a child; call during static initialisation (always returns true).
bool registerJob(const std::string& name, Job job);

// Starts job `name` with `args` in a child and kills it once a file in `folder` is new or changed
// and holds at least `bytes` bytes. False (with the reason added as a test failure) when the child
// ended by itself first or wrote nothing within a minute.
bool killWhileWriting(const std::string& name, const std::vector<std::string>& args, const std::string& folder,
                      std::uintmax_t bytes = 64 * 1024);
}  // namespace BRKilledChild
