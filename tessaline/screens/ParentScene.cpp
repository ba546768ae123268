// The storyboard "Parent" and the pane storyboards the root screen loads, built in code.
#include <algorithm>

#include "platform/uikit/UIControl.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIFont.hpp"
#include "platform/uikit/UIImage.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/screens/AboutController.hpp"
#include "tessaline/screens/MainController.hpp"
#include "tessaline/screens/MoreController.hpp"
#include "tessaline/screens/PCMController.hpp"
#include "tessaline/screens/PaneLayout.hpp"
#include "tessaline/screens/PaneScenes.hpp"
#include "tessaline/screens/ParentController.hpp"
#include "tessaline/screens/PresetsController.hpp"
#include "tessaline/screens/RootSegues.hpp"
#include "tessaline/screens/RootViews.hpp"

// Builds the root screen in code and registers it, with the pane storyboards, so that it can be
// created by name. ParentController::registerStoryboards files the definitions and installs a
// loader; a scene holds the functions that later make the controller and have buildRoot fill its
// view. buildRoot hands the same views to the RootView, which places them, and to the controller,
// which acts on them. The two also share a hidden guide view: the controller is given its height
// constraint, and layoutSubviews reads the resulting height to decide how far up the keyboard
// stands.
void RootView::layoutSubviews() {
    const CGRect b = bounds();
    // Only the height sets the scale, so a wider screen gets longer bars, not taller ones. At half
    // of kDesignHeight s is 0.5, and the 4-point gap below becomes 2.
    const CGFloat s = b.height() / kDesignHeight;
    // The bars keep room for their 13-point titles however low the screen.
    const CGFloat topBarH = std::max(kTopBarHeight * s, kSmallestBarHeight);
    // The guide's height is in unscaled design points and says how far the keyboard is pushed
    // down: 0 is fully up, kKeyboardArea is fully off the bottom. The clamp keeps the container
    // from rising above its full height or starting below the screen.
    const CGFloat top = std::clamp<CGFloat>(keyboardTopGuide->frame().height(), 0, kKeyboardArea);
    const bool keyboardShown = keyboardContainer && !keyboardContainer->isHidden();
    // Only the part of the area still showing is scaled. With the guide at half of kKeyboardArea,
    // half of the scaled area remains on screen. A hidden or absent container gives its whole
    // space to the pane.
    const CGFloat kbTop = keyboardShown ? b.height() - (kKeyboardArea - top) * s : b.height();
    if (topBar) topBar->setFrame({0, 0, b.width(), topBarH});
    if (topContainer) topContainer->setFrame({0, topBarH, b.width(), std::max<CGFloat>(0, kbTop - topBarH)});
    if (!keyboardContainer) return;
    keyboardContainer->setFrame({0, kbTop, b.width(), b.height() - kbTop});
    // The strip stops shrinking at kSmallestBarHeight, so on a low screen or with the keyboard
    // pushed down it can use up all the height left. The pads and keys then get zero height
    // instead of a negative one.
    const CGFloat stripH = std::max(kStripHeight * s, kSmallestBarHeight), h = std::max<CGFloat>(0, b.height() - kbTop - stripH);
    const CGFloat padW = kPadWidth * s, gap = 4 * s;
    if (keyboardStrip) keyboardStrip->setFrame({0, 0, b.width(), stripH});
    // The pads and the keyboard are held weakly here and are skipped once gone; their superview,
    // the keyboard container, keeps them alive.
    if (const auto p = pitchPad.lock()) p->setFrame({gap, stripH, padW, h});
    if (const auto m = modWheelPad.lock()) m->setFrame({2 * gap + padW, stripH, padW, h});
    // Counted from the left edge: gap, pitch pad, gap, wheel pad, gap. At scale 1 the keys start
    // at 12 points plus two pad widths and take the rest of the row.
    const CGFloat keysX = 3 * gap + 2 * padW;
    if (const auto k = keyboard.lock()) k->setFrame({keysX, stripH, std::max<CGFloat>(0, b.width() - keysX), h});
}

namespace {
const UIColor kBarColour(0.09, 0.09, 0.1, 1);

template <class B>
std::shared_ptr<B> button(const std::string& title) {
    auto b = makeValueButton<B>();
    b->setTitle(title);
    b->setTitleColor(UIColor(0.9, 0.9, 0.92, 1));
    b->titleLabel()->setFont(UIFont::systemFont(13));
    return b;
}

// If the image bundle lacks the picture, the fallback text is shown, so the button never ends up
// blank.
std::shared_ptr<UIButton> imageButton(const std::string& image, const std::string& fallback) {
    auto b = std::make_shared<UIButton>();
    if (auto i = UIImage::named(image, PaneStyle::imageBundle().get())) b->setImage(i);
    else b->setTitle(fallback);
    b->setTitleColor(UIColor(0.9, 0.9, 0.92, 1));
    return b;
}

// A pop-over pointing at one of the root's buttons.
template <class Field>
UIStoryboardSegueTemplate anchoredPopOver(const std::string& identifier, const std::string& destination, Field field) {
    UIStoryboardSegueTemplate t;
    t.identifier = identifier;
    t.destination = destination;
    t.kind = UIStoryboardSegue::Kind::popover;
    t.style = UIModalPresentationStyle::popover;
    // The button is looked up when the anchor is asked for, not when the template is made, since
    // no view exists yet at that point. The cast requires the source to be a ParentController, and
    // a button already gone yields a null anchor.
    t.anchor = [field](UIViewController& source) -> std::shared_ptr<UIView> {
        auto& root = static_cast<ParentController&>(source);
        return (root.*field).lock();
    };
    return t;
}

void buildRoot(ParentController& c, bool phone) {
    // This size is only a starting point, 736 × 414 or 1024 × 768; the autoresizing mask lets the
    // view follow its superview, and layoutSubviews works from the actual bounds.
    auto root = std::make_shared<RootView>(CGRect{0, 0, phone ? 736.0 : 1024.0, phone ? 414.0 : 768.0});
    root->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
    root->setBackgroundColor(UIColor(0.05, 0.05, 0.06, 1));
    c.setView(root);

    // Top bar: the buttons as wide as their titles, the display taking what is left.
    root->topBar = std::make_shared<BarView>();
    root->topBar->setBackgroundColor(kBarColour);
    auto& bar = *root->topBar;
    auto main = button<TopNavButton>("MAIN"), more = button<TopNavButton>("MORE"), about = button<TopNavButton>("ABOUT");
    auto left = imageButton("left-arrow", "<"), right = imageButton("right-arrow", ">");
    auto dice = imageButton("dice", "?");
    auto headsUp = std::make_shared<UIView>();
    headsUp->setBackgroundColor(UIColor(0.16, 0.17, 0.19, 1));
    headsUp->layer()->setBorderWidth(1);
    auto label = PaneStyle::label("", 16);
    // Labels ignore touches by default, so without this a tap on the display would not reach the
    // label.
    label->setUserInteractionEnabled(true);
    label->setFrame({6, 0, 100, 40});
    label->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
    // The size must be set before the label goes in, because autoresizing works from the change in
    // the superview's size. The label spans 6 to 106 of 112, leaving 6 points on each side; at a
    // width of 212 it becomes 200 wide with the same margins.
    headsUp->setFrame({0, 0, 112, 40});
    headsUp->addSubview(label);
    auto save = button<PresetUIButton>("SAVE");
    auto settings = button<SynthUIButton>("SETTINGS");
    auto learn = button<NavButton>("LEARN");
    auto panic = button<PresetUIButton>("PANIC");
    auto bluetooth = std::make_shared<BRBluetoothMIDIButton>();
    bluetooth->setTitle("BT");
    bluetooth->setTitleColor(UIColor(0.9, 0.9, 0.92, 1));
    const BarView::Item titled{}, square{36, 0.65}, display{0, 0.72, true};
    for (const auto& b : {main, more, about}) bar.add(b, titled);
    bar.add(left, square);
    bar.add(headsUp, display);
    bar.add(right, square);
    bar.add(dice, square);
    // These buttons are of different classes, so the list needs a common pointer type; the three
    // navigation buttons above share one and do not.
    for (const std::shared_ptr<UIView>& b : {std::shared_ptr<UIView>(save), std::shared_ptr<UIView>(settings), std::shared_ptr<UIView>(learn), std::shared_ptr<UIView>(panic)}) bar.add(b, titled);
    bar.add(bluetooth, titled);
    // The button sits in the top bar, not in a controller's own view: anchored in the root's
    // view, the picker opens centred there.
    bluetooth->anchorPicker(root);
    root->addSubview(root->topBar);

    auto container = std::make_shared<UIView>();
    // Clipping keeps an oversized pane from drawing over the top bar or the keyboard.
    container->setClipsToBounds(true);
    root->topContainer = container;
    root->addSubview(container);

    // Keyboard bar: its strip of buttons designed at 1024 × 44, then the pads and the keyboard.
    auto keyboardBar = makeFromArchive<KeyboardContainer>();
    keyboardBar->setBackgroundColor(kBarColour);
    root->keyboardContainer = keyboardBar;
    root->keyboardStrip = std::make_shared<BarView>();
    auto& strip = *root->keyboardStrip;
    auto octave = makeFromArchive<Stepper>();
    strip.add(octave, {109, 0.84});
    auto hold = button<SynthUIButton>("HOLD");
    auto velocity = button<SynthUIButton>("VELOCITY");
    auto keys = button<SynthUIButton>("KEYS");
    auto wheels = button<SynthUIButton>("WHEELS");
    auto hide = std::make_shared<UIButton>();
    hide->setTitle("KEYBOARD");
    hide->setTitleColor(UIColor(0.9, 0.9, 0.92, 1));
    for (const auto& b : {hold, velocity, keys, wheels}) strip.add(b, {0, 0.73});
    strip.addSpace();
    strip.add(hide, {0, 0.73});
    keyboardBar->addSubview(root->keyboardStrip);
    auto pitch = makeFromArchive<BRVerticalPad>();
    auto mod = makeFromArchive<BRVerticalPad>();
    auto keyboard = makeFromArchive<SynthKeyboard>();
    keyboardBar->addSubview(pitch);
    keyboardBar->addSubview(mod);
    keyboardBar->addSubview(keyboard);
    root->pitchPad = pitch;
    root->modWheelPad = mod;
    root->keyboard = keyboard;
    root->addSubview(keyboardBar);

    // This constraint is the handle for sliding the keyboard: its constant sets the guide's
    // height, which layoutSubviews turns into the container's position.
    auto topConstraint = std::make_shared<NSLayoutConstraint>(root->keyboardTopGuide, NSLayoutAttribute::height,
                                                              UIConstants::keyboardTop);
    // A hidden view still takes part in layout, so the guide keeps its height while drawing
    // nothing and taking no touches.
    root->keyboardTopGuide->setHidden(true);
    root->addSubview(root->keyboardTopGuide);
    NSLayoutConstraint::activate({topConstraint});

    // These assignments stand in for storyboard outlets. The segue anchors read saveButton,
    // settingsButton, configureKeyboardButton, wheelsButton and velocityButton, so a pop-over has
    // nothing to point at if its field is left unset.
    c.topContainerView = container;
    c.mainButton = main;
    c.moreButton = more;
    c.aboutButton = about;
    c.pitchPad = pitch;
    c.modWheelPad = mod;
    c.settingsButton = settings;
    c.configureKeyboardButton = keys;
    c.velocityButton = velocity;
    c.wheelsButton = wheels;
    c.midiPanicButton = panic;
    c.midiLearnButton = learn;
    c.holdToggle = hold;
    c.octaveStepper = octave;
    c.keyboardView = keyboard;
    c.displayLabel = label;
    c.headsUpView = headsUp;
    c.bluetoothButton = bluetooth;
    c.saveButton = save;
    c.keyboardContainerView = keyboardBar;
    c.keyboardTopConstraint = topConstraint;
    c.hideKeyboardButton = hide;
    c.leftButton = left;
    c.rightButton = right;
    c.diceButton = dice;
    // The storyboard's actions.
    const auto weak = std::weak_ptr(std::static_pointer_cast<ParentController>(c.shared_from_this()));
    // Wraps a controller method without arguments as a control handler. A tap that arrives after
    // the controller is gone does nothing.
    const auto action = [weak](void (ParentController::*a)()) {
        return [weak, a](UIControl&, UIEvent*) {
            if (const auto r = weak.lock()) ((*r).*a)();
        };
    };
    left->addTarget(action(&ParentController::leftPresetPressed), UIControlEvents::touchUpInside);
    right->addTarget(action(&ParentController::rightPresetPressed), UIControlEvents::touchUpInside);
    dice->addTarget(action(&ParentController::randomPressed), UIControlEvents::touchUpInside);
    hide->addTarget(action(&ParentController::showKeyboardTapped), UIControlEvents::touchUpInside);
    root->setNeedsLayout();
}
}  // namespace

// Describes the screen without creating it. The phone flag chooses the identifier and the starting
// size; the segues are the same for both.
UIStoryboardScene ParentController::scene(bool phone) {
    UIStoryboardScene s;
    s.identifier = phone ? "iPhoneParentController" : "ParentController";
    s.makeController = [](const NSCoder& coder) { return std::make_shared<ParentController>(coder); };
    // The cast relies on makeController above producing a ParentController, so the two must change
    // together.
    s.buildView = [phone](UIViewController& vc) { buildRoot(static_cast<ParentController&>(vc), phone); };
    s.segues.push_back(anchoredPopOver("SegueToSave", "PresetSavePopOver", &ParentController::saveButton));
    s.segues.push_back(
        anchoredPopOver("SegueToSettingsPopOver", "PopUpMIDIController", &ParentController::settingsButton));
    s.segues.push_back(anchoredPopOver("SegueToKeySettingsPopOver", "PopUpKeySettingsController",
                                       &ParentController::configureKeyboardButton));
    s.segues.push_back(anchoredPopOver("SegueToMod", "PopUpMODController", &ParentController::wheelsButton));
    s.segues.push_back(
        anchoredPopOver("SegueToVelocityPopOver", "PopUpVelocityController", &ParentController::velocityButton));
    // The intro is shown as a form sheet, so unlike the pop-overs it needs no anchor.
    UIStoryboardSegueTemplate intro;
    intro.identifier = "SegueToIntro";
    intro.destination = "IntroController";
    intro.style = UIModalPresentationStyle::formSheet;
    s.segues.push_back(intro);
    return s;
}

namespace {
// A pane storyboard as the root loads it: the pane's scene under its controller identifier.
void registerPaneBoard(const std::string& name, UIStoryboardScene pane, const std::string& identifier,
                       std::vector<UIStoryboardScene> others = {}) {
    // The first registration under a name wins and later ones are dropped, which makes repeated
    // calls harmless.
    if (UIStoryboard::isRegistered(name)) return;
    // The scene's own identifier is overwritten so that it matches the one given to the
    // definition. This has to happen before the scene is moved away.
    pane.identifier = identifier;
    UIStoryboardDefinition def{name, identifier, {std::move(pane)}};
    for (auto& o : others) def.scenes.push_back(std::move(o));
    UIStoryboard::registerStoryboard(std::move(def));
}

// Idioms other than phone and pad fall through to unspecified.
InterfaceIdiom interfaceIdiom() {
    switch (UIDevice::current().userInterfaceIdiom()) {
    case UIUserInterfaceIdiom::phone: return InterfaceIdiom::phone;
    case UIUserInterfaceIdiom::pad: return InterfaceIdiom::pad;
    default: return InterfaceIdiom::unspecified;
    }
}
}  // namespace

void ParentController::registerStoryboards() {
    registerPaneStoryboard();
    AboutController::registerStoryboard();
    PresetsController::registerStoryboard();
    // The tablet and phone boards use the same controller identifier, so the storyboard name alone
    // selects the layout. "Parent" below works the other way: one board holds both scenes, told
    // apart by identifier.
    registerPaneBoard("MainPanel", MainController::scene(false), "MainController");
    registerPaneBoard("MainPanelPhone", MainController::scene(true), "MainController");
    registerPaneBoard("MorePanel", MoreController::scene(false), "MoreController", {PCMController::scene()});
    registerPaneBoard("MorePanelPhone", MoreController::scene(true), "MoreController", {PCMController::scene()});
    if (!UIStoryboard::isRegistered("Parent")) {
        UIStoryboardDefinition def{"Parent", "ParentController", {}};
        def.scenes.push_back(scene(false));
        def.scenes.push_back(scene(true));
        // Segues name their destinations by identifier, so the pop-over scenes are put in the same
        // storyboard as the root scenes that open them.
        for (auto& s : rootPopOverScenes()) def.scenes.push_back(std::move(s));
        UIStoryboard::registerStoryboard(std::move(def));
    }
    // This stands outside the check above, so it runs on every call. The idiom is read now, while
    // the storyboard is looked up only when the loader is called. A controller that is not an
    // AudioUnitRootScreen comes back as null.
    AudioUnitViewController::registerRootScreenLoader(
        {interfaceIdiom, [](const std::string& storyboard, const std::string& identifier) {
             return std::dynamic_pointer_cast<AudioUnitRootScreen>(
                 UIStoryboard::named(storyboard)->instantiateViewController(identifier));
         }});
}
