/*
 * Constructors append to one process-wide list and destructors remove from it, while the static
 * write function, installed as the sink, searches it from the back. All three take the same mutex,
 * so a log cannot leave the list while a line is being written through it.
 */
#include "tessaline/plugin/TessalineLV2Log.hpp"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {
std::mutex& logsMutex() {
    static std::mutex& m = *new std::mutex;
    return m;
}
// Never destroyed: a thread may log while the process's statics go.
std::vector<const TessalineLV2Log*>& liveLogs() {
    static auto& logs = *new std::vector<const TessalineLV2Log*>;
    return logs;
}
}  // namespace

TessalineLV2Log::TessalineLV2Log(const LV2_Log_Log* log, const LV2_URID_Map* map) {
    // With either one missing log_ stays null; the object is still listed, but write passes over
    // it.
    if (log && map) {
        log_ = log;
        error_ = map->map(map->handle, LV2_LOG__Error);
        note_ = map->map(map->handle, LV2_LOG__Note);
        trace_ = map->map(map->handle, LV2_LOG__Trace);
    }
    {
        std::lock_guard lock(logsMutex());
        liveLogs().push_back(this);
    }
    os_log_set_sink(&TessalineLV2Log::write);
}

TessalineLV2Log::~TessalineLV2Log() {
    std::lock_guard lock(logsMutex());
    auto& logs = liveLogs();
    logs.erase(std::remove(logs.begin(), logs.end(), this), logs.end());
}

void TessalineLV2Log::write(OSLogType type, std::string_view line) {
    std::lock_guard lock(logsMutex());
    const auto& logs = liveLogs();
    for (auto it = logs.rbegin(); it != logs.rend(); ++it) {
        const TessalineLV2Log* self = *it;
        if (!self->log_) continue;
        const LV2_URID kind = type == OSLogType::error || type == OSLogType::fault ? self->error_
                              : type == OSLogType::debug                          ? self->trace_
                                                                                  : self->note_;
        // The explicit length is needed because a string_view need not end in a null, and the
        // fixed format keeps percent signs in the text literal.
        self->log_->printf(self->log_->handle, kind, "%.*s", static_cast<int>(line.size()), line.data());
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
}
