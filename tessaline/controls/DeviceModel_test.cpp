/*
 * Checks how device identifiers become display names, then what a few small views show. The
 * version label takes its text from a bundle, so its test writes an Info.json into a temporary
 * folder and opens that folder as the bundle. The views are built in code without a window and
 * read back through their text, transform and colours.
 */
#include "tessaline/controls/DeviceModel.hpp"

#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/NSBundle.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "tessaline/controls/SmallViews.hpp"

TEST(DeviceModel, NamesKnownIdentifiersAndPassesOthersThrough) {
    struct Case {
        const char* identifier;
        const char* name;
    } cases[] = {
        {"iPad3,4", "iPad 4"},          {"iPad3,3", "iPad 3"},   {"iPhone8,4", "iPhone SE"},
        {"AudioAccessory1,1", "HomePod"}, {"iPad8,8", "iPad Pro (12.9-inch) (3rd generation)"},
        {"iPhone12,1", "iPhone12,1"},   {"x86_64", "x86_64"},    {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(modelNameForIdentifier(c.identifier), c.name) << c.identifier;

    // The identifier ends at the first NUL of the field, not after the bytes behind it.
    const char field[16] = {'i', 'P', 'a', 'd', '3', ',', '4', 0, '9', '9', 0};
    EXPECT_EQ(machineIdentifier(field, sizeof field), "iPad3,4");
    // The first three bytes of the literal hold no NUL, so here the size alone ends the
    // identifier.
    EXPECT_EQ(machineIdentifier("x86_64", 3), "x86") << "never past the field's size";

    // The expected name comes from uname on the machine running the test, so no model is fixed
    // here.
    utsname info{};
    ASSERT_EQ(uname(&info), 0);
    EXPECT_EQ(modelName(UIDevice::current()), modelNameForIdentifier(info.machine));
}

namespace {
struct InfoBundle {
    std::filesystem::path folder;
    std::shared_ptr<NSBundle> bundle;
    InfoBundle(const std::string& tag, const std::string& info) {
        // The tag keeps the bundles of one process apart and the process id keeps parallel runs
        // apart. Two live objects with one tag would share a folder, and the first destroyed would
        // remove it for both.
        folder = std::filesystem::temp_directory_path() / ("tessaline-info-" + tag + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the bundle is opened.
        std::ofstream(folder / "Info.json") << info;
        bundle = NSBundle::bundleWithPath(folder.string());
    }
    ~InfoBundle() { std::filesystem::remove_all(folder); }
};
}  // namespace

TEST(VersionLabel, ShowsVersionAndBuildByItsFlags) {
    InfoBundle full("full", R"({"CFBundleShortVersionString": "1.2", "CFBundleVersion": "45"})");
    auto label = VersionLabel::create({0, 0, 200, 30}, full.bundle.get());
    struct Case {
        bool versionText, build;
        const char* text;
    } cases[] = {{false, false, "1.2"}, {true, false, "Version: 1.2"}, {false, true, "1.2-45"},
                 {true, true, "Version: 1.2-45"}};
    // One label goes through the four flag pairs in turn, so its text has to follow the setters
    // and not just the state at creation.
    for (const auto& c : cases) {
        label->setShowVersionText(c.versionText);
        label->setShowBuild(c.build);
        EXPECT_EQ(label->textLabel()->text(), c.text);
    }
    EXPECT_EQ(label->textLabel()->superview(), label);
    EXPECT_EQ(label->textLabel()->font().fontName(), "Courier");
    label->setFontName("NoSuchFont");
    EXPECT_EQ(label->textLabel()->font().fontName(), "Courier") << "an unknown font keeps the label's font";

    InfoBundle noBuild("nobuild", R"({"CFBundleShortVersionString": "1.2", "CFBundleVersion": 45})");
    auto missing = VersionLabel::create({0, 0, 200, 30}, noBuild.bundle.get());
    missing->setShowBuild(true);
    EXPECT_EQ(missing->textLabel()->text(), "1.2-n/a") << "a build that is not a string counts as missing";
}

TEST(SmallViews, RotatableLabelAndSoundCell) {
    RotatableLabel label(CGRect{0, 0, 40, 20});
    label.setRotation(90);
    EXPECT_EQ(label.rotation(), 0);
    const CGAffineTransform t = label.transform();
    // The cosine of a quarter turn comes out near 6e-17 in floating point, hence the tolerance.
    EXPECT_NEAR(t.a, 0, 1e-12);
    EXPECT_NEAR(t.b, 1, 1e-12) << "x turns onto y, downwards: clockwise on screen";

    auto cell = std::make_shared<CollectionViewCell>(CGRect{0, 0, 100, 40}, "collectionViewCell");
    auto sound = std::make_shared<UILabel>(CGRect{0, 0, 100, 40});
    cell->soundLabel = sound;
    cell->awakeFromNib();
    EXPECT_EQ(*cell->selectedBackgroundView()->backgroundColor(), UIColor(55 / 255.0, 60 / 255.0, 67 / 255.0, 1));
    cell->setSelected(true);
    EXPECT_EQ(sound->textColor(), UIColor::white());
    cell->setSelected(false);
    EXPECT_EQ(sound->textColor(), UIColor(187 / 255.0, 187 / 255.0, 187 / 255.0, 1));
}
