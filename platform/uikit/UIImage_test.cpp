/*
 * Checks image lookup, point sizes and drawing against real PNG files. The first two tests write
 * their own squares to a temporary folder and remove it at the end; the last reads the images made
 * by the build.
 */
#include "platform/uikit/UIImage.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/coregraphics/CGCairoContext.hpp"
#include "platform/coregraphics/CGRecordingContext.hpp"
#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {
// Points equal pixels here because the context has scale 1. The fatal assertion leaves this
// helper, not the test that called it.
void writeSquare(const std::filesystem::path& file, int pixels) {
    CGCairoContext ctx({CGFloat(pixels), CGFloat(pixels)}, 1);
    ctx.setFillColor({0, 1, 0, 1});
    ctx.fill({0, 0, CGFloat(pixels), CGFloat(pixels)});
    ASSERT_TRUE(ctx.writePNG(file.string()));
}
}  // namespace

TEST(UIImage, NamedPrefersTheDenseVersionOnDenseDisplays) {
    auto dir = std::filesystem::path(NSTemporaryDirectory()) / "uiimage-bundle";
    std::filesystem::create_directories(dir / "images");
    writeSquare(dir / "images" / "dot.png", 8);
    writeSquare(dir / "images" / "dot@2x.png", 16);
    writeSquare(dir / "images" / "only2x@2x.png", 16);
    auto bundle = NSBundle::bundleWithPath(dir.string());
    ASSERT_TRUE(bundle);

    struct Case {
        const char* name;
        CGFloat displayScale;
        CGFloat scale;
    };
    // Each case ends at 8 points: 8 pixels at scale 1 or 16 at scale 2. A display of scale 3 still
    // takes the "@2x" file, and "only2x" is found on a plain display through the fallback.
    for (const Case& c : {Case{"dot", 1, 1}, Case{"dot", 2, 2}, Case{"dot", 3, 2}, Case{"only2x", 1, 2}}) {
        auto image = UIImage::named(c.name, bundle.get(), c.displayScale);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_EQ(image->size(), CGSize(8, 8));  // points, whatever the pixels
    }

    OSLogCapture log;
    // "../images/dot" would lead to a file that exists, so its refusal shows that the name is
    // checked and not merely absent. Each miss logs one message, hence three.
    for (const char* missing : {"nothing", "../images/dot", ""}) EXPECT_FALSE(UIImage::named(missing, bundle.get()));
    ASSERT_EQ(log.messages().size(), 3u);
    EXPECT_NE(log.messages()[0].find("\"nothing\""), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(UIImage, DrawsIntoTheCurrentContext) {
    auto dir = std::filesystem::path(NSTemporaryDirectory()) / "uiimage-draw";
    std::filesystem::create_directories(dir);
    writeSquare(dir / "sq.png", 4);
    auto image = UIImage::contentsOfFile((dir / "sq.png").string(), 2);
    ASSERT_TRUE(image);
    CGCairoContext ctx({10, 10}, 1);
    {
        UIGraphicsContextScope scope(ctx);
        // 4 pixels at scale 2 cover points 3 to 5, so pixel (4, 4) is opaque green and (6, 6)
        // stays untouched.
        image->draw(CGPoint(3, 3));  // 2 × 2 points
    }
    EXPECT_EQ(ctx.pixel(4, 4), 0xff00ff00u);
    EXPECT_EQ(ctx.pixel(6, 6), 0u);
    // Leaving the scope above must take the context away again.
    EXPECT_FALSE(UIGraphicsGetCurrentContext());
    std::filesystem::remove_all(dir);
}

TEST(UIImage, TheProjectImagesAreDrawnAtBuildTime) {
    auto bundle = NSBundle::bundleWithPath(std::string(BRINDLE_BINARY_DIR) + "/share");
    ASSERT_TRUE(bundle);
    for (const char* name : {"left-arrow", "right-arrow", "loading", "hamburger"}) {
        auto one = UIImage::named(name, bundle.get(), 1), two = UIImage::named(name, bundle.get(), 2);
        ASSERT_TRUE(one && two) << name;
        // Equal point sizes mean the dense file has twice the pixels in both directions; the scale
        // check below proves that it was found and not replaced by the plain one.
        EXPECT_EQ(one->size(), two->size()) << name;
        EXPECT_EQ(two->scale(), 2);
    }
}
