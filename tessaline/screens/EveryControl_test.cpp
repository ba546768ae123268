// The instrument's screens pressed the way a new user presses them: every enabled control of
// every pane and pop-up, in both layouts, then a long run of random input.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <random>

#include "brindle/internals/BRSettings.hpp"
#include "platform/coregraphics/CGImage.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/AudioPlotView.hpp"
#include "platform/uikit/DesktopProgram.hpp"
#include "platform/uikit/UICollectionView.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "platform/uikit/UITableViewCell.hpp"
#include "tessaline/controls/BRVerticalPad.hpp"
#include "tessaline/controls/Knob.hpp"
#include "tessaline/controls/SmallViews.hpp"
#include "tessaline/controls/Stepper.hpp"
#include "tessaline/controls/Switches.hpp"
#include "tessaline/controls/SynthKeyboard.hpp"
#include "tessaline/controls/ToggleButton.hpp"
#include "tessaline/presets/PresetsManager.hpp"
#include "tessaline/presets/SettingsStore.hpp"
#include "tessaline/screens/MoreController.hpp"
#include "tessaline/screens/PCMController.hpp"
#include "tessaline/screens/PaneLayout.hpp"
#include "tessaline/screens/ParentController.hpp"
#include "tessaline/testing/InstrumentRig.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

namespace {
// The desktop programs the presses asked for, in order.
std::vector<std::vector<std::string>>& started() {
    // Built on first use. The recorder set in SetUp appends here and Walker::seen copies the list
    // into its snapshot, so both work on this one list.
    static std::vector<std::vector<std::string>> programs;
    return programs;
}

// SetUp prepares the banks, the conductor and the presets list; makeRoot puts up one screen at a
// time, and closeRoot takes it down and checks that nothing keeps it alive. seenControllers
// gathers the pop-ups met on the way for that same check.
class EveryControl : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        // No desktop program for the presses to start: what would start is recorded.
        if (const char* path = std::getenv("PATH")) savedPath = path;
        setenv("PATH", "/nonexistent", 1);
        started().clear();
        DesktopProgram::setRecorder([](const std::vector<std::string>& argv) { started().push_back(argv); });
        container = std::make_unique<ContainerFixture>();
        writeFactoryBanks(*assets);
        PaneStyle::imageBundle() = NSBundle::bundleWithPath(std::string(BRINDLE_BINARY_DIR) + "/share");
        ParentController::registerStoryboards();
        // The buffer length lives outside the fixture, so a press that changed it would carry over
        // into the next test; TearDown puts back the value kept here.
        savedLength = BRSettings::bufferLength();
        makeConductor();
        manager = std::make_shared<PresetsManager>();
        AppSetting seen;
        seen.firstRun = false;
        ASSERT_TRUE(SettingsStore::save(seen));
    }
    void TearDown() override {
        // The screen goes first, while the conductor and presets it was given are still there. The
        // recorder is removed only near the end, after the screen that could still ask for a
        // program.
        closeRoot();
        BRSettings::setBufferLength(savedLength);
        manager.reset();
        InstrumentTest::TearDown();
        container.reset();
        DesktopProgram::setRecorder({});
        setenv("PATH", savedPath.c_str(), 1);
    }
    // Closes the former root first, so a test can loop over both layouts and each gets its own
    // leak check. The idiom is set before the storyboard makes the controller, and presets and
    // conductor are handed over before show.
    void makeRoot(bool pad) {
        closeRoot();
        driver = std::make_unique<UITestDriver>(pad ? CGSize{1024, 768} : CGSize{736, 414});
        UIDevice::current().setUserInterfaceIdiom(pad ? UIUserInterfaceIdiom::pad : UIUserInterfaceIdiom::phone);
        root = std::static_pointer_cast<ParentController>(
            UIStoryboard::named("Parent")->instantiateViewController(pad ? "ParentController" : "iPhoneParentController"));
        root->presetsList = manager;
        root->conductor = conductor;
        root->passConductorToPanes();
        driver->show(root);
        driver->pump();
        // Shown for touches, as the standalone shows it.
        root->keyboardContainerView.lock()->setHidden(false);
        root->keyboardContainerView.lock()->setUserInteractionEnabled(true);
        driver->advance(1);
    }
    // Nothing of the screen may outlive it: a controller or view kept past this is a leak.
    void closeRoot() {
        if (!root) return;
        std::weak_ptr<ParentController> gone = root;
        root.reset();
        driver.reset();
        // One second of the main run loop lets blocks already queued run and drop the references
        // they captured; checked straight after the resets, such a block would look like a leak.
        RunLoop::main().runFor(1);
        EXPECT_TRUE(gone.expired()) << "the root screen outlives its window";
        for (const auto& [name, w] : seenControllers) EXPECT_TRUE(w.expired()) << name << " outlives its window";
        seenControllers.clear();
    }
    std::string label() { return root->displayLabel.lock()->text(); }

    std::unique_ptr<ContainerFixture> container;
    std::shared_ptr<PresetsManager> manager;
    std::unique_ptr<UITestDriver> driver;
    std::shared_ptr<ParentController> root;
    std::vector<std::pair<std::string, std::weak_ptr<UIViewController>>> seenControllers;
    BRSettings::BufferLength savedLength = BRSettings::BufferLength::samples128;
    std::string savedPath;
};

// Walks from the view up to the top, since one hidden, nearly transparent or touch-disabled
// ancestor is enough to keep touches away. UIKit's own hit testing uses the same alpha limit of
// 0.01.
bool shown(const UIView& v) {
    for (const UIView* p = &v; p; p = p->superview().get())
        if (p->isHidden() || p->alpha() <= 0.01 || !p->isUserInteractionEnabled()) return false;
    return true;
}

// Views a user can press: controls, the views that take touches themselves, list cells and
// anything with a recognizer.
bool pressable(UIView& v) {
    // A control is judged by its enabled state alone: a disabled one is left out even if it also
    // carries a recognizer, because this return comes before the other tests.
    if (auto c = dynamic_cast<UIControl*>(&v)) return c->isEnabled();
    return dynamic_cast<Knob*>(&v) || dynamic_cast<BRVerticalPad*>(&v) || dynamic_cast<SynthKeyboard*>(&v) ||
           dynamic_cast<Stepper*>(&v) || dynamic_cast<SteppedView*>(&v) || dynamic_cast<ToggleButton*>(&v) ||
           dynamic_cast<UICollectionViewCell*>(&v) || dynamic_cast<UITableViewCell*>(&v) ||
           !v.gestureRecognizers().empty();
}
// Decides only how Walker::press moves a target, with a drag here and a tap otherwise; whether a
// view is a target at all is settled in targets.
bool dragged(UIView& v) {
    return dynamic_cast<Knob*>(&v) || dynamic_cast<BRVerticalPad*>(&v) || dynamic_cast<VerticalSlider*>(&v);
}

std::string pressName(const UIView& v) {
    // With GCC and Clang the class name follows its length, as in 21BRBluetoothMIDIButton. The
    // centre is cut to whole points, so 512.7 reads 512. The inert strings further down are
    // matched against this text, so a change of format must be made there too.
    std::string name = typeid(v).name();
    if (auto b = dynamic_cast<const UIButton*>(&v)) name += " \"" + b->title(UIControlState::normal).value_or("") + "\"";
    const CGRect f = v.convertTo(v.bounds(), nullptr);
    return name + " at " + std::to_string(int(f.midX())) + "," + std::to_string(int(f.midY()));
}

// The pressable views in the window whose centre a touch reaches, in tree order.
std::vector<std::shared_ptr<UIView>> targets(UIWindow& window) {
    std::vector<std::shared_ptr<UIView>> found;
    // A view counts when a touch at its centre hits it or something inside it: the climb from the
    // view hit goes up the superviews until it meets v. A label inside a cell therefore still
    // counts for the cell, while a view covered at its centre by an unrelated one is left out, as
    // is anything under 2 points wide or high.
    window.forEachDescendant([&](UIView& v) {
        if (&v == &window || !shown(v) || !pressable(v)) return;
        const CGRect b = v.bounds();
        if (b.width() < 2 || b.height() < 2) return;
        const CGPoint at = v.convertTo(CGPoint{b.midX(), b.midY()}, nullptr);
        UIEvent probe(UIEventType::touches, 0);
        auto hit = window.hitTest(at, &probe);
        for (auto h = hit; h; h = h->superview())
            if (h.get() == &v) {
                found.push_back(std::static_pointer_cast<UIView>(v.shared_from_this()));
                return;
            }
    });
    return found;
}

// What a press can change: the pixels, the controllers shown, the instrument's values, the label,
// the desktop programs asked for, how the output plots draw (over silence a filled and an
// outlined waveform look alike).
struct Seen {
    std::vector<unsigned char> pixels;
    std::vector<const UIViewController*> presented;
    std::vector<float> values;
    std::string label;
    std::vector<std::vector<std::string>> started;
    std::vector<bool> plotsFilled;
    bool operator==(const Seen&) const = default;
};

// Checks the loaded sound, the parameter and the button title together for each layer, as each
// could change without the others. For layer 2 the title has to read "2: High Sine".
TEST_F(EveryControl, ALayerSoundButtonOpensThePickerAndAChosenSoundLoadsAndTitlesIt) {
    for (const bool pad : {true, false}) {
        SCOPED_TRACE(pad ? "pad" : "phone");
        makeRoot(pad);
        root->switchToChildView(ChildView::moreView);
        driver->pump();
        const auto more = root->moreController();
        for (const int layer : {1, 2}) {
            SCOPED_TRACE(layer);
            const auto button = (layer == 1 ? more->layer1SoundButton : more->layer2SoundButton).lock();
            driver->tap(button);
            driver->pump();
            const auto picker = std::dynamic_pointer_cast<PCMController>(driver->presented());
            ASSERT_TRUE(picker) << "no sound picker";
            seenControllers.emplace_back("the sound picker", picker);
            EXPECT_EQ(picker->layer, layer);
            ASSERT_EQ(picker->sfzNames, (std::vector<std::string>{"Low Sine", "High Sine", "Broken"}));
            // The second name, pressed in the picker's list.
            const auto list = picker->collectionView.lock();
            // Searched through targets and not the list's subviews, so the cell found is one a
            // touch really reaches. With no match it stays null and the assertion ends the test
            // before the tap.
            std::shared_ptr<UIView> cell;
            for (const auto& v : targets(*driver->window()))
                if (auto c = std::dynamic_pointer_cast<CollectionViewCell>(v))
                    if (c->soundLabel.lock()->text() == "High Sine") cell = c;
            ASSERT_TRUE(cell) << "no cell shows \"High Sine\"";
            driver->tap(cell);
            driver->pump();
            const auto& loaded = layer == 1 ? conductor->instrument->core->layer1SFZ : conductor->instrument->core->layer2SFZ;
            ASSERT_TRUE(loaded);
            EXPECT_EQ(loaded->name, "High Sine");
            EXPECT_EQ(get(layer == 1 ? BaseParameter::layer1Sound : BaseParameter::layer2Sound), 20);
            // Relies on the button being the first subview of the picker's container; a view
            // inserted before it would get the tap instead.
            driver->tap(picker->containerView.lock()->subviews().front());  // "Done"
            driver->pump();
            EXPECT_FALSE(driver->presented());
            EXPECT_EQ(button->title(UIControlState::normal).value_or(""), std::to_string(layer) + ": High Sine");
        }
        // A preset change after all this: the next factory preset comes and its name shows.
        driver->tap(root->rightButton.lock());
        driver->advance(1);
        ASSERT_TRUE(conductor->currentPreset());
        EXPECT_EQ(label(), conductor->currentPreset()->name);
    }
}

TEST_F(EveryControl, TheDisplayShowsTheCurrentPresetFromTheStart) {
    // The standalone restores its stored preset before the screen listens; a plug-in's conductor
    // comes with its preset already current.
    const auto preset = manager->preset(0);
    ASSERT_TRUE(preset);
    conductor->applyPresetAndMakeCurrent(*preset);
    for (const bool pad : {true, false}) {
        makeRoot(pad);
        EXPECT_EQ(label(), preset->name) << (pad ? "pad" : "phone");
    }
    // Handed over after the screen showed, the conductor's preset shows as well.
    const auto all = manager->allPresets();
    // A fatal check, because all[1] is read next and needs at least two presets.
    ASSERT_GT(all.size(), 1u);
    const auto other = std::optional(all[1]);
    ASSERT_TRUE(other);
    closeRoot();
    // Built by hand because makeRoot hands over the conductor before showing. Here the root is
    // shown without one and then gets a conductor whose preset is already current, so the label
    // has to catch up from the hand-over, with no preset change following it.
    driver = std::make_unique<UITestDriver>(CGSize{1024, 768});
    UIDevice::current().setUserInterfaceIdiom(UIUserInterfaceIdiom::pad);
    root = std::static_pointer_cast<ParentController>(UIStoryboard::named("Parent")->instantiateViewController("ParentController"));
    root->presetsList = manager;
    driver->show(root);
    driver->pump();
    conductor->applyPresetAndMakeCurrent(*other);
    root->conductor = conductor;
    root->passConductorToPanes();
    driver->pump();
    EXPECT_EQ(label(), other->name);
}

// Presses (or drags) each target of the screen in front in turn, back in the same place each
// time; what presents something has its own targets pressed once, one level down.
class Walker {
public:
    using Controllers = std::vector<std::pair<std::string, std::weak_ptr<UIViewController>>>;
    Walker(Controllers& seenControllers, UITestDriver& driver, ParentController& root, std::vector<std::string> inert)
        : seenControllers_(seenControllers), driver_(driver), root_(root), inert_(std::move(inert)) {}

    // Has to be set before walk: reach calls it every time, and calling an empty std::function
    // throws.
    std::function<void()> restore;
    std::vector<std::string> failures;
    int pressed = 0;

    // Goes by index, not by pointer: each turn returns to the start with reach and lists the
    // targets anew, as the last press may have rebuilt the views. An empty path is the pane
    // itself; a path of {4} is the pop-up opened by the pane's fifth target.
    void walk(const std::vector<int>& path = {}, const std::string& within = "") {
        reach(path);
        const std::size_t count = targets(*driver_.window()).size();
        for (std::size_t i = 0; i < count; ++i) {
            reach(path);
            auto now = targets(*driver_.window());
            if (i >= now.size()) break;
            const auto view = now[i];
            const std::string what = pressName(*view);
            const Seen before = seen();
            press(*view);
            ++pressed;
            Seen after = seen();
            // A draw (the dice) may land on what is already chosen once; never twice in a row.
            if (before == after) {
                press(*view);
                after = seen();
            }
            // Something new in front counts as an effect. It is walked in turn only when path is
            // empty, so a pop-up opened from a pop-up is noted for the leak check but not pressed
            // through. A press that closes a pop-up leaves nothing presented, yet the snapshots
            // differ, so it is no failure.
            const auto presented = driver_.presented();
            if (presented && before.presented != after.presented) {
                seenControllers_.emplace_back(what, presented);
                if (path.empty()) {
                    auto deeper = path;
                    deeper.push_back(int(i));
                    walk(deeper, " in what " + what + " shows");
                }
            } else if (before == after && !isInert(what + within)) {
                failures.push_back(what + within + " does nothing visible");
            }
        }
    }

private:
    bool isInert(const std::string& what) const {
        // Matches by substring over the control's name and the place it was found in, so an entry
        // can name a class, a title or an exact position within one pop-up.
        for (const auto& s : inert_)
            if (what.find(s) != std::string::npos) return true;
        return false;
    }
    // Back at the screen the path starts from, every pop-up closed, then the path's presses.
    void reach(const std::vector<int>& path) {
        while (auto p = driver_.presented()) {
            p->dismiss(false);
            driver_.pump();
        }
        // A text field left focused by the last press would otherwise still be the first responder
        // during the next one.
        if (auto r = UIResponder::currentFirstResponder()) r->resignFirstResponder();
        restore();
        driver_.advance(0.5);
        for (const int step : path) {
            auto now = targets(*driver_.window());
            if (step >= int(now.size())) return;
            press(*now[step]);
        }
    }
    void press(UIView& view) {
        // Holds the view for the whole press, since the action it sets off may take it out of the
        // tree and drop the last other reference.
        const auto v = std::static_pointer_cast<UIView>(view.shared_from_this());
        const CGPoint c = driver_.centre(v);
        if (dragged(view)) {
            // The drag goes upward, as y grows downward: from 100,200 it ends at 105,170.
            driver_.drag(c, {c.x + 5, c.y - 30}, 6);
        } else {
            driver_.tap(c);
        }
        driver_.advance(0.6);  // past a double tap's wait and the label's messages
    }
    Seen seen() {
        Seen s;
        const auto image = driver_.screenshot();
        cairo_surface_t* surface = image->surface();
        // Cairo wants a flush before the pixels are read directly. Stride times height then covers
        // whole rows, padding included.
        cairo_surface_flush(surface);
        const auto* data = cairo_image_surface_get_data(surface);
        s.pixels.assign(data, data + std::size_t(cairo_image_surface_get_stride(surface)) *
                                         std::size_t(cairo_image_surface_get_height(surface)));
        if (auto c = driver_.presented()) s.presented.push_back(c.get());
        if (root_.conductor)
            for (const auto* p : root_.conductor->allParameters()) s.values.push_back(p->param->value());
        s.label = root_.displayLabel.lock()->text();
        s.started = started();
        driver_.window()->forEachDescendant([&](UIView& v) {
            if (auto plot = dynamic_cast<AudioPlotView*>(&v)) s.plotsFilled.push_back(plot->shouldFill());
        });
        return s;
    }

    Controllers& seenControllers_;
    UITestDriver& driver_;
    ParentController& root_;
    std::vector<std::string> inert_;
};

TEST_F(EveryControl, EveryEnabledControlOfEveryPaneAndPopUpDoesSomethingAndNothingBreaks) {
    for (const bool pad : {true, false}) {
        SCOPED_TRACE(pad ? "pad" : "phone");
        makeRoot(pad);
        for (const auto pane : {ChildView::mainView, ChildView::moreView, ChildView::presetsView, ChildView::aboutView}) {
            SCOPED_TRACE(int(pane));
            // What shows no change when pressed here, as it should: the tab of the pane already
            // shown and the segment already chosen.
            // The Bluetooth list's row with no device in reach does nothing either.
            std::vector<std::string> inert{"UISegmentedControl", "UITableViewCell at 512,294 in what 21BRBluetoothMIDIButton",
                                           "UITableViewCell at 368,160 in what 21BRBluetoothMIDIButton"};
            if (pane == ChildView::mainView) inert.push_back("TopNavButton \"MAIN\"");
            // The cell positions listed above sit at the middle across each layout, 1024 / 2 = 512
            // and 736 / 2 = 368. A new window size or row layout moves them, and the row would
            // then be reported as a failure.
            Walker walker(seenControllers, *driver, *root, inert);
            walker.restore = [&] {
                root->switchToChildView(pane);
                driver->pump();
            };
            walker.walk();
            // A walk that found next to nothing would report no failures either; this makes such a
            // walk fail.
            EXPECT_GT(walker.pressed, 3);
            for (const auto& f : walker.failures) ADD_FAILURE() << f;
        }
        // And a preset change after every press.
        const auto before = label();
        driver->tap(root->rightButton.lock());
        driver->advance(1);
        ASSERT_TRUE(conductor->currentPreset());
        EXPECT_EQ(label(), conductor->currentPreset()->name);
    }
}

// No step checks a value: the test holds if nothing crashes and if closeRoot, run by the next
// makeRoot or by TearDown, finds the root and the noted pop-ups gone.
TEST_F(EveryControl, ThousandsOfRandomTouchesAndKeysFromAFixedSeed) {
    for (const bool pad : {true, false}) {
        SCOPED_TRACE(pad ? "pad" : "phone");
        makeRoot(pad);
        auto& window = *driver->window();
        const CGSize size = window.bounds().size;
        // Seeded anew for each layout, so the phone's sequence does not depend on how many numbers
        // the pad's run used up.
        std::mt19937 random(48);
        auto point = [&] {
            return CGPoint{std::uniform_real_distribution<>(0, size.width)(random),
                           std::uniform_real_distribution<>(0, size.height)(random)};
        };
        const UIKey keys[] = {UIKey::backspace, UIKey::left, UIKey::right, UIKey::home,   UIKey::end, UIKey::a,
                              UIKey::c,         UIKey::x,    UIKey::v,     UIKey::enter, UIKey::escape, UIKey::up,
                              UIKey::down};
        for (int step = 0; step < 1500; ++step) {
            // Of eight equally likely cases three tap, and one each drags, uses two fingers, turns
            // the wheel, types a letter or presses a key. Over 1500 steps that is about 560 taps
            // and 190 of each other kind.
            switch (random() % 8) {
            case 0: case 1: case 2: driver->tap(point()); break;
            case 3: driver->drag(point(), point(), 3); break;
            case 4: {  // two fingers at once
                const CGPoint a = point(), b = point();
                window.touchDown(1, a);
                window.touchDown(2, b);
                window.touchMove(1, point());
                window.touchUp(2, b);
                window.touchUp(1, a);
                break;
            }
            case 5: driver->wheel(point(), 0, random() % 2 ? 1 : -1); break;
            case 6: driver->type(std::string(1, char('a' + random() % 26))); break;
            default: window.pressKey(keys[random() % std::size(keys)], {random() % 2 == 0, random() % 4 == 0}); break;
            }
            driver->advance(0.02);
            // The same pop-up may be added at many steps; the entries are weak references, so they
            // keep nothing alive.
            if (auto p = driver->presented()) seenControllers.emplace_back("a pop-up", p);
        }
        window.cancelAllTouches();
        driver->advance(1);
    }
}
}  // namespace
