/*
 * Turns text and its attributes into a layout from the shared cache, then either reports that
 * layout's size or passes it to the current graphics context as a text run. Measuring and drawing
 * resolve font and alignment through the same two helpers, so both ask the cache for the same
 * thing when their widths agree. A missing width means the text is not wrapped.
 */
#include "platform/uikit/NSStringDrawing.hpp"

#include <cmath>

#include "platform/coregraphics/UIGraphics.hpp"

namespace {
CGTextAlignment alignmentOf(const NSStringAttributes& a) {
    if (!a.paragraphStyle) return CGTextAlignment::left;
    switch (a.paragraphStyle->alignment) {
    case NSTextAlignment::center: return CGTextAlignment::center;
    case NSTextAlignment::right: return CGTextAlignment::right;
    // Natural and justified both end up here, as left.
    default: return CGTextAlignment::left;
    }
}

UIFont fontOf(const NSStringAttributes& a) { return a.font ? *a.font : UIFont::systemFont(12); }

void drawLaidOut(const std::string& text, const CGRect& rect, std::optional<CGFloat> width, const NSStringAttributes& a) {
    auto* ctx = UIGraphicsGetCurrentContext();
    if (!ctx || text.empty()) return;
    UIFont font = fontOf(a);
    CGTextAlignment align = alignmentOf(a);
    TextLayoutResult laid = TextLayoutCache::shared().layout(text, font.textFont(), width, align);
    CGTextRun run;
    run.text = text;
    run.fontName = font.fontName();
    run.fontSize = font.pointSize();
    run.rect = rect;
    run.alignment = align;
    run.color = a.foregroundColor ? a.foregroundColor->cgColor() : CGColor::black();
    run.layout = laid.layout;
    ctx->drawText(run);
}
}  // namespace

void NSString::draw(const CGRect& rect, const NSStringAttributes& attributes) const {
    drawLaidOut(text_, rect.standardized(), rect.width(), attributes);
}

void NSString::draw(CGPoint at, const NSStringAttributes& attributes) const {
    // The box is the text's own unwrapped size with its origin at the point; size() and the draw
    // both pass no width, so they share one layout request.
    CGSize s = size(attributes);
    drawLaidOut(text_, CGRect(at, s), std::nullopt, attributes);
}

CGRect NSString::boundingRect(CGSize size, NSStringDrawingOptions options, const NSStringAttributes& attributes) const {
    if (text_.empty()) return CGRect::zero();
    bool lines = (unsigned(options) & unsigned(NSStringDrawingOptions::usesLineFragmentOrigin)) != 0;
    std::optional<CGFloat> width;
    // A zero, negative or infinite width counts as no limit, so {0, 50} measures the text
    // unwrapped even with the option set. The height given is not read.
    if (lines && size.width > 0 && std::isfinite(size.width)) width = size.width;
    TextLayoutResult laid = TextLayoutCache::shared().layout(text_, fontOf(attributes).textFont(), width, alignmentOf(attributes));
    return {0, 0, laid.size.width, laid.size.height};
}

CGSize NSString::size(const NSStringAttributes& attributes) const {
    if (text_.empty()) return CGSize::zero();
    return TextLayoutCache::shared().layout(text_, fontOf(attributes).textFont(), std::nullopt, alignmentOf(attributes)).size;
}
