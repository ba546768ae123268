// A JSON file read, written back and read again, and the same file as a bundle's Info dictionary.
// What the writer wrote must read back: a refusal there stops the run as a finding.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/JSONFile.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/testing/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxFuzzInput) return -1;
    OSLogCapture quiet;
    const std::string folder = NSTemporaryDirectory();
    const std::string path = writeFuzzInput("Info.json", data, size);
    std::optional<nlohmann::json> value;
    try {
        value = readJSONFile(path);
    } catch (const NSError&) {
    }
    if (value) {
        const std::string written = folder + "written.json";
        writeJSONFile(written, *value, size % 2 ? 2 : -1);
        try {
            readJSONFile(written);
        } catch (const NSError&) {
            __builtin_trap();
        }
    }
    NSBundle(folder).infoDictionary();
    return 0;
}
