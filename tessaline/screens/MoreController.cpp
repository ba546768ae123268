/*
 * Binds the controls of both layers, the phaser and the sampler filter to the conductor through
 * one table, and runs the choice of a sound for a layer. A sound button stores its layer and
 * starts the segue, prepare fills the picker, and the picker reports a name back to soundSelected.
 * That method only writes the sound's id to the layer's parameter; the button's title then follows
 * from the parameter's change, so a pick and a change from the host take the same path.
 */
#include "tessaline/screens/MoreController.hpp"

#include <cmath>

#include "platform/foundation/DispatchQueue.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/presets/FileConstants.hpp"
#include "tessaline/screens/MainController.hpp"
#include "tessaline/screens/PaneScenes.hpp"

namespace {
// Fixes the controller type, so that a table row needs to name just the member.
template <auto Outlet>
constexpr auto outlet = outletOf<MoreController, Outlet>;
// parameterControls and bindParameters both walk this table, so a control added here is both
// listed and bound. The order of the rows is the order in which the controls are returned, and the
// tests depend on it.
const ControlBinding<MoreController> kBindings[] = {
    {outlet<&MoreController::layer1SoundButton>, &Conductor::layer1SoundControl},
    {outlet<&MoreController::layer1SemiTuneKnob>, &Conductor::layer1SemiControl},
    {outlet<&MoreController::layer1DetuneKnob>, &Conductor::layer1DetuneControl},
    {outlet<&MoreController::layer1PanKnob>, &Conductor::layer1PanControl},
    {outlet<&MoreController::layer2SoundButton>, &Conductor::layer2SoundControl},
    {outlet<&MoreController::layer2SemiTuneKnob>, &Conductor::layer2SemiControl},
    {outlet<&MoreController::layer2DetuneKnob>, &Conductor::layer2DetuneControl},
    {outlet<&MoreController::layer2PanKnob>, &Conductor::layer2PanControl},
    {outlet<&MoreController::phaserToggle>, &Conductor::phaserEnableControl},
    {outlet<&MoreController::phaserSpeedKnob>, &Conductor::phaserSpeedControl},
    {outlet<&MoreController::phaserFeedbackKnob>, &Conductor::phaserFeedbackControl},
    {outlet<&MoreController::phaserNotchKnob>, &Conductor::phaserNotchControl},
    {outlet<&MoreController::samplerFilterToggle>, &Conductor::filterEnableControl},
    {outlet<&MoreController::samplerCutoffKnob>, &Conductor::filterCutoffControl},
    {outlet<&MoreController::samplerRezKnob>, &Conductor::filterRezControl},
    {outlet<&MoreController::samplerTrackingKnob>, &Conductor::filterTrackingControl},
    {outlet<&MoreController::samplerFilterAttackKnob>, &Conductor::filterAttackControl},
    {outlet<&MoreController::samplerFilterDecayKnob>, &Conductor::filterDecayControl},
    {outlet<&MoreController::samplerFilterSustainKnob>, &Conductor::filterSustainControl},
    {outlet<&MoreController::samplerFilterReleaseKnob>, &Conductor::filterReleaseControl},
    {outlet<&MoreController::samplerFilterStrengthKnob>, &Conductor::filterStrengthControl},
};
}  // namespace

std::shared_ptr<SFZCollection> defaultSFZCollection() {
    const auto folder = FileConstants::soundsFolderPath();
    if (!folder) return nullptr;
    return SFZCollectionFromDB::create(FileConstants::assetsBundleID, *folder, FileConstants::soundDatabaseName);
}

std::vector<std::shared_ptr<ParameterController>> MoreController::parameterControls() const {
    return boundControls(*this, kBindings);
}

void MoreController::bindParameters() { bindControls(*this, kBindings); }

void MoreController::viewWillAppear(bool animated) {
    ControlPanel::viewWillAppear(animated);
    schedulePhoneMargins();
}

void MoreController::viewDidAppear(bool animated) {
    // Binding is repeated at each appearance, so a conductor handed over while the pane was hidden
    // is taken up.
    bindParameters();
    ControlPanel::viewDidAppear(animated);
    std::weak_ptr<MoreController> weak = std::static_pointer_cast<MoreController>(shared_from_this());
    auto install = [&](const std::weak_ptr<ParameterTextButton>& outlet, int layer) {
        const auto button = outlet.lock();
        if (!button) return;
        std::weak_ptr<ParameterTextButton> weakButton = button;
        // The button stores this callback, so a strong pointer to the button would make it own
        // itself, and one to the pane would close a cycle through the pane's view. Both are
        // therefore weak and locked at each call.
        button->buttonUpdateCallback = [weak, weakButton, layer](double value) {
            const auto pane = weak.lock();
            const auto b = weakButton.lock();
            if (pane && b) b->setTitle(soundTitle(layer, value));
        };
    };
    install(layer1SoundButton, 1);
    install(layer2SoundButton, 2);
}

// The range test comes before the cast because converting a NaN or a value such as 1e30 to a
// 64-bit integer is undefined. A value that fails it keeps "n/a" without the database being read.
// For example, 20.7 on layer 1 looks up id 20 and gives "1: " and that row's name.
std::string MoreController::soundTitle(int layer, double value) {
    std::string name = "n/a";
    // A sound value is an id: truncated, and only ids the database can hold are looked up.
    if (std::isfinite(value) && std::fabs(value) < 1e9)
        if (const auto sounds = defaultSFZCollection())
            if (const auto* d = sfzWithID(*sounds, static_cast<std::int64_t>(std::trunc(value)))) name = d->name;
    return std::to_string(layer) + ": " + name;
}

// Does nothing without a conductor, without a database or for a name the database lacks, so the
// layer keeps its sound.
void MoreController::soundSelected(int layer, const std::string& name) {
    const auto owner = conductor;
    if (!owner) return;
    // Kept in a local until the end, since the lookup below returns a plain pointer that does not
    // keep the collection alive.
    const auto sounds = defaultSFZCollection();
    const auto* d = sounds ? sfzWithName(*sounds, name) : nullptr;
    if (!d) return;
    auto& control = layer == 1 ? owner->layer1SoundControl : owner->layer2SoundControl;
    // The id travels as a float, which holds whole numbers exactly up to 16777216.
    control.param->setValue(static_cast<float>(d->id));
}

void MoreController::soundPickerOneTapped() {
    // Stored before the segue starts, because prepare reads it to tell the picker which layer it
    // serves.
    selectedLayer = 1;
    performSegue("SegueToSoundPicker", shared_from_this());
}

void MoreController::soundPickerTwoTapped() {
    selectedLayer = 2;
    performSegue("SegueToSoundPicker", shared_from_this());
}

void MoreController::prepare(UIStoryboardSegue& segue, const std::shared_ptr<UIResponder>& sender) {
    ControlPanel::prepare(segue, sender);
    if (segue.identifier() != "SegueToSoundPicker") return;
    const auto picker = std::dynamic_pointer_cast<PCMController>(segue.destination());
    if (!picker) return;
    // The picker locks its delegate at each use, so it does not keep this pane alive.
    picker->delegate = std::static_pointer_cast<MoreController>(shared_from_this());
    picker->layer = selectedLayer;
    // Cleared first so that the list holds just the names read now; without a database it stays
    // empty and the picker shows no cells.
    picker->sfzNames.clear();
    if (const auto sounds = defaultSFZCollection())
        for (const auto& d : sounds->sfzs()) picker->sfzNames.push_back(d.name);
    if (const auto owner = conductor) {
        // The mark in the picker comes from the sound the sampler core has loaded, not from the
        // parameter's value, which may name an id that no row has.
        const auto& loaded = selectedLayer == 1 ? owner->instrument->core->layer1SFZ : owner->instrument->core->layer2SFZ;
        picker->selectedSound = loaded ? loaded->name : "";
    }
}

UIStoryboardScene MoreController::scene(bool phone) {
    UIStoryboardScene s;
    s.identifier = phone ? "MorePanelPhone" : "MorePanel";
    s.makeController = [](const NSCoder& coder) { return std::make_shared<MoreController>(coder); };
    s.buildView = [phone](UIViewController& vc) {
        // The cast holds because makeController above makes exactly this type.
        auto& c = static_cast<MoreController&>(vc);
        PaneBuilder b(c, phone);
        // The numbers are column, row and, for a text button, the columns it spans: it takes
        // columns 0 and 1, and the first knob follows in column 2. Layer 1 fills row 0, layer 2
        // row 1 and the filter row 2.
        c.layer1SoundButton = b.textButton("1: n/a", 0, 0, 2);
        c.layer1SemiTuneKnob = b.knob<DualImageKnob>("SEMI", 2, 0);
        c.layer1DetuneKnob = b.knob<DualImageKnob>("DETUNE", 3, 0);
        c.layer1PanKnob = b.knob<DualImageKnob>("PAN", 4, 0);
        c.phaserToggle = b.toggle("PHASER", 5, 0);
        c.phaserSpeedKnob = b.knob<DualImageKnob>("SPEED", 6, 0);
        c.layer2SoundButton = b.textButton("2: n/a", 0, 1, 2);
        c.layer2SemiTuneKnob = b.knob<DualImageKnob>("SEMI", 2, 1);
        c.layer2DetuneKnob = b.knob<DualImageKnob>("DETUNE", 3, 1);
        c.layer2PanKnob = b.knob<DualImageKnob>("PAN", 4, 1);
        c.phaserFeedbackKnob = b.knob<DualImageKnob>("FEEDBACK", 5, 1);
        c.phaserNotchKnob = b.knob<DualImageKnob>("NOTCH", 6, 1);
        c.samplerFilterToggle = b.toggle("FILTER", 0, 2);
        c.samplerCutoffKnob = b.knob<ImageKnob>("CUTOFF", 1, 2);
        c.samplerRezKnob = b.knob<ImageKnob>("REZ", 2, 2);
        c.samplerTrackingKnob = b.knob<ImageKnob>("TRACKING", 3, 2);
        c.samplerFilterStrengthKnob = b.knob<ImageKnob>("ENV AMT", 4, 2);
        // The four envelope knobs share two cells: the last number picks the place within the
        // cell, so A and D sit in column 5, S and R in column 6.
        c.samplerFilterAttackKnob = b.smallKnob("A", 5, 2, 0);
        c.samplerFilterDecayKnob = b.smallKnob("D", 5, 2, 1);
        c.samplerFilterSustainKnob = b.smallKnob("S", 6, 2, 0);
        c.samplerFilterReleaseKnob = b.smallKnob("R", 6, 2, 1);
        // Must equal the 24 that the constructors store as the previous margins, or a wide phone
        // would end up with another margin than the one built here.
        auto [left, right] = b.finish(24);
        c.mainLeftConstraint = left;
        c.mainRightConstraint = right;
        const auto pane = std::static_pointer_cast<MoreController>(c.shared_from_this());
        // The button lives in the pane's own view, so its action holds the pane weakly to avoid a
        // cycle.
        c.layer1SoundButton.lock()->addTarget([weak = std::weak_ptr(pane)](UIControl&, UIEvent*) {
            if (const auto p = weak.lock()) p->soundPickerOneTapped();
        }, UIControlEvents::touchUpInside);
        c.layer2SoundButton.lock()->addTarget([weak = std::weak_ptr(pane)](UIControl&, UIEvent*) {
            if (const auto p = weak.lock()) p->soundPickerTwoTapped();
        }, UIControlEvents::touchUpInside);
    };
    UIStoryboardSegueTemplate picker;
    // This identifier must match the one the two tap methods perform and prepare tests, and the
    // destination must match the identifier of the picker's scene.
    picker.identifier = "SegueToSoundPicker";
    picker.destination = "SoundPicker";
    // Keeps the pane visible behind the picker's half-transparent background.
    picker.style = UIModalPresentationStyle::overFullScreen;
    s.segues.push_back(picker);
    return s;
}
