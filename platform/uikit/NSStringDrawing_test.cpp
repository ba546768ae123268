/*
 * Checks font lookup, text measuring and text drawing against the real layout cache, with a
 * recording context standing in for the screen. Expected values come either from known metrics of
 * the pinned fonts or from a measurement made in the test itself. The cache is shared by the whole
 * process, so its miss count is compared before and after rather than with a fixed number. The
 * last test goes through labels and buttons to show that one-line text is cut or shrunk but not
 * wrapped.
 */
#include "platform/uikit/NSStringDrawing.hpp"

#include <gtest/gtest.h>

#include "platform/coregraphics/CGRecordingContext.hpp"
#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/uikit/UIButton.hpp"
#include "platform/uikit/UILabel.hpp"

namespace {
NSStringAttributes with(UIFont font, NSTextAlignment align = NSTextAlignment::left) {
    NSStringAttributes a;
    a.font = font;
    a.paragraphStyle = NSParagraphStyle{align};
    return a;
}
CGRect measure(const std::string& text, const NSStringAttributes& a, CGFloat width = 1000) {
    // Only the width matters to boundingRect, so the height is just a large number; the default
    // width of 1000 leaves short texts on one line.
    return NSString(text).boundingRect({width, 1e9}, NSStringDrawingOptions::usesLineFragmentOrigin, a);
}
}  // namespace

TEST(UIFont, MapsThePlatformNamesToThePinnedFonts) {
    struct Case {
        std::optional<UIFont> font;
        const char* family;
        bool bold;
    };
    const Case cases[] = {
        {UIFont::systemFont(12), "DejaVu Sans", false},
        {UIFont::boldSystemFont(12), "DejaVu Sans", true},
        {UIFont::named("AvenirNext-Regular", 12), "DejaVu Sans", false},
        {UIFont::named("AvenirNextCondensed-Regular", 12), "DejaVu Sans Condensed", false},
        {UIFont::named("Avenir Next Condensed", 12), "DejaVu Sans Condensed", false},
        {UIFont::named("Courier", 12), "Liberation Mono", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.font) << c.family;
        EXPECT_EQ(c.font->familyName(), c.family);
        EXPECT_EQ(c.font->textFont().bold, c.bold);
        EXPECT_TRUE(TextLayoutCache::shared().hasFamily(c.family)) << c.family << " is not installed";
    }
    // Capture starts after the successful lookups, so the single message expected below belongs to
    // the unknown font name.
    OSLogCapture log;
    EXPECT_FALSE(UIFont::named("Helvetica-Neue-Imaginary", 12));
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_NE(log.messages()[0].find("Helvetica-Neue-Imaginary"), std::string::npos);
    // The standard size is 14, while text drawn without a font attribute uses 12; the two are
    // separate defaults.
    EXPECT_EQ(UIFont::systemFontSize(), 14);
}

TEST(NSStringDrawing, MeasuresWithUnhintedMetricsAndWrapsAtTheWidth) {
    UIFont font = UIFont::systemFont(20);
    // DejaVu Sans: ascent 0.928 em, unhinted, so not rounded to whole points.
    EXPECT_NEAR(font.ascender(), 18.56, 0.01);
    CGRect one = measure("Property", with(font));
    EXPECT_EQ(one.origin, CGPoint::zero());
    EXPECT_NEAR(one.height(), font.lineHeight(), 1e-9);
    EXPECT_NEAR(one.width(), 84.63, 0.05);

    // At 20 points no two of these words fit side by side in 60, so each takes its own line and
    // the height is four line heights.
    CGRect wrapped = measure("one two three four", with(font), 60);
    EXPECT_LE(wrapped.width(), 60);
    EXPECT_NEAR(wrapped.height(), 4 * font.lineHeight(), 1e-6);
    EXPECT_EQ(measure("", with(font)), CGRect::zero());

    // Condensed is narrower; the mono font gives every letter one advance.
    EXPECT_LT(measure("Property", with(*UIFont::named("AvenirNextCondensed-Regular", 20))).width(), one.width());
    UIFont mono = *UIFont::named("Courier", 20);
    EXPECT_NEAR(measure("iiii", with(mono)).width(), measure("MMMM", with(mono)).width(), 1e-9);
    EXPECT_GT(measure("Bold", with(UIFont::boldSystemFont(20))).width(), measure("Bold", with(font)).width());
}

TEST(NSStringDrawing, DrawsIntoTheCurrentContextThroughTheCache) {
    NSString("No context").draw(CGRect(0, 0, 10, 10));  // nothing to draw on: nothing happens
    CGRecordingContext ctx;
    // Makes ctx current until the end of the test. The draw above has to come before this line, as
    // it checks the case with no context.
    UIGraphicsContextScope scope(ctx);
    auto attrs = with(UIFont::boldSystemFont(16), NSTextAlignment::center);
    attrs.foregroundColor = UIColor::red();
    auto misses = TextLayoutCache::shared().misses();
    // Measured at 120, the same width as the rectangle drawn next; another width would need a
    // second layout. The expected single miss also relies on this text, font, width and alignment
    // not having been laid out earlier in the process.
    CGRect r = measure("Volume", attrs, 120);
    NSString("Volume").draw(CGRect(10, 20, 120, r.height()), attrs);
    EXPECT_EQ(TextLayoutCache::shared().misses(), misses + 1);  // measured and drawn from one layout
    auto texts = ctx.operations(CGRecordedOperation::Kind::text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text.text, "Volume");
    EXPECT_EQ(texts[0].text.alignment, CGTextAlignment::center);
    EXPECT_EQ(texts[0].text.color, CGColor(1, 0, 0, 1));
    EXPECT_EQ(texts[0].text.fontSize, 16);
    EXPECT_EQ(texts[0].rect, CGRect(10, 20, 120, r.height()));
}

// A one-line label and a button's title stay one line however narrow the box: they are cut (and
// the fit check reports it) or, where asked, drawn smaller down to the label's floor.
TEST(NSStringDrawing, OneLineLabelsAndTitlesNeverWrap) {
    const UIFont font = UIFont::systemFont(12);
    // The case widths are fractions of this measured width, so each case stays too narrow or wide
    // enough whatever the font's exact advances are.
    const CGFloat natural = NSString("SETTINGS").size(with(font)).width;
    struct Case {
        const char* what;
        bool button;
        CGFloat width;
        bool adjusts;
        CGFloat floor;
        CGFloat size;  // the font size drawn
    };
    // Shrunk sizes are rounded down to quarter points: at 0.9 of the natural width, 12 * 0.9 =
    // 10.8, times 4 is 43.2, cut to 43, which gives 10.75. At 0.8 the result is 9.5, above that
    // case's floor of 6. At half width the text would need 6 points, but the floor of 0.75 stops
    // it at 12 * 0.75 = 9.
    const Case cases[] = {
        {"a label wide enough", false, natural + 10, true, 0.75, 12},
        {"a narrow label is cut, not wrapped", false, natural * 0.5, false, 0, 12},
        {"a narrow label shrinks to fit", false, natural * 0.9, true, 0.75, std::floor(12 * 0.9 * 4) / 4},
        {"down to its floor", false, natural * 0.5, true, 0.75, 9},
        {"a narrow title is cut, not wrapped", true, natural * 0.5, false, 0, 12},
        {"a narrow title shrinks where its label asks", true, natural * 0.8, true, 0.5, std::floor(12 * 0.8 * 4) / 4},
    };
    for (const auto& c : cases) {
        // A fresh context for each case, so the count of one text operation below covers this case
        // alone.
        CGRecordingContext ctx({400, 100});
        UIGraphicsContextScope scope(ctx);
        std::shared_ptr<UILabel> label;
        if (c.button) {
            auto button = std::make_shared<UIButton>(CGRect{0, 0, c.width, 30});
            button->setTitle("SETTINGS");
            // The title's font and shrink settings belong to the button's own label, so they are
            // set there, but it is the button that gets drawn.
            label = button->titleLabel();
            label->setFont(font);
            label->setAdjustsFontSizeToFitWidth(c.adjusts);
            label->setMinimumScaleFactor(c.floor);
            button->draw(button->bounds());
        } else {
            label = std::make_shared<UILabel>(CGRect{0, 0, c.width, 30});
            label->setText("SETTINGS");
            label->setFont(font);
            label->setAdjustsFontSizeToFitWidth(c.adjusts);
            label->setMinimumScaleFactor(c.floor);
            label->draw(label->bounds());
        }
        const auto texts = ctx.operations(CGRecordedOperation::Kind::text);
        ASSERT_EQ(texts.size(), 1u) << c.what;
        // One line proves that nothing wrapped; the font size below then tells a cut text, still
        // at 12, from a shrunk one.
        EXPECT_EQ(texts[0].lines.size(), 1u) << c.what;
        EXPECT_DOUBLE_EQ(texts[0].text.fontSize, c.size) << c.what;
    }
}
