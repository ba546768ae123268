// A property list read, written back and read again. What the writer wrote must read back as the
// same value: a refusal or a difference there stops the run as a finding.
#include <cstdint>
#include <string_view>

#include "platform/foundation/NSError.hpp"
#include "platform/foundation/PropertyListSerialization.hpp"
#include "platform/testing/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxFuzzInput) return -1;
    nlohmann::json value;
    try {
        value = PropertyListSerialization::propertyListWithData(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const NSError&) {
        return 0;
    }
    try {
        if (PropertyListSerialization::propertyListWithData(PropertyListSerialization::dataWithPropertyList(value)) != value)
            __builtin_trap();
    } catch (const NSError&) {
        __builtin_trap();
    }
    return 0;
}
