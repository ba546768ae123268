/*
 * Turns font requests into a TextFont, the description that measuring and drawing use, and keeps
 * the requested name beside it. The system fonts are built directly, while other names go through
 * a small table and a miss yields an empty optional. Metrics are not stored in the font but asked
 * of the shared TextLayoutCache.
 */
#include "platform/uikit/UIFont.hpp"

#include "platform/foundation/OSLog.hpp"

namespace {
const char* const kSans = "DejaVu Sans";
const char* const kSansCondensed = "DejaVu Sans Condensed";
const char* const kMono = "Liberation Mono";

struct Mapping {
    const char* name;
    const char* family;
    bool bold;
    bool condensed;
};
const Mapping kMappings[] = {
    {"AvenirNextCondensed-Regular", kSansCondensed, false, true},
    {"Avenir Next Condensed", kSansCondensed, false, true},
    {"AvenirNext-Regular", kSans, false, false},
    {"Avenir Next", kSans, false, false},
    {"Courier", kMono, false, false},
};
}  // namespace

UIFont UIFont::systemFont(CGFloat size) { return UIFont("DejaVuSans", TextFont{kSans, false, false, size}); }

UIFont UIFont::boldSystemFont(CGFloat size) { return UIFont("DejaVuSans-Bold", TextFont{kSans, true, false, size}); }

// The match is exact and case-sensitive. The result keeps the name asked for, so "Avenir Next" and
// "AvenirNext-Regular" at one size draw alike yet compare unequal.
std::optional<UIFont> UIFont::named(const std::string& name, CGFloat size) {
    for (const auto& m : kMappings)
        if (name == m.name) return UIFont(name, TextFont{m.family, m.bold, m.condensed, size});
    os_log_with_type(OS_LOG_DEFAULT(), OSLogType::info, "No font named \"" + name + "\"");
    return std::nullopt;
}

UIFont UIFont::withSize(CGFloat size) const {
    UIFont f = *this;
    f.font_.size = size;
    return f;
}

CGFloat UIFont::ascender() const { return TextLayoutCache::shared().metrics(font_).ascender; }
CGFloat UIFont::descender() const { return TextLayoutCache::shared().metrics(font_).descender; }
CGFloat UIFont::lineHeight() const { return TextLayoutCache::shared().metrics(font_).lineHeight; }
