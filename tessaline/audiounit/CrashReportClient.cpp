/*
 * Keeps one start record for the whole process behind a mutex, where the first start stands until
 * reset clears it and started returns a copy made under the lock.
 */
#include "tessaline/audiounit/CrashReportClient.hpp"

namespace {
// Built on first use, so a call during static initialisation finds it ready.
std::mutex& lock() {
    static std::mutex m;
    return m;
}
std::optional<CrashReportClient::Start>& record() {
    static std::optional<CrashReportClient::Start> r;
    return r;
}
}  // namespace

void CrashReportClient::start(const std::string& appSecret, unsigned services) {
    std::lock_guard guard(lock());
    if (!record()) record() = Start{appSecret, services};
}

std::optional<CrashReportClient::Start> CrashReportClient::started() {
    std::lock_guard guard(lock());
    return record();
}

void CrashReportClient::reset() {
    std::lock_guard guard(lock());
    record().reset();
}
