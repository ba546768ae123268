#pragma once
// A font: a name, a point size and the pinned font that draws it.
// Decided here (the font mapping, every other name is unknown):
//   the system font, "AvenirNext-Regular", "Avenir Next"      → DejaVu Sans
//   the bold system font                                       → DejaVu Sans Bold
//   "AvenirNextCondensed-Regular", "Avenir Next Condensed"     → DejaVu Sans Condensed
//   "Courier"                                                  → Liberation Mono
// The system font size is 14 points. An unknown name gives no font and logs the name.
#include <optional>
#include <string>

#include "platform/coregraphics/TextLayout.hpp"

class UIFont {
public:
    static UIFont systemFont(CGFloat size);
    static UIFont boldSystemFont(CGFloat size);
    static constexpr CGFloat systemFontSize() { return 14; }
    static constexpr CGFloat labelFontSize() { return 17; }
    // None for a name outside the mapping.
    static std::optional<UIFont> named(const std::string& name, CGFloat size);

    const std::string& fontName() const { return name_; }
    const std::string& familyName() const { return font_.family; }
    CGFloat pointSize() const { return font_.size; }
    UIFont withSize(CGFloat size) const;
    CGFloat ascender() const;
    CGFloat descender() const;
    CGFloat lineHeight() const;
    // What Pango draws it with.
    const TextFont& textFont() const { return font_; }

    friend bool operator==(const UIFont&, const UIFont&) = default;

private:
    UIFont(std::string name, TextFont font) : name_(std::move(name)), font_(std::move(font)) {}
    std::string name_;
    TextFont font_;
};
