#pragma once
// Where the module's texts go inside a host: the framework's records and console lines (the
// start-up block, the preset traces) reach the host's LV2 log when an instance was offered one,
// else standard error; never the host's standard output, which is the host's own.
// Decided here: the framework's log is process-wide, so every text goes to the log of the most
// recently made instance still alive that has one.
#include <lv2/log/log.h>
#include <lv2/urid/urid.h>

#include <string_view>

#include "platform/foundation/OSLogSink.hpp"

class TessalineLV2Log {
public:
    // The host's log of one instance (either may be null: none offered, or no way to name the
    // kinds of message); the module's sink is in place from here on.
    TessalineLV2Log(const LV2_Log_Log* log, const LV2_URID_Map* map);
    ~TessalineLV2Log();
    TessalineLV2Log(const TessalineLV2Log&) = delete;
    TessalineLV2Log& operator=(const TessalineLV2Log&) = delete;

private:
    static void write(OSLogType type, std::string_view line);

    const LV2_Log_Log* log_ = nullptr;
    LV2_URID error_ = 0, note_ = 0, trace_ = 0;
};
