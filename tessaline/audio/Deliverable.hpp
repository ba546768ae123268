#pragma once
// Which of the two programs runs in this process: the plug-in (the audio-unit extension hosts
// load) or the standalone application. One build serves both; the program's entry says which it
// is before its screens open, and the screens that differ between the two (the settings pop-up's
// sleep toggle and refresh) ask here.
// Decided here: the plug-in is the default, so a host that loads the module needs no set-up.
#include <atomic>

enum class Deliverable : int { extension = 0, standalone = 1 };

namespace DeliverableSetting {
inline std::atomic<Deliverable>& stored() {
    static std::atomic<Deliverable> value{Deliverable::extension};
    return value;
}
inline Deliverable current() { return stored().load(std::memory_order_relaxed); }
inline void set(Deliverable d) { stored().store(d, std::memory_order_relaxed); }
inline bool isStandalone() { return current() == Deliverable::standalone; }
}  // namespace DeliverableSetting
