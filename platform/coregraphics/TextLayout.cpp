/*
 * Shapes and measures text with Pango against a private fontconfig configuration compiled into the
 * program, and keeps the layouts in a least-recently-used cache. A lookup builds a byte key from
 * everything that affects the result; a hit hands back the stored layout and size, a miss shapes,
 * measures and stores, dropping the oldest entry when full. The cache owns one reference to each
 * layout and callers borrow it, so a returned pointer holds only until its entry is evicted or the
 * cache cleared. Font metrics sit in a separate map that is not evicted.
 */
#include "platform/coregraphics/TextLayout.hpp"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <list>
#include <map>
#include <unordered_map>

#include "platform/foundation/OSLog.hpp"

namespace {
const char kProjectFonts[] =
#include "platform/coregraphics/ProjectFonts.inc"
    ;

constexpr std::size_t kCapacity = 1024;

PangoFontDescription* describe(const TextFont& f) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, f.family.c_str());
    pango_font_description_set_weight(d, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_stretch(d, f.condensed ? PANGO_STRETCH_SEMI_CONDENSED : PANGO_STRETCH_NORMAL);
    // An absolute size is in device units, so no screen resolution enters into it: 12 becomes 12 *
    // 1024 = 12288 Pango units.
    pango_font_description_set_absolute_size(d, f.size * PANGO_SCALE);
    return d;
}

// Key of the metrics map: bold "DejaVu Sans" at 12 gives "DejaVu Sans|b|12.000000". Sizes that
// agree to six decimals share an entry.
std::string fontKey(const TextFont& f) {
    return f.family + (f.bold ? "|b" : "|") + (f.condensed ? "c|" : "|") + std::to_string(f.size);
}
}  // namespace

struct TextLayoutCache::Impl {
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    struct Entry {
        PangoLayout* layout;
        CGSize size;
        // The entry's own node in `order`. List iterators survive a splice, so it stays right
        // however often the entry moves to the front.
        std::list<std::string>::iterator use;
    };
    // Holds the same keys as `order`, one node for each entry; whatever adds to or removes from
    // one must do so to the other.
    std::unordered_map<std::string, Entry> layouts;
    std::list<std::string> order;  // most recent first
    std::map<std::string, TextFontMetrics> metrics;
    std::string key;  // the lookup key being built
};

TextLayoutCache& TextLayoutCache::shared() {
    static TextLayoutCache cache;
    return cache;
}

TextLayoutCache::TextLayoutCache() : impl_(new Impl) {
    FcConfig* config = FcConfigCreate();
    // A failure is only logged; setup goes on with whatever the configuration then holds.
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kProjectFonts), FcTrue))
        os_log_with_type(OS_LOG_DEFAULT(), OSLogType::error, "The project's font configuration did not load");
    FcConfigBuildFonts(config);
    impl_->fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    // The font map takes its own reference to the configuration, so the destroy below only gives
    // up ours.
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(impl_->fontMap), config);
    FcConfigDestroy(config);
    impl_->context = pango_font_map_create_context(impl_->fontMap);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(impl_->context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(impl_->context, FALSE);
}

TextLayoutCache::~TextLayoutCache() {
    clear();
    g_object_unref(impl_->context);
    g_object_unref(impl_->fontMap);
    delete impl_;
}

// Metrics and the hit and miss counts survive a clear; layout pointers handed out earlier lose the
// cache's reference.
void TextLayoutCache::clear() {
    for (auto& [key, e] : impl_->layouts) g_object_unref(e.layout);
    impl_->layouts.clear();
    impl_->order.clear();
}

TextLayoutResult TextLayoutCache::layout(const std::string& text, const TextFont& font, std::optional<CGFloat> width,
                                         CGTextAlignment alignment) {
    // Built in a kept buffer: a hit, the usual case while redrawing, allocates nothing.
    std::string& key = impl_->key;
    key.clear();
    key += font.family;
    // The NUL ends the family, so its tail cannot be taken for the fields that follow.
    key += '\0';
    // One digit for both flags: 0 regular, 1 bold, 2 condensed, 3 both.
    key += char('0' + int(font.bold) + 2 * int(font.condensed));
    // The raw bytes of the double are exact and of fixed length, and need no formatting.
    auto appendNumber = [&key](double v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    appendNumber(font.size);
    // The marker keeps an unwrapped layout apart from one of width 0. The text comes last, so it
    // needs no terminator.
    key += width ? '|' : '-';
    if (width) appendNumber(*width);
    key += char('0' + int(alignment));
    key += text;
    auto found = impl_->layouts.find(key);
    if (found != impl_->layouts.end()) {
        ++hits_;
        // Splicing relinks the existing node at the front without allocating.
        impl_->order.splice(impl_->order.begin(), impl_->order, found->second.use);
        return {found->second.layout, found->second.size};
    }
    ++misses_;
    PangoLayout* layout = pango_layout_new(impl_->context);
    PangoFontDescription* d = describe(font);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    if (width) {
        // Pango takes a width of -1 as "do not wrap", so negative widths are clamped to 0. A width
        // of 100.5 becomes 102912 units.
        pango_layout_set_width(layout, int(std::max(0.0, *width) * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(layout, alignment == CGTextAlignment::center  ? PANGO_ALIGN_CENTER
                                       : alignment == CGTextAlignment::right ? PANGO_ALIGN_RIGHT
                                                                             : PANGO_ALIGN_LEFT);
    pango_layout_set_text(layout, text.data(), int(text.size()));
    PangoRectangle logical;
    // The logical box, not the ink box, so the size follows the font's line height and advances
    // rather than the shapes of the glyphs.
    pango_layout_get_extents(layout, nullptr, &logical);
    CGSize size(logical.width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE));
    // Evicting before inserting keeps the map at 1024 entries or fewer. The entry is looked up
    // through the last key in `order`, so that key may be popped only afterwards.
    if (impl_->layouts.size() >= kCapacity) {
        auto last = impl_->layouts.find(impl_->order.back());
        g_object_unref(last->second.layout);
        impl_->layouts.erase(last);
        impl_->order.pop_back();
    }
    // The node must exist first, since the entry stores its iterator. The lookup above missed, so
    // the emplace does insert.
    impl_->order.push_front(key);
    impl_->layouts.emplace(key, Impl::Entry{layout, size, impl_->order.begin()});
    return {layout, size};
}

TextFontMetrics TextLayoutCache::metrics(const TextFont& font) {
    std::string key = fontKey(font);
    auto found = impl_->metrics.find(key);
    if (found != impl_->metrics.end()) return found->second;
    PangoFontDescription* d = describe(font);
    PangoFontMetrics* m = pango_context_get_metrics(impl_->context, d, nullptr);
    TextFontMetrics out;
    out.ascender = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
    // Pango gives the descent as a positive distance; here it is negative below the baseline.
    out.descender = -pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
    out.lineHeight = pango_font_metrics_get_height(m) / double(PANGO_SCALE);
    // Stands in when Pango reports no line height: ascender 9.5 and descender -2.5 give 12.
    if (out.lineHeight <= 0) out.lineHeight = out.ascender - out.descender;
    pango_font_metrics_unref(m);
    pango_font_description_free(d);
    impl_->metrics.emplace(key, out);
    return out;
}

// Loading a font substitutes the nearest face when the family is missing, so success alone proves
// nothing; the name of the face actually loaded is compared with the one asked for, ignoring ASCII
// case.
bool TextLayoutCache::hasFamily(const std::string& family) {
    TextFont f{family, false, false, 12};
    PangoFontDescription* d = describe(f);
    PangoFont* font = pango_font_map_load_font(impl_->fontMap, impl_->context, d);
    pango_font_description_free(d);
    if (!font) return false;
    PangoFontDescription* got = pango_font_describe(font);
    // Fontconfig names a condensed face by its family and a width.
    std::string name = pango_font_description_get_family(got);
    // A narrow face reported as "DejaVu Sans" is thus compared as "DejaVu Sans Condensed".
    if (pango_font_description_get_stretch(got) < PANGO_STRETCH_NORMAL) name += " Condensed";
    bool same = g_ascii_strcasecmp(name.c_str(), family.c_str()) == 0;
    pango_font_description_free(got);
    g_object_unref(font);
    return same;
}

std::vector<TextLine> textLines(void* layout) {
    std::vector<TextLine> lines;
    if (!layout) return lines;
    PangoLayoutIter* it = pango_layout_get_iter(static_cast<PangoLayout*>(layout));
    // A Pango layout has at least one line even for empty text, so the body may run before the
    // first advance.
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        lines.push_back({std::size_t(line->start_index), std::size_t(line->length),
                         CGRect(logical.x / double(PANGO_SCALE), logical.y / double(PANGO_SCALE),
                                logical.width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE))});
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return lines;
}
