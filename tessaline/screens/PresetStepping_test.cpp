/*
 * Checks the wrapping arithmetic, stepping and random draws against a bank of three presets. The
 * stepper gets a fixed index function in place of a random one, so the expected draws can be
 * written down by name. What counts as shown is whatever the fixture's pointer holds, and loading
 * is observed through the conductor's current preset.
 */
#include "tessaline/screens/PresetStepping.hpp"

#include <gtest/gtest.h>

#include "tessaline/presets/PresetsManager.hpp"
#include "tessaline/testing/InstrumentRig.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

namespace {
TEST(PositiveModulo, StaysWithinZeroToB) {
    struct Case {
        long a, b, expected;
    };
    // Covers each branch: a zero or positive a, -1 and -5 where one addition is enough, and -7 and
    // -11 which lie below -b. For -11 and 5 the remainder is -1, and adding 5 gives 4.
    for (const auto& c : {Case{-1, 5, 4}, {-5, 5, 0}, {-7, 5, 3}, {7, 5, 2}, {3, 3, 0}, {-1, 3, 2}, {-11, 5, 4},
                          {0, 1, 0}})
        EXPECT_EQ(positiveModulo(c.a, c.b), c.expected) << c.a << " mod " << c.b;
}

class PresetSteppingTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        makeConductor();
        manager = std::make_shared<PresetsManager>();
        manager->banksLoaded = {fixtureBank("Trio", 0, kAlphaID, 3)};
        shown = std::make_shared<PresetBank>(manager->banksLoaded[0]);
        // Picking index 0 each time takes the first acceptable preset, so draws follow bank order.
        stepper = std::make_unique<PresetStepper>(manager, conductor, [](std::size_t) { return std::size_t(0); });
        // Reads the member at each call, so a test changes the shown collection just by assigning
        // it.
        stepper->visibleCollection = [this] { return shown; };
    }
    void load(const InstrumentPreset& p) {
        conductor->applyPresetValues(p);
        conductor->setCurrentPreset(p);
    }
    std::string current() const {
        const auto p = conductor->currentPreset();
        return p ? p->name : "none";
    }
    const InstrumentPreset& trio(int i) const { return manager->banksLoaded[0].presets[std::size_t(i)]; }

    ContainerFixture container;
    std::shared_ptr<PresetsManager> manager;
    std::shared_ptr<const PresetCollection> shown;
    std::unique_ptr<PresetStepper> stepper;
};

// Each case loads its starting preset first, so the cases do not depend on one another. The stray
// preset has a uid outside the bank, which sends next to the first preset and previous to the
// last.
TEST_F(PresetSteppingTest, ArrowsWrapAndStartFromTheEndsOutsideTheCollection) {
    struct Case {
        int current;  // -1: a preset of no bank
        bool next;
        const char* loaded;
    };
    const Case cases[] = {
        {2, true, "Trio 0"}, {2, false, "Trio 1"}, {0, false, "Trio 2"}, {0, true, "Trio 1"},
        {-1, true, "Trio 0"}, {-1, false, "Trio 2"},
    };
    for (const auto& c : cases) {
        load(c.current >= 0 ? trio(c.current) : fixturePreset("Stray", "stray"));
        c.next ? stepper->selectNextPreset() : stepper->selectPreviousPreset();
        EXPECT_EQ(current(), c.loaded) << c.current << (c.next ? " next" : " previous");
    }
}

TEST_F(PresetSteppingTest, NothingShownOrEmptyChangesNothingAndFavouritesLoadTheirOwnCopy) {
    load(trio(1));
    for (auto collection : {std::shared_ptr<const PresetCollection>(),
                            std::shared_ptr<const PresetCollection>(std::make_shared<PresetBank>(
                                fixtureBank("Empty", 1, kBetaID, 0)))}) {
        shown = collection;
        stepper->selectNextPreset();
        stepper->selectPreviousPreset();
        stepper->selectPreset(0);
        EXPECT_EQ(current(), "Trio 1");
    }
    auto favourites = fixtureBank("Favorites", std::nullopt, kGammaID, 0);
    // The volume of 0.9 marks this copy, so the check below shows that the shown collection's
    // entry was loaded.
    favourites.presets.push_back(fixturePreset("Trio 2", "Trio-2", 0.9f));
    shown = std::make_shared<PresetBank>(favourites);
    stepper->selectNextPreset();
    EXPECT_EQ(current(), "Trio 2");
    EXPECT_NEAR(get(BaseParameter::mainVolume), 0.9, 1e-6);
}

TEST_F(PresetSteppingTest, RandomDrawsCycleThroughAllPresetsWithoutRepeats) {
    load(trio(0));
    std::vector<std::string> drawn;
    // The history is empty at first, so the current "Trio 0" may be drawn. After three draws the
    // history is as long as the bank and is cleared, and "Trio 0" comes again.
    for (int i = 0; i < 4; ++i) drawn.push_back(stepper->randomPreset().value().name);
    EXPECT_EQ(drawn, (std::vector<std::string>{"Trio 0", "Trio 1", "Trio 2", "Trio 0"}));
    EXPECT_EQ(stepper->randomPresetHistory.size(), 1u) << "the fourth draw starts a new cycle";
    EXPECT_EQ(current(), "Trio 0") << "drawing loads nothing";
}

TEST_F(PresetSteppingTest, ADrawWithNoAcceptablePresetStillEnds) {
    // Every preset is in the history or current: the history restarts and another is drawn.
    for (std::size_t pick : {0u, 1u}) {
        stepper = std::make_unique<PresetStepper>(manager, conductor, [pick](std::size_t) { return pick; });
        stepper->visibleCollection = [this] { return shown; };
        load(trio(2));
        // Two of three presets are in the history and the third is current, so none is acceptable.
        // The history is emptied and the draw is made between the first two, which is why picks 0
        // and 1 give different names.
        stepper->randomPresetHistory = {trio(0), trio(1)};
        const auto p = stepper->randomPreset();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->name, pick == 0 ? "Trio 0" : "Trio 1");
        EXPECT_EQ(stepper->randomPresetHistory.size(), 1u);
    }

    manager->banksLoaded = {fixtureBank("Solo", 0, kAlphaID, 1)};
    load(manager->banksLoaded[0].presets[0]);
    // With a single preset the history is full after each draw and is cleared before the next, so
    // the same preset stays acceptable although it is current.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stepper->randomPreset().value().name, "Solo 0");

    manager->banksLoaded.clear();
    stepper->randomPresetHistory.clear();
    EXPECT_FALSE(stepper->randomPreset());
    EXPECT_TRUE(stepper->randomPresetHistory.empty());
}
}  // namespace
