#pragma once
// The settings pop-over of the root screen: MIDI receive channel (with omni), the MIDI inputs,
// clearing MIDI learn, the MIDI tips, keeping the screen awake, background audio, restoring the
// factory presets and the render buffer size. It sets the buffer length itself; everything else
// goes to its owner through `MIDISettingsPopOverDelegate`, which applies it and stores the
// settings. The plug-in and the standalone program differ in the sleep toggle and the refresh
// (`currentDeliverable`).
// Decided here: the scene "PopUpMIDIController" is built in code, 660 × 330 points; the input
// list is the owner's (the conductor's open inputs) and a tick toggled in it goes to the owner,
// which opens or closes that source; the plug-in's refresh shows the stored background-audio
// state as the standalone program's does; restoring reports success only when the owner did
// restore ("Presets Not Restored" otherwise, also without an owner).
#include <memory>
#include <optional>
#include <vector>

#include "platform/uikit/UILabel.hpp"
#include "platform/uikit/UISegmentedControl.hpp"
#include "platform/uikit/UITableView.hpp"
#include "platform/uikit/UIViewController.hpp"
#include "tessaline/audio/MIDIInput.hpp"
#include "tessaline/controls/ButtonControls.hpp"
#include "tessaline/controls/Stepper.hpp"
#include "tessaline/controls/Switches.hpp"

struct UIStoryboardScene;

class MIDISettingsPopOverDelegate {
public:
    virtual ~MIDISettingsPopOverDelegate() = default;
    // Below 0: omni; 0 … 15: that channel.
    virtual void midiChannelDidChange(int channel) = 0;
    virtual void resetMIDILearn() = 0;
    virtual void backgroundAudioDidChange(bool enabled) = 0;
    // True when the factory presets were restored.
    virtual bool resetPresets() = 0;
    virtual void bufferSizeDidChange() = 0;
    // The input's `isOpen` was flipped in the list.
    virtual void midiInputDidChange(const MIDIInput&) {}
};

class MIDICell : public UITableViewCell {
public:
    static constexpr const char* reuseIdentifier = "MIDICell";
    MIDICell();
    std::weak_ptr<UILabel> cellLabel;
    std::optional<MIDIInput> currentInput;
    // What loading from the interface does: a clear selected background, a light grey label.
    void awakeFromNib() override;
    void setSelected(bool selected, bool animated = false) override;
};

class PopUpMIDIController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    PopUpMIDIController() = default;
    explicit PopUpMIDIController(const NSCoder& coder) : UIViewController(coder) {}
    static UIStoryboardScene scene();

    std::weak_ptr<ChannelStepper> channelStepper;
    std::weak_ptr<UILabel> channelLabel;
    std::weak_ptr<SynthUIButton> resetButton;
    std::weak_ptr<UITableView> inputTable;
    std::weak_ptr<SynthUIButton> midiTipsButton;
    std::weak_ptr<ToggleSwitch> sleepToggle;
    std::weak_ptr<UILabel> energyLabel;
    std::weak_ptr<ToggleSwitch> backgroundAudioToggle;
    std::weak_ptr<SynthUIButton> restoreFactoryPresets;
    std::weak_ptr<UISegmentedControl> bufferSizeSegmentedControl;
    std::weak_ptr<UILabel> bufferSizeLabel;

    std::weak_ptr<MIDISettingsPopOverDelegate> delegate;
    std::vector<MIDIInput> midiSources;
    int userChannelIn = 1;
    bool backgroundAudioEnabled = false;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void bufferSizeChanged(UIControl& sender);
    // The stored buffer length, or under a server that sets the period the one that runs.
    void showBufferSize();
    void closeButton(UIControl& sender);

    // The controls' callbacks.
    void channelStepperChanged(double value);
    void resetPressed();
    void tipsPressed();
    void sleepToggled(double value);
    void backgroundAudioToggled(double value);
    void restorePressed();

    // The input list.
    long numberOfRowsInSection(UITableView& view, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAt(UITableView& view, IndexPath path) override;
    CGFloat heightForRowAt(UITableView&, IndexPath) override { return 44; }
    void didSelectRowAt(UITableView& view, IndexPath path) override;

private:
    void updateChannelLabel();
    void setBackgroundControlsAlpha(CGFloat alpha);
};
