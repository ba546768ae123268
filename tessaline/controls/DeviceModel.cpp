/*
 * Finds the device's name by asking the system for its machine identifier, cleaning that field
 * into a string and looking it up in a fixed table. Each stage is its own function, so the lookup
 * and the field handling work on any input without the real device. The bundle's version texts are
 * read separately, through one helper that accepts only strings.
 */
#include "tessaline/controls/DeviceModel.hpp"

#include <sys/utsname.h>

#include <utility>

#include "platform/foundation/NSBundle.hpp"
#include "platform/uikit/UIDevice.hpp"

namespace {
// In the order they are tested: the first row naming the identifier wins.
const std::pair<const char*, const char*> kModels[] = {
    {"iPod5,1", "iPod Touch 5"}, {"iPod7,1", "iPod Touch 6"},
    {"iPhone3,1", "iPhone 4"}, {"iPhone3,2", "iPhone 4"}, {"iPhone3,3", "iPhone 4"},
    {"iPhone4,1", "iPhone 4s"},
    {"iPhone5,1", "iPhone 5"}, {"iPhone5,2", "iPhone 5"},
    {"iPhone5,3", "iPhone 5c"}, {"iPhone5,4", "iPhone 5c"},
    {"iPhone6,1", "iPhone 5s"}, {"iPhone6,2", "iPhone 5s"},
    {"iPhone7,2", "iPhone 6"}, {"iPhone7,1", "iPhone 6 Plus"},
    {"iPhone8,1", "iPhone 6s"}, {"iPhone8,2", "iPhone 6s Plus"},
    {"iPhone9,1", "iPhone 7"}, {"iPhone9,3", "iPhone 7"},
    {"iPhone9,2", "iPhone 7 Plus"}, {"iPhone9,4", "iPhone 7 Plus"},
    {"iPhone8,4", "iPhone SE"},
    {"iPhone10,1", "iPhone 8"}, {"iPhone10,4", "iPhone 8"},
    {"iPhone10,2", "iPhone 8 Plus"}, {"iPhone10,5", "iPhone 8 Plus"},
    {"iPhone10,3", "iPhone X"}, {"iPhone10,6", "iPhone X"},
    {"iPhone11,2", "iPhone XS"},
    {"iPhone11,4", "iPhone XS Max"}, {"iPhone11,6", "iPhone XS Max"},
    {"iPhone11,8", "iPhone XR"},
    {"iPad2,1", "iPad 2"}, {"iPad2,2", "iPad 2"}, {"iPad2,3", "iPad 2"}, {"iPad2,4", "iPad 2"},
    {"iPad3,1", "iPad 3"}, {"iPad3,2", "iPad 3"}, {"iPad3,3", "iPad 3"},
    {"iPad3,4", "iPad 4"}, {"iPad3,5", "iPad 4"}, {"iPad3,6", "iPad 4"},
    {"iPad4,1", "iPad Air"}, {"iPad4,2", "iPad Air"}, {"iPad4,3", "iPad Air"},
    {"iPad5,3", "iPad Air 2"}, {"iPad5,4", "iPad Air 2"},
    {"iPad6,11", "iPad 5"}, {"iPad6,12", "iPad 5"},
    {"iPad7,5", "iPad 6"}, {"iPad7,6", "iPad 6"},
    {"iPad2,5", "iPad Mini"}, {"iPad2,6", "iPad Mini"}, {"iPad2,7", "iPad Mini"},
    {"iPad4,4", "iPad Mini 2"}, {"iPad4,5", "iPad Mini 2"}, {"iPad4,6", "iPad Mini 2"},
    {"iPad4,7", "iPad Mini 3"}, {"iPad4,8", "iPad Mini 3"}, {"iPad4,9", "iPad Mini 3"},
    {"iPad5,1", "iPad Mini 4"}, {"iPad5,2", "iPad Mini 4"},
    {"iPad6,3", "iPad Pro 9.7 Inch"}, {"iPad6,4", "iPad Pro 9.7 Inch"},
    {"iPad6,7", "iPad Pro 12.9 Inch"}, {"iPad6,8", "iPad Pro 12.9 Inch"},
    {"iPad7,1", "iPad Pro (12.9-inch) (2nd generation)"}, {"iPad7,2", "iPad Pro (12.9-inch) (2nd generation)"},
    {"iPad7,3", "iPad Pro (10.5-inch)"}, {"iPad7,4", "iPad Pro (10.5-inch)"},
    {"iPad8,1", "iPad Pro (11-inch)"}, {"iPad8,2", "iPad Pro (11-inch)"},
    {"iPad8,3", "iPad Pro (11-inch)"}, {"iPad8,4", "iPad Pro (11-inch)"},
    {"iPad8,5", "iPad Pro (12.9-inch) (3rd generation)"}, {"iPad8,6", "iPad Pro (12.9-inch) (3rd generation)"},
    {"iPad8,7", "iPad Pro (12.9-inch) (3rd generation)"}, {"iPad8,8", "iPad Pro (12.9-inch) (3rd generation)"},
    {"AppleTV5,3", "Apple TV"}, {"AppleTV6,2", "Apple TV 4K"},
    {"AudioAccessory1,1", "HomePod"},
};
}  // namespace

std::string machineIdentifier(const char* field, std::size_t size) {
    std::string id;
    // The size is tested before the byte is read, so a field filled to the end without a NUL is
    // not read past its end.
    for (std::size_t i = 0; i < size && field[i] != 0; ++i) {
        // Where plain `char` is signed, a byte such as 0xC3 would be negative and pass the test
        // below; as unsigned it is 195 and is dropped.
        const auto byte = static_cast<unsigned char>(field[i]);
        if (byte < 128) id.push_back(char(byte));  // the system reports only ASCII
    }
    return id;
}

std::string modelNameForIdentifier(const std::string& identifier) {
    // The match is on the whole identifier, letter case included: "iPhone10,3" gives "iPhone X",
    // while "iPhone10" matches no row and is returned as it came.
    for (const auto& [id, name] : kModels)
        if (identifier == id) return name;
    return identifier;
}

// The device argument is not used: the answer comes from `uname`, so it describes the machine the
// program runs on.
std::string modelName(const UIDevice&) {
    utsname info{};
    // A failed call gives an empty string, which differs from an identifier the table lacks, since
    // that one is returned as text.
    if (uname(&info) != 0) return {};
    return modelNameForIdentifier(machineIdentifier(info.machine, sizeof info.machine));
}

std::optional<std::string> infoString(const NSBundle& bundle, const std::string& key) {
    const nlohmann::json value = bundle.objectForInfoDictionaryKey(key);
    // Checked before the conversion because `get<std::string>` throws on a value of another type;
    // a number or a null therefore ends as no value.
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

// These are the standard bundle keys: the first holds the release version shown to users, the
// second the build version.
std::optional<std::string> shortVersion(const NSBundle& bundle) { return infoString(bundle, "CFBundleShortVersionString"); }
std::optional<std::string> buildVersion(const NSBundle& bundle) { return infoString(bundle, "CFBundleVersion"); }
