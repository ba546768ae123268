#pragma once
// The pop-over that asks for a preset's name, for a new preset or to rename the current one:
// Save hands the field's text to the delegate ("Unnamed" when the field never held text) and
// closes, Cancel only closes, Return only ends typing.
// Decided here: the scene "PresetSavePopOver" is built in code, 300 × 160 points.
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITextField.hpp"
#include "platform/uikit/UIViewController.hpp"
#include "tessaline/controls/ButtonControls.hpp"

struct UIStoryboardScene;

class PresetPopOverDelegate {
public:
    virtual ~PresetPopOverDelegate() = default;
    virtual void didFinishEditing(const std::string& name, bool isEditingPreset) = 0;
};

class PresetSavePopOver : public UIViewController, public UITextFieldDelegate {
public:
    PresetSavePopOver() = default;
    explicit PresetSavePopOver(const NSCoder& coder) : UIViewController(coder) {}
    static UIStoryboardScene scene();

    std::weak_ptr<UITextField> nameTextField;
    std::weak_ptr<UIView> popupView;
    std::weak_ptr<PresetUIButton> saveButton, cancelButton;
    bool isEditingPreset = false;
    std::weak_ptr<PresetPopOverDelegate> delegate;
    std::optional<std::string> presetName;

    void save();
    void viewDidLoad() override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    bool textFieldShouldReturn(UITextField& field) override;
};
