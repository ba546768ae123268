// A preset file's text decoded the two ways the store reads presets: strictly, as stored banks
// hold them, and leniently, as imported files are; what decodes must encode and decode again.
#include <cstdint>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSError.hpp"
#include "platform/testing/FuzzInput.hpp"
#include "tessaline/presets/InstrumentPreset.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxFuzzInput) return -1;
    OSLogCapture quiet;
    const auto json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return 0;
    // What the store writes it must read back, strictly.
    auto readsBack = [](const InstrumentPreset& preset) {
        try {
            (void)InstrumentPreset::decode(nlohmann::json::parse(preset.json().dump()));
        } catch (const NSError&) {
            std::abort();
        }
    };
    try {
        readsBack(InstrumentPreset::decode(json));
    } catch (const NSError&) {
    }
    if (json.is_object()) readsBack(InstrumentPreset::fromDictionary(json));
    return 0;
}
