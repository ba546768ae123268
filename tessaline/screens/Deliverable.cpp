/*
 * Keeps the process-wide choice in one atomic, so any thread may read it; unset, it reads
 * extension.
 */
#include "tessaline/screens/Deliverable.hpp"

#include <atomic>

namespace {
std::atomic<Deliverable>& stored() {
    static std::atomic<Deliverable> d{Deliverable::extension};
    return d;
}
}  // namespace

Deliverable currentDeliverable() { return stored().load(); }
void setCurrentDeliverable(Deliverable deliverable) { stored().store(deliverable); }
