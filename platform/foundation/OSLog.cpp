/*
 * Routes each log record to one place: the innermost live capture if it accepts the record, else
 * the sink, else stderr. Console lines skip the captures and go to the sink or stdout. Captures
 * form a stack linked through previous_, with gCapture as its top, and the sink is one atomic
 * pointer for the whole process.
 */
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/OSLogSink.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
// Guards gCapture and is held while a record is added, so a capture cannot be destroyed in the
// middle of an add. Lock order is this mutex first, then the capture's own mutex_.
std::mutex gCaptureMutex;
OSLogCapture* gCapture = nullptr;
std::atomic<OSLogSink> gSink{nullptr};

const char* typeName(OSLogType type) {
    switch (type) {
        case OSLogType::info: return "Info";
        case OSLogType::debug: return "Debug";
        case OSLogType::error: return "Error";
        case OSLogType::fault: return "Fault";
        default: return "Default";
    }
}
}  // namespace

os_log_t os_log_create(const std::string& subsystem, const std::string& category) {
    return std::make_shared<const OSLog>(OSLog{subsystem, category});
}

const os_log_t& os_log_create_lasting(const std::string& subsystem, const std::string& category) {
    return *new os_log_t(os_log_create(subsystem, category));
}

const os_log_t& OS_LOG_DEFAULT() {
    // Each call of os_log_create_lasting allocates a new handle, so the static keeps this to one.
    static const os_log_t& handle = os_log_create_lasting("", "");
    return handle;
}

void os_log_with_type(const os_log_t& log, OSLogType type, const std::string& message) {
    OSLogRecord record{log ? log->subsystem : "", log ? log->category : "", type, message};
    {
        std::lock_guard lock(gCaptureMutex);
        // A debug record the capture does not want is not dropped here: it goes on to the ordinary
        // output below.
        if (gCapture && (type != OSLogType::debug || gCapture->withDebugRecords_)) {
            gCapture->add(std::move(record));
            return;
        }
    }
    // Read once, at the first record that is not captured; later changes to the environment have
    // no effect. Empty and "0" count as off.
    static const bool showDebug = [] {
        const char* setting = std::getenv("BRINDLE_LOG_DEBUG");
        return setting && *setting && std::string(setting) != "0";
    }();
    if (type == OSLogType::debug && !showDebug) return;
    std::string line;
    line.append("[").append(typeName(type)).append("]");
    if (!record.subsystem.empty()) line.append(" [").append(record.subsystem).append(":").append(record.category).append("]");
    line.append(" ").append(record.message).append("\n");
    // gCaptureMutex is already released here, so a sink that logs does not deadlock on it.
    if (const OSLogSink sink = gSink.load(std::memory_order_acquire)) sink(type, line);
    else std::fputs(line.c_str(), stderr);
}

void os_log_console(std::string_view text) {
    std::string line(text);
    if (line.empty() || line.back() != '\n') line += '\n';
    if (const OSLogSink sink = gSink.load(std::memory_order_acquire)) {
        sink(OSLogType::defaultType, line);
        return;
    }
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

void os_log_set_sink(OSLogSink sink) { gSink.store(sink, std::memory_order_release); }

void NSLog(const std::string& message) { os_log_with_type(OS_LOG_DEFAULT(), OSLogType::defaultType, message); }

OSLogCapture::OSLogCapture(bool withDebugRecords) : withDebugRecords_(withDebugRecords) {
    std::lock_guard lock(gCaptureMutex);
    previous_ = gCapture;
    gCapture = this;
}

// Restores the capture that was active before, so nested captures must end in reverse order of
// creation.
OSLogCapture::~OSLogCapture() {
    std::lock_guard lock(gCaptureMutex);
    gCapture = previous_;
}

void OSLogCapture::add(OSLogRecord record) {
    std::lock_guard lock(mutex_);
    records_.push_back(std::move(record));
}

std::vector<OSLogRecord> OSLogCapture::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

std::vector<std::string> OSLogCapture::messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& r : records_) out.push_back(r.message);
    return out;
}

void OSLogCapture::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}
