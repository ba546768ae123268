/*
 * Runs a settings pop-over for MIDI input and audio: channel, input list, learn reset, sleep,
 * background audio, factory presets and buffer size. The view builder in scene() creates the
 * controls and stores weak references, viewDidLoad connects their callbacks, and viewWillAppear
 * brings the toggles and the buffer display up to date. Channel, input, learn, preset and
 * background audio actions go to a weakly held delegate. The sleep switch acts directly on the
 * application's idle timer, while a buffer choice goes to the settings and the audio session
 * before the delegate hears of it.
 */
#include "tessaline/screens/PopUpMIDIController.hpp"

#include <cmath>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "brindle/internals/BRTry.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "platform/uikit/UIAlertController.hpp"
#include "platform/uikit/UIApplication.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/presets/SettingRanges.hpp"
#include "tessaline/screens/Deliverable.hpp"
#include "tessaline/screens/PopUpStyle.hpp"

namespace {
constexpr CGColor kCellText{187 / 255.0, 187 / 255.0, 187 / 255.0, 1};
constexpr CGColor kSeparator{94 / 255.0, 94 / 255.0, 99 / 255.0, 1};

// Puts a button back to its unpressed state once its action has been handled; a button that no
// longer exists is ignored.
void release(const std::weak_ptr<SynthUIButton>& weak) {
    if (auto b = weak.lock()) {
        b->setValue(0);
        b->setSelected(false);
    }
}
}  // namespace

MIDICell::MIDICell() : UITableViewCell(UITableViewCellStyle::defaultStyle, reuseIdentifier) {
    auto label = std::make_shared<UILabel>(CGRect{16, 0, 240, 44});
    // The label starts at a height of 44 and stretches with the content view, so it follows the
    // row's real size.
    label->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
    contentView()->addSubview(label);
    cellLabel = label;
}

// Cells here are made in code, so the factory registered in scene() calls this by hand. The clear
// view takes the place of the standard selection highlight.
void MIDICell::awakeFromNib() {
    UITableViewCell::awakeFromNib();
    auto clear = std::make_shared<UIView>();
    clear->setBackgroundColor(UIColor(0, 0, 0, 0));
    setSelectedBackgroundView(clear);
    if (auto l = cellLabel.lock()) l->setTextColor(UIColor(kCellText));
}

void MIDICell::setSelected(bool selected, bool animated) {
    UITableViewCell::setSelected(selected, animated);
    // Runs after the base class so that the clear background has the last word, and the table's
    // dark colour shows through selected and unselected rows alike.
    setBackgroundColor(UIColor(0, 0, 0, 0));
}

void PopUpMIDIController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (auto t = inputTable.lock()) t->separatorColor = UIColor(kSeparator);
    // The field arrives counting channels from 0, with -1 for Omni, and from here on counts from
    // 1, with 0 for Omni. An incoming 0 becomes 1 and reads "MIDI Channel In: 1". This must happen
    // once, before the stepper and the label read the field; whoever presents the controller sets
    // the unshifted value before the view loads.
    ++userChannelIn;
    if (auto s = channelStepper.lock()) {
        // One step below the first channel is Omni.
        s->maxValue = SettingRanges::midiChannel.upper + 1;
        s->minValue = SettingRanges::midiChannel.lower;
        s->setValue(userChannelIn);
    }
    updateChannelLabel();

    // The references locked below must have been filled by buildView; a control missing at this
    // point is passed over and stays without a callback.
    const auto self = std::static_pointer_cast<PopUpMIDIController>(shared_from_this());
    using Self = PopUpMIDIController;
    if (auto s = channelStepper.lock())
        s->callback = PopUpStyle::weakly<Self>(self, [](Self& p, double v) { p.channelStepperChanged(v); });
    if (auto b = resetButton.lock())
        b->setCallback(PopUpStyle::weakly<Self>(self, [](Self& p, double) { p.resetPressed(); }));
    if (auto b = midiTipsButton.lock())
        b->setCallback(PopUpStyle::weakly<Self>(self, [](Self& p, double) { p.tipsPressed(); }));
    if (auto t = sleepToggle.lock())
        t->callback = PopUpStyle::weakly<Self>(self, [](Self& p, double v) { p.sleepToggled(v); });
    if (auto t = backgroundAudioToggle.lock())
        t->callback = PopUpStyle::weakly<Self>(self, [](Self& p, double v) { p.backgroundAudioToggled(v); });
    if (auto b = restoreFactoryPresets.lock())
        b->setCallback(PopUpStyle::weakly<Self>(self, [](Self& p, double) { p.restorePressed(); }));
}

void PopUpMIDIController::updateChannelLabel() {
    const auto l = channelLabel.lock();
    if (!l) return;
    l->setText(userChannelIn != 0 ? "MIDI Channel In: " + std::to_string(userChannelIn) : "MIDI Channel In: Omni");
}

void PopUpMIDIController::channelStepperChanged(double value) {
    // The stepper reports a double, which is cut to a whole channel number. The delegate gets the
    // count from 0 again: a stepper value of 5 shows as 5 and is sent as 4, and Omni, shown for 0,
    // is sent as -1.
    userChannelIn = static_cast<int>(value);
    updateChannelLabel();
    if (auto d = delegate.lock()) d->midiChannelDidChange(userChannelIn - 1);
}

void PopUpMIDIController::resetPressed() {
    if (auto d = delegate.lock()) d->resetMIDILearn();
    release(resetButton);
    PopUpStyle::presentOkAlert(*this, "MIDI Learn Reset", "All MIDI learn knob assignments have been removed.");
}

void PopUpMIDIController::tipsPressed() {
    // The button is released before the segue starts, so it isn't left pressed behind the tips.
    // The segue name must match the template added at the end of scene().
    release(midiTipsButton);
    performSegue("SegueToMIDITips", std::static_pointer_cast<UIResponder>(shared_from_this()));
}

// Changes only the opacity, so the label and its switch keep their place in the layout while
// hidden.
void PopUpMIDIController::setBackgroundControlsAlpha(CGFloat alpha) {
    if (auto t = backgroundAudioToggle.lock()) t->setAlpha(alpha);
    if (auto l = energyLabel.lock()) l->setAlpha(alpha);
}

void PopUpMIDIController::sleepToggled(double value) {
    // Outside the standalone app the switch only explains itself: the idle timer and the
    // background audio controls are left as they are.
    if (currentDeliverable() != Deliverable::standalone) {
        PopUpStyle::presentOkAlert(*this, NSLocalizedString("Don't Sleep Mode", "Alert Title: Don't Sleep Mode"),
                                   NSLocalizedString("This mode is only available in stand alone mode.",
                                                     "Alert Message: Dont Sleep Mode AU"));
        return;
    }
    // The switch reads "Don't Sleep", so on means the idle timer is disabled. The background audio
    // controls are hidden for as long as that lasts.
    if (value == 1) {
        UIApplication::shared().setIdleTimerDisabled(true);
        PopUpStyle::presentOkAlert(
            *this, NSLocalizedString("Don't Sleep Mode", "Alert Title: Allows On Mode"),
            NSLocalizedString("This mode is great for playing live. Background audio will also stay on. Note: It will "
                              "use more power and could drain your battery faster",
                              "Alert Message: Allows On Mode"));
        setBackgroundControlsAlpha(0);
    } else {
        UIApplication::shared().setIdleTimerDisabled(false);
        setBackgroundControlsAlpha(1);
    }
}

void PopUpMIDIController::backgroundAudioToggled(double value) {
    // The battery warning appears only when switching on, but the delegate is told of both
    // directions.
    if (value == 1)
        PopUpStyle::presentOkAlert(
            *this, NSLocalizedString("Important", "Alert Title: Background Audio"),
            NSLocalizedString("Background audio will drain the battery faster. Please turn off when not in use.",
                              "Alert Message: Background Audio"));
    if (auto d = delegate.lock()) d->backgroundAudioDidChange(value == 1);
}

void PopUpMIDIController::restorePressed() {
    auto alert = UIAlertController::make(
        "Restore Presets",
        "Are you sure you want to restore the Factory Presets? Note: This will not overwrite your custom "
        "created/named presets",
        UIAlertController::Style::alert);
    alert->addAction(UIAlertAction::make("Cancel", UIAlertAction::Style::defaultStyle,
                                         [](UIAlertAction&) { BRLog("User canceled"); }));
    // The action runs later, when the user answers, so it holds the controller weakly. If the
    // pop-over has gone by then, nothing is restored and no result is shown.
    std::weak_ptr<PopUpMIDIController> weak = std::static_pointer_cast<PopUpMIDIController>(shared_from_this());
    alert->addAction(UIAlertAction::make("Okay! \U0001F44D\U0001F3FC", UIAlertAction::Style::defaultStyle,
                                         [weak](UIAlertAction&) {
                                             BRLog("reset presets");
                                             auto self = weak.lock();
                                             if (!self) return;
                                             const auto d = self->delegate.lock();
                                             // A delegate that is gone counts as a failure, just
                                             // like one whose resetPresets() returns false, so the
                                             // user gets an answer either way.
                                             if (d && d->resetPresets())
                                                 PopUpStyle::presentOkAlert(
                                                     *self, "Presets Restored",
                                                     "The factory presets have been restored to their original settings.");
                                             else
                                                 PopUpStyle::presentOkAlert(*self, "Presets Not Restored",
                                                                            "The factory presets could not be restored.");
                                         }));
    present(alert, true);
    // Presenting doesn't wait for the user's choice, so the button is released while the question
    // is still open.
    release(restoreFactoryPresets);
}

void PopUpMIDIController::bufferSizeChanged(UIControl& sender) {
    const long i = static_cast<UISegmentedControl&>(sender).selectedSegmentIndex();
    // Segments 0 to 5 stand for raw values 5 to 10, the powers of two of the sample count: index 3
    // gives raw 8, which is 256 samples. An index outside that range, such as no selection, leaves
    // the stored length alone.
    if (i >= 0 && i <= 5)
        if (auto length = BRSettings::BufferLength::fromRaw(static_cast<int>(i) + 5)) BRSettings::setBufferLength(*length);
    // The length is read back from the settings rather than taken from the segment, so the request
    // below uses what was really stored.
    const auto length = BRSettings::bufferLength();
    const double duration = length.duration();
    // A refusal by the session is logged and goes no further: the stored choice stays, and the
    // display and the delegate are still updated.
    try {
        BRTry([&] { BRSettings::session()->setPreferredIOBufferDuration(duration); });
    } catch (const NSError& error) {
        BRLog("BRSettings Error: Cannot set Preferred IOBufferDuration to " + swiftDescription(duration) + " ( = " +
              std::to_string(length.samplesCount()) + " samples)");
        BRLog("BRSettings Error: " + error.description() + ")");
    }
    showBufferSize();
    if (auto d = delegate.lock()) d->bufferSizeDidChange();
}

// A choice under such a server is kept for a device that takes it; the segments show what runs.
void PopUpMIDIController::showBufferSize() {
    const auto session = BRSettings::session();
    // Starts from the stored choice, turning the raw value back into a segment index: raw 8 gives
    // index 3.
    long index = BRSettings::bufferLength().rawValue() - 5;
    std::string title = "Buffer Size (samples)";
    if (session->ioBufferDurationSetByServer()) {
        // The session reports seconds, so the frame count is duration times sample rate. Rounding
        // matters because the product can land just below a whole number, and plain truncation
        // would then lose a frame.
        const long frames = std::lround(session->ioBufferDuration() * session->sampleRate());
        // Nothing is selected unless the running size equals one of the six choices. At 48000 Hz,
        // 0.01 s gives 480 frames, which matches no power of two, so the segments stay empty and
        // only the title tells the size.
        index = UISegmentedControl::noSegment;
        for (int raw = 5; raw <= 10; ++raw)
            if (frames == 1L << raw) index = raw - 5;
        title = "Buffer Size: " + std::to_string(frames) + ", set by the server";
    }
    if (auto s = bufferSizeSegmentedControl.lock()) {
        s->setSelectedSegmentIndex(index);
        s->setNeedsDisplay();
    }
    if (auto l = bufferSizeLabel.lock()) l->setText(title);
}

void PopUpMIDIController::closeButton(UIControl&) { dismiss(true); }

void PopUpMIDIController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // The table is reloaded only when the view is already in a window.
    if (isViewLoaded() && view()->window())
        if (auto t = inputTable.lock()) t->reloadData();
    showBufferSize();
    const auto sleep = sleepToggle.lock();
    if (auto t = backgroundAudioToggle.lock()) {
        t->isOn = backgroundAudioEnabled;
        t->setNeedsDisplay();
    }
    // Outside the standalone app the sleep switch is shown as off and the idle timer isn't
    // consulted.
    if (currentDeliverable() != Deliverable::standalone) {
        if (sleep) {
            sleep->isOn = false;
            sleep->setNeedsDisplay();
        }
        return;
    }
    // The idle timer itself holds the state; this controller keeps no copy, so a change made
    // elsewhere shows up the next time the view appears.
    const bool awake = UIApplication::shared().isIdleTimerDisabled();
    if (sleep) {
        sleep->isOn = awake;
        sleep->setNeedsDisplay();
    }
    // This only hides the controls; sleepToggled brings them back when the switch is turned off.
    if (awake) setBackgroundControlsAlpha(0);
}

long PopUpMIDIController::numberOfRowsInSection(UITableView&, long) { return static_cast<long>(midiSources.size()); }

std::shared_ptr<UITableViewCell> PopUpMIDIController::cellForRowAt(UITableView& view, IndexPath path) {
    auto cell = std::dynamic_pointer_cast<MIDICell>(view.dequeueReusableCell(MIDICell::reuseIdentifier, path));
    if (!cell) return std::make_shared<MIDICell>();
    const MIDIInput& input = midiSources.at(std::size_t(path.row()));
    cell->currentInput = input;
    if (auto l = cell->cellLabel.lock()) l->setText(input.name);
    // Both states are set explicitly, since a reused cell may still carry the checkmark of an
    // earlier row.
    cell->setAccessoryType(input.isOpen ? UITableViewCellAccessoryType::checkmark : UITableViewCellAccessoryType::none);
    return cell;
}

void PopUpMIDIController::didSelectRowAt(UITableView& view, IndexPath path) {
    // Deselects at once: the checkmark, not the selection, shows which inputs are open.
    view.deselectRow(path, false);
    const auto cell = std::dynamic_pointer_cast<MIDICell>(view.cellForRow(path));
    // The row may have no cell on screen, its cell may hold no input, or the list may have become
    // shorter than the table last showed; in each case the tap is dropped.
    if (!cell || !cell->currentInput || std::size_t(path.row()) >= midiSources.size()) return;
    // Taken by reference so that the flip changes the list itself. The delegate then receives the
    // new state, and the reload redraws the checkmark from the same entry.
    MIDIInput& input = midiSources[std::size_t(path.row())];
    input.isOpen = !input.isOpen;
    if (auto d = delegate.lock()) d->midiInputDidChange(input);
    view.reloadData();
}

UIStoryboardScene PopUpMIDIController::scene() {
    UIStoryboardScene s;
    s.identifier = "PopUpMIDIController";
    s.makeController = [](const NSCoder& coder) {
        // The controller has to be owned by a shared pointer, because buildView, viewDidLoad and
        // several handlers call shared_from_this().
        auto c = std::make_shared<PopUpMIDIController>(coder);
        c->setPreferredContentSize({660, 330});  // the scene's own size, as its storyboard gives it
        return c;
    };
    s.buildView = [](UIViewController& vc) {
        auto& c = static_cast<PopUpMIDIController&>(vc);
        auto self = std::static_pointer_cast<PopUpMIDIController>(c.shared_from_this());
        UIView& root = *c.view();
        PopUpStyle::makeRoot(root, {660, 330});
        // Left column: channel, learn, tips, inputs.
        c.channelLabel = PopUpStyle::label(root, "", {20, 14, 200, 24}, 17);
        auto stepper = makeFromArchive<ChannelStepper>();
        stepper->setFrame({220, 8, 109, 37});
        root.addSubview(stepper);
        c.channelStepper = stepper;
        PopUpStyle::label(root, "MIDI Inputs", {20, 54, 300, 20}, 15);
        auto table = std::make_shared<UITableView>(CGRect{20, 76, 310, 150});
        table->setBackgroundColor(UIColor(0.1, 0.1, 0.1, 1));
        table->registerCell(MIDICell::reuseIdentifier, [] {
            auto cell = std::make_shared<MIDICell>();
            cell->awakeFromNib();
            return cell;
        });
        table->dataSource = self;
        table->delegate = self;
        root.addSubview(table);
        c.inputTable = table;
        // This button and the next get their callbacks in viewDidLoad through the stored
        // references. Close, further down, has no field and is connected on the spot.
        c.resetButton = PopUpStyle::button<SynthUIButton>(root, "Reset MIDI Learn", {20, 238, 150, 36});
        c.midiTipsButton = PopUpStyle::button<SynthUIButton>(root, "MIDI Tips", {180, 238, 150, 36});
        // Right column: toggles, restore, buffer size.
        PopUpStyle::label(root, "Don't Sleep", {360, 14, 180, 24}, 17);
        auto sleep = std::make_shared<ToggleSwitch>(CGRect{570, 10, 60, 31});
        root.addSubview(sleep);
        c.sleepToggle = sleep;
        c.energyLabel = PopUpStyle::label(root, "Background Audio", {360, 56, 180, 24}, 17);
        auto background = std::make_shared<ToggleSwitch>(CGRect{570, 52, 60, 31});
        root.addSubview(background);
        c.backgroundAudioToggle = background;
        c.restoreFactoryPresets = PopUpStyle::button<SynthUIButton>(root, "Restore Factory Presets", {360, 100, 270, 36});
        c.bufferSizeLabel = PopUpStyle::label(root, "Buffer Size (samples)", {360, 150, 270, 20}, 15);
        // The titles must stay in this order and number: bufferSizeChanged and showBufferSize work
        // from the index alone, with index 0 as 2^5 = 32 and index 5 as 2^10 = 1024.
        auto buffer = PopUpStyle::segments(root, {"32", "64", "128", "256", "512", "1024"}, {360, 174, 270, 32});
        buffer->addTarget(self, &PopUpMIDIController::bufferSizeChanged, UIControlEvents::valueChanged);
        c.bufferSizeSegmentedControl = buffer;
        auto close = PopUpStyle::button<PresetUIButton>(root, "Close", {445, 276, 100, 40});
        close->setCallback(PopUpStyle::weakly<PopUpMIDIController>(
            self, [](PopUpMIDIController& p, double) { p.dismiss(true); }));
    };
    UIStoryboardSegueTemplate tips{"SegueToMIDITips", "MIDITips", UIStoryboardSegue::Kind::popover};
    // The button is looked up when the anchor is asked for, not when the scene is described, since
    // no view exists yet at that point.
    tips.anchor = [](UIViewController& source) -> std::shared_ptr<UIView> {
        return static_cast<PopUpMIDIController&>(source).midiTipsButton.lock();
    };
    s.segues.push_back(tips);
    return s;
}
