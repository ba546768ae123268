/*
 * Counts allocations through a sanitizer hook that adds to a per-thread total while a scope is
 * open. A scope remembers the total at its start and reports the difference, so nested scopes need
 * no reset.
 */
#include "platform/testing/MallocCounter.hpp"

#include <mutex>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                          void (*)(const volatile void*)) __attribute__((weak));

namespace {
thread_local std::size_t tMallocs = 0;
thread_local bool tActive = false;

void onMalloc(const volatile void*, std::size_t) {
    if (tActive) ++tMallocs;
}
void onFree(const volatile void*) {}

bool install() {
    static bool installed = false;
    static std::once_flag once;
    std::call_once(once, [] {
        // The weak symbol is null when no sanitizer runtime is linked, so it is tested before the
        // call.
        installed = __sanitizer_install_malloc_and_free_hooks &&
                    __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    });
    return installed;
}
}  // namespace

MallocCounter::MallocCounter() : start_(tMallocs), wasActive_(tActive) {
    install();
    tActive = true;
}
// Restoring the earlier flag lets an outer scope go on counting after an inner one closes.
MallocCounter::~MallocCounter() { tActive = wasActive_; }
bool MallocCounter::available() { return install(); }
std::size_t MallocCounter::count() const { return tMallocs - start_; }
