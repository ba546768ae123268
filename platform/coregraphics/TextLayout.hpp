#pragma once
// Text laid out with Pango over the project's own font configuration, so the same text measures
// the same on every machine: only the pinned fonts are seen, with unhinted metrics and unrounded
// glyph positions (text stays sharp at any scale). Layouts are cached by text, font, width and
// alignment; a cache of the most recent 1024 layouts. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/coregraphics/CGContext.hpp"

struct TextFont {
    std::string family;      // a fontconfig family, e.g. "DejaVu Sans"
    bool bold = false;
    bool condensed = false;
    CGFloat size = 12;       // points
    friend bool operator==(const TextFont&, const TextFont&) = default;
};

struct TextFontMetrics {
    CGFloat ascender = 0;    // above the baseline, positive
    CGFloat descender = 0;   // below the baseline, negative
    CGFloat lineHeight = 0;
};

// One line of a laid-out text: its bytes of the text and its logical box, relative to the
// layout's top-left corner (the alignment's offset included).
struct TextLine {
    std::size_t start = 0, length = 0;
    CGRect logical;
};
// The lines of a layout the cache returned.
std::vector<TextLine> textLines(void* layout);

struct TextLayoutResult {
    void* layout = nullptr;  // the PangoLayout, valid until the cache evicts it
    CGSize size;             // the logical extent: widest line by the lines' total height
};

class TextLayoutCache {
public:
    static TextLayoutCache& shared();
    // `width` wraps at word boundaries (words longer than a line break between characters);
    // none lays the text out as one line per paragraph.
    TextLayoutResult layout(const std::string& text, const TextFont& font, std::optional<CGFloat> width,
                            CGTextAlignment alignment);
    TextFontMetrics metrics(const TextFont& font);
    // True when fontconfig resolves the family to itself (the pinned fonts are present).
    bool hasFamily(const std::string& family);

    std::uint64_t hits() const { return hits_; }
    std::uint64_t misses() const { return misses_; }
    void clear();

private:
    TextLayoutCache();
    ~TextLayoutCache();
    struct Impl;
    Impl* impl_;
    std::uint64_t hits_ = 0;
    std::uint64_t misses_ = 0;
};
