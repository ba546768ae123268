#pragma once
// The framework's one logging function. `BRLog(items...)` joins the items' texts with blanks (an
// absent item, `std::nullopt` or a null pointer, is "nil") and writes one record to the unified
// log: "<file>:<function>:<line>:<text> (<file>:<function>:<line>)", where file is the caller's
// file name without folders. Among the arguments, an `os_log_t` chooses the handle (default
// `BRLogHandle::general()`) and an `OSLogType` the type (default info); they are not items.
// Nothing is evaluated when `BRSettings::enableLogging()` is false.
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/foundation/NumberText.hpp"
#include "platform/foundation/OSLog.hpp"


inline const std::string BRLogSubsystem = "io.brindle";

// The framework's log handles, each made once on first use.
struct BRLogHandle {
    static const os_log_t& general();
    static const os_log_t& settings();
    static const os_log_t& midi();
    static const os_log_t& fileHandling();
};

// Names a platform status code in the log (handle general, type error); 0 logs nothing.
void CheckError(OSStatus status);

bool BRLogIsEnabled();
// Writes one record in the format above; `text` is the joined items.
void BRLogWrite(const os_log_t& log, OSLogType type, std::string_view file, std::string_view function,
                std::uint_least32_t line, std::string_view text);
// The plain name of a function from the compiler's full signature: "void A::b(int) const" → "b".
std::string BRLogFunctionName(std::string_view signature);

// The text of one item.
template <class T>
std::string BRLogText(const T& value) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, std::nullopt_t> || std::is_same_v<D, std::nullptr_t>) {
        return "nil";
    } else if constexpr (std::is_same_v<D, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_same_v<D, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_arithmetic_v<D>) {
        return swiftDescription(value);
    } else if constexpr (std::is_array_v<T>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        return value ? std::string(value) : "nil";
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (requires { value.has_value(); *value; }) {
        return value.has_value() ? BRLogText(*value) : "nil";
    } else if constexpr (std::is_pointer_v<D> || requires { value.get(); *value; }) {
        return value ? BRLogText(*value) : "nil";
    } else if constexpr (requires { { value.description() } -> std::convertible_to<std::string>; }) {
        return value.description();
    } else if constexpr (std::is_enum_v<D>) {
        return swiftDescription(static_cast<std::underlying_type_t<D>>(value));
    } else {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

struct BRLogRecord {
    os_log_t log;
    OSLogType type = OSLogType::info;
    std::string text;
    bool empty = true;

    template <class T>
    void take(const T& value) {
        if constexpr (std::is_same_v<std::decay_t<T>, os_log_t>) {
            log = value;
        } else if constexpr (std::is_same_v<std::decay_t<T>, OSLogType>) {
            type = value;
        } else {
            if (!empty) text += ' ';
            text += BRLogText(value);
            empty = false;
        }
    }
};

// The first argument of a call: keeps a reference to it and the caller's location, so that
// nothing is turned into text before the switch is read.
class BRLogFirst {
public:
    template <class T>
    BRLogFirst(const T& value, std::source_location where = std::source_location::current())
        : value_(static_cast<const void*>(std::addressof(value))),
          take_([](BRLogRecord& record, const void* v) { record.take(*static_cast<const T*>(v)); }),
          where_(where) {}

    void takeInto(BRLogRecord& record) const { take_(record, value_); }
    const std::source_location& where() const { return where_; }

private:
    const void* value_;
    void (*take_)(BRLogRecord&, const void*);
    std::source_location where_;
};

void BRLogFinish(BRLogRecord& record, const std::source_location& where);

template <class... Rest>
void BRLog(BRLogFirst first, const Rest&... rest) {
    if (!BRLogIsEnabled()) return;
    BRLogRecord record;
    first.takeInto(record);
    (record.take(rest), ...);
    BRLogFinish(record, first.where());
}

void BRLog(std::source_location where = std::source_location::current());
