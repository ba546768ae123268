#pragma once
// Starting the desktop's own programs (`xdg-open`, `xdg-email`): found on the PATH, given an
// argument vector, never a shell, run off the main thread; how it ended is told on the main queue.
// Tests put a recorder in place of starting, so what would have been started can be read.
#include <functional>
#include <string>
#include <vector>

namespace DesktopProgram {
// An executable regular file of this name in a folder of the PATH.
bool onPath(const std::string& program);
// Runs argv (argv[0] looked up on the PATH); `done` gets "" when it exited with 0, otherwise
// what went wrong, on the main queue.
void start(std::vector<std::string> argv, std::function<void(const std::string& problem)> done = {});

// While one is set, `start` hands argv to it instead and reports success; nothing runs.
using Recorder = std::function<void(const std::vector<std::string>& argv)>;
void setRecorder(Recorder recorder);
}  // namespace DesktopProgram
