/*
 * Installs a callback that joins FFmpeg's message pieces into whole lines and writes each to the
 * unified log.
 */
#include "platform/audiotoolbox/CodecLog.hpp"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>
#include <string>

#include "platform/foundation/OSLog.hpp"

namespace {
const os_log_t& codecLog() {
    static const os_log_t& log = os_log_create_lasting("io.brindle.platform", "codecs");
    return log;
}

// FFmpeg may hand a line over in pieces: each thread gathers its own until the line ends.
void route(void* context, int level, const char* format, va_list args) {
    // A custom callback gets messages of all levels; higher numbers are less important.
    if (level > av_log_get_level()) return;
    thread_local std::string line;
    // Carried between pieces, so FFmpeg adds its prefix only at a line's start.
    thread_local int printPrefix = 1;
    char piece[1024];
    av_log_format_line2(context, level, format, args, piece, sizeof piece, &printPrefix);
    line += piece;
    // Text without a newline waits for the thread's next piece.
    if (line.empty() || line.back() != '\n') return;
    line.pop_back();
    if (!line.empty()) os_log_with_type(codecLog(), OSLogType::debug, line);
    line.clear();
}
}  // namespace

void CodecLogRouteMessages() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(route); });
}
