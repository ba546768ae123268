#pragma once
// The pop-over that renames a bank: Save hands the typed text, unchanged, to the delegate (which
// makes it unique) and closes; Cancel closes. Without a bank the field says so and Save does
// nothing.
// Decided here: the delete button is hidden (banks are deleted from the browser's list); the
// scene "BankEditorPopOver" is built in code.
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITextField.hpp"
#include "platform/uikit/UIViewController.hpp"
#include "tessaline/controls/ButtonControls.hpp"
#include "tessaline/presets/PresetBank.hpp"

struct UIStoryboardScene;

class BankPopOverDelegate {
public:
    virtual ~BankPopOverDelegate() = default;
    virtual void renameBank(const PresetBank& bank, const std::string& to) = 0;
};

class BankEditorPopOver : public UIViewController {
public:
    BankEditorPopOver() = default;
    explicit BankEditorPopOver(const NSCoder& coder) : UIViewController(coder) {}
    static UIStoryboardScene scene();

    std::weak_ptr<UITextField> nameTextField;
    std::weak_ptr<UIView> popupView;
    std::weak_ptr<PresetUIButton> cancelButton, saveButton, deleteButton;
    std::weak_ptr<BankPopOverDelegate> delegate;
    std::optional<PresetBank> bank;

    void save();
    void viewDidLoad() override;
};
