/*
 * Asks for a preset name and reports it to the delegate. `scene()` builds the views, `viewDidLoad`
 * fills in `presetName` and attaches the button callbacks, and `save` dismisses the pop-over
 * before handing over the name with the editing flag. Cancel dismisses without telling the
 * delegate, so the owner must not count on an answer.
 */
#include "tessaline/screens/PresetSavePopOver.hpp"

#include "platform/uikit/UIStoryboard.hpp"

void PresetSavePopOver::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (const auto p = popupView.lock()) {
        p->layer()->setBorderColor(CGColor{34 / 255.0, 34 / 255.0, 34 / 255.0, 1});
        p->layer()->setBorderWidth(4);
        p->layer()->setCornerRadius(6);
    }
    const auto field = nameTextField.lock();
    if (field) {
        field->setText(presetName);
        // Makes the field ask `textFieldShouldReturn`, which puts the keyboard away.
        field->delegate = std::static_pointer_cast<PresetSavePopOver>(shared_from_this());
    }
    // The buttons live inside this controller's view, so their callbacks hold it weakly.
    std::weak_ptr<PresetSavePopOver> weak = std::static_pointer_cast<PresetSavePopOver>(shared_from_this());
    if (const auto b = cancelButton.lock())
        b->setCallback([weak](double) {
            if (const auto p = weak.lock()) p->dismiss(true);
        });
    if (const auto b = saveButton.lock())
        b->setCallback([weak](double) {
            if (const auto p = weak.lock()) p->save();
        });
}

void PresetSavePopOver::save() {
    const auto field = nameTextField.lock();
    // Keep what the delegate needs: dismissing may release this pop-over.
    const auto d = delegate.lock();
    // "Unnamed" stands in when the field is gone or has no text value; a present but empty text is
    // passed on as it is.
    const std::string name = field && field->text() ? *field->text() : "Unnamed";
    const bool editing = isEditingPreset;
    dismiss(true);
    if (d) d->didFinishEditing(name, editing);
}

void PresetSavePopOver::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    UIViewController::touchesBegan(touches, event);
    // A touch that reaches the controller ends editing, whichever field is active.
    view()->endEditing(true);
}

bool PresetSavePopOver::textFieldShouldReturn(UITextField& field) {
    field.resignFirstResponder();
    return true;
}

UIStoryboardScene PresetSavePopOver::scene() {
    UIStoryboardScene s;
    s.identifier = "PresetSavePopOver";
    s.makeController = [](const NSCoder& coder) {
        auto c = std::make_shared<PresetSavePopOver>(coder);
        c->setPreferredContentSize({300, 160});
        return c;
    };
    s.buildView = [](UIViewController& vc) {
        auto& c = static_cast<PresetSavePopOver&>(vc);
        const auto root = vc.view();
        auto popup = std::make_shared<UIView>(CGRect{0, 0, 300, 160});
        popup->setBackgroundColor(UIColor(51 / 255.0, 51 / 255.0, 51 / 255.0, 1));
        root->addSubview(popup);
        auto field = std::make_shared<UITextField>(CGRect{20, 24, 260, 40});
        field->setBackgroundColor(UIColor(1, 1, 1, 1));
        field->placeholder = "Preset name";
        popup->addSubview(field);
        auto cancel = makeValueButton<PresetUIButton>();
        cancel->setTitle("Cancel");
        cancel->setFrame({20, 96, 120, 40});
        auto save = makeValueButton<PresetUIButton>();
        save->setTitle("Save");
        save->setFrame({160, 96, 120, 40});
        popup->addSubview(cancel);
        popup->addSubview(save);
        // These members are weak; the controls survive this function because `popup` and `root`
        // already hold them.
        c.popupView = popup;
        c.nameTextField = field;
        c.cancelButton = cancel;
        c.saveButton = save;
    };
    return s;
}
