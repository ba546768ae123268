/*
 * Shows a small panel for editing a bank's name and passes the result to a delegate. The scene's
 * builder makes the views and sets the outlets, viewDidLoad styles them and connects the buttons,
 * and save closes the panel before reporting. `bank` has to be set before the view loads, because
 * the field is filled only then.
 */
#include "tessaline/screens/BankEditorPopOver.hpp"

#include "platform/uikit/UIStoryboard.hpp"

void BankEditorPopOver::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (const auto p = popupView.lock()) {
        p->layer()->setBorderColor(CGColor{34 / 255.0, 34 / 255.0, 34 / 255.0, 1});
        p->layer()->setBorderWidth(2);
        p->layer()->setCornerRadius(6);
    }
    if (const auto field = nameTextField.lock()) field->setText(bank ? bank->name : "no bank set for popover");
    // The buttons belong to the controller's own view tree, so a strong pointer in their callbacks
    // would form a cycle and keep the controller alive.
    std::weak_ptr<BankEditorPopOver> weak = std::static_pointer_cast<BankEditorPopOver>(shared_from_this());
    if (const auto b = cancelButton.lock())
        b->setCallback([weak](double) {
            if (const auto p = weak.lock()) p->dismiss(true);
        });
    if (const auto b = saveButton.lock())
        b->setCallback([weak](double) {
            if (const auto p = weak.lock()) p->save();
        });
    if (const auto b = deleteButton.lock()) b->setHidden(true);
}

void BankEditorPopOver::save() {
    if (!bank) return;
    const auto field = nameTextField.lock();
    const auto d = delegate.lock();
    // "Unnamed" stands in only for a missing field or text; an empty string is passed on as it is.
    const std::string name = field && field->text() ? *field->text() : "Unnamed";
    // Bank, name and delegate are held in locals before dismissing, so the report does not depend
    // on what closing does to the controller.
    const PresetBank edited = *bank;
    dismiss(true);
    if (d) d->renameBank(edited, name);
}

UIStoryboardScene BankEditorPopOver::scene() {
    UIStoryboardScene s;
    s.identifier = "BankEditorPopOver";
    s.makeController = [](const NSCoder& coder) { return std::make_shared<BankEditorPopOver>(coder); };
    s.buildView = [](UIViewController& vc) {
        auto& c = static_cast<BankEditorPopOver&>(vc);
        auto popup = std::make_shared<UIView>(CGRect{0, 0, 300, 320});
        popup->setBackgroundColor(UIColor(51 / 255.0, 51 / 255.0, 51 / 255.0, 1));
        vc.view()->addSubview(popup);
        auto field = std::make_shared<UITextField>(CGRect{20, 40, 260, 40});
        field->setBackgroundColor(UIColor(1, 1, 1, 1));
        popup->addSubview(field);
        auto button = [&](const char* title, CGRect frame) {
            auto b = makeValueButton<PresetUIButton>();
            b->setTitle(title);
            b->setFrame(frame);
            popup->addSubview(b);
            return b;
        };
        c.cancelButton = button("Cancel", {20, 250, 120, 40});
        c.saveButton = button("Save", {160, 250, 120, 40});
        c.deleteButton = button("Delete", {20, 190, 260, 40});
        c.popupView = popup;
        c.nameTextField = field;
    };
    return s;
}
