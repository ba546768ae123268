#pragma once
// The unified log: handles with a subsystem and a category, typed records. Records go to stderr
// unless a test captures them with `OSLogCapture`; debug records, the quiet kind (libraries'
// notes on damaged files), only when $BRINDLE_LOG_DEBUG is set.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum class OSLogType : std::uint8_t { defaultType = 0x00, info = 0x01, debug = 0x02, error = 0x10, fault = 0x11 };

struct OSLog {
    std::string subsystem;
    std::string category;
};
using os_log_t = std::shared_ptr<const OSLog>;

os_log_t os_log_create(const std::string& subsystem, const std::string& category);
// The same, for a handle kept in a function-local static: it is never destroyed, so threads still
// running while the process's statics go (completion and device threads) can go on logging.
const os_log_t& os_log_create_lasting(const std::string& subsystem, const std::string& category);
// The handle for records without a category.
const os_log_t& OS_LOG_DEFAULT();

void os_log_with_type(const os_log_t& log, OSLogType type, const std::string& message);

// NSLog: a record on the default handle.
void NSLog(const std::string& message);

struct OSLogRecord {
    std::string subsystem;
    std::string category;
    OSLogType type;
    std::string message;
};

// While one exists, records are collected here instead of written to stderr; debug records only
// when it asks for them, so the libraries' notes do not mix with the records a test counts.
class OSLogCapture {
public:
    explicit OSLogCapture(bool withDebugRecords = false);
    ~OSLogCapture();
    OSLogCapture(const OSLogCapture&) = delete;
    OSLogCapture& operator=(const OSLogCapture&) = delete;

    std::vector<OSLogRecord> records() const;
    std::vector<std::string> messages() const;
    void clear();

private:
    friend void os_log_with_type(const os_log_t&, OSLogType, const std::string&);
    void add(OSLogRecord record);
    mutable std::mutex mutex_;
    std::vector<OSLogRecord> records_;
    bool withDebugRecords_;
    OSLogCapture* previous_;
};
