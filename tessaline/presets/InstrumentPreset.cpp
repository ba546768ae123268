#include "tessaline/presets/InstrumentPreset.hpp"

#include "platform/foundation/NSBundle.hpp"

std::string InstrumentPreset::buildVersion() {
    const auto version = NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleVersion");
    return version.is_string() ? version.get<std::string>() : "unknown version";
}
