/*
 * Presents a small mail form and passes its contents to a desktop program. Edits in the body field
 * are copied into the stored body, from which arguments() builds the command line when sending.
 * The program's outcome returns through a callback that holds the controller weakly, and both
 * sending and cancelling end in finish(), which tells the delegate. The controller must be owned
 * by a shared_ptr before it loads its view or sends.
 */
#include "platform/uikit/MFMailComposeViewController.hpp"

#include <functional>

#include "platform/uikit/DesktopProgram.hpp"

namespace {
constexpr CGFloat kBar = 44;

std::shared_ptr<UILabel> line(UIView& parent, CGFloat size) {
    auto l = std::make_shared<UILabel>();
    l->setFont(UIFont::systemFont(size));
    l->setNumberOfLines(0);
    parent.addSubview(l);
    return l;
}
}  // namespace

bool MFMailComposeViewController::canSendMail() { return DesktopProgram::onPath(program); }

std::vector<std::string> MFMailComposeViewController::arguments() const {
    std::vector<std::string> args{"--subject", subject_, "--body", body_};
    for (const auto& r : recipients_)
        if (!r.empty() && r.front() != '-') args.push_back(r);
    return args;
}

void MFMailComposeViewController::send() {
    // A second press while the program is still running is ignored.
    if (sending_) return;
    sending_ = true;
    std::vector<std::string> argv{program};
    for (auto& a : arguments()) argv.push_back(std::move(a));
    std::weak_ptr<MFMailComposeViewController> weak =
        std::static_pointer_cast<MFMailComposeViewController>(shared_from_this());
    DesktopProgram::start(std::move(argv), [weak](const std::string& problem) {
        auto self = weak.lock();
        // If the controller is gone by the time the program ends, no one is told.
        if (!self) return;
        // Cleared before the delegate is called, so the delegate may start another send from its
        // callback.
        self->sending_ = false;
        if (problem.empty())
            self->finish(MFMailComposeResult::sent, std::nullopt);
        else
            self->finish(MFMailComposeResult::failed, NSError("MFMailComposeErrorDomain", 1, {{NSLocalizedDescriptionKey, problem}}));
    });
}

void MFMailComposeViewController::cancel() { finish(MFMailComposeResult::cancelled, std::nullopt); }

// The delegate is held weakly; once it has gone, the result is dropped.
void MFMailComposeViewController::finish(MFMailComposeResult result, const std::optional<NSError>& error) {
    if (auto d = mailComposeDelegate.lock()) d->mailComposeController(*this, result, error);
}

namespace {
// The sheet lays its rows out whenever its bounds change: the bar, the two header lines, the body.
class ComposeSheet : public UIView {
public:
    using UIView::UIView;
    std::function<void()> layout;
    void layoutSubviews() override {
        UIView::layoutSubviews();
        if (layout) layout();
    }
};
}  // namespace

void MFMailComposeViewController::loadView() {
    auto root = std::make_shared<ComposeSheet>(CGRect{0, 0, 540, 620});
    root->setBackgroundColor(UIColor(1, 1, 1, 1));
    std::weak_ptr<MFMailComposeViewController> weak =
        std::static_pointer_cast<MFMailComposeViewController>(shared_from_this());
    // Buttons capture the controller weakly, because it owns them and a strong capture would form
    // a cycle.
    auto button = [&](const char* title, void (MFMailComposeViewController::*action)()) {
        auto b = std::make_shared<UIButton>(CGRect{}, UIButtonType::system);
        b->setTitle(title);
        b->setTitleColor(UIColor(0.0, 0.48, 1.0, 1));
        b->addTarget([weak, action](UIControl&, UIEvent*) {
            if (auto self = weak.lock()) ((*self).*action)();
        }, UIControlEvents::touchUpInside);
        root->addSubview(b);
        return b;
    };
    cancel_ = button("Cancel", &MFMailComposeViewController::cancel);
    send_ = button("Send", &MFMailComposeViewController::send);
    std::string to;
    // Joined with commas, as "a, b". The two header labels are filled once here, so recipients and
    // subject must be set before the view loads to be shown.
    for (const auto& r : recipients_) to += (to.empty() ? "" : ", ") + r;
    to_ = line(*root, 15);
    to_->setText("To: " + to);
    subjectLine_ = line(*root, 15);
    subjectLine_->setText("Subject: " + subject_);
    body_field_ = std::make_shared<UITextField>();
    body_field_->setText(body_);
    body_field_->placeholder = "Message";
    body_field_->font = UIFont::systemFont(15);
    body_field_->layer()->setBorderWidth(1);
    body_field_->layer()->setBorderColor(CGColor(0.8, 0.8, 0.82, 1));
    // Keeps body_ equal to the field while the user types; arguments() reads body_, not the field.
    // A field without text counts as an empty body.
    body_field_->addTarget([weak](UIControl& c, UIEvent*) {
        if (auto self = weak.lock()) self->body_ = static_cast<UITextField&>(c).text().value_or("");
    }, UIControlEvents::editingChanged);
    root->addSubview(body_field_);
    // Set after all the controls exist, since viewDidLayoutSubviews() uses them without checking.
    root->layout = [weak] {
        if (auto self = weak.lock()) self->viewDidLayoutSubviews();
    };
    setView(root);
}

void MFMailComposeViewController::viewDidLayoutSubviews() {
    const CGRect b = view()->bounds();
    cancel_->setFrame({b.minX() + 8, b.minY(), 80, kBar});
    // 88 is the button's width of 80 plus a margin of 8 from the right edge.
    send_->setFrame({b.maxX() - 88, b.minY(), 80, kBar});
    const CGFloat w = std::max<CGFloat>(0, b.width() - 32);
    to_->setFrame({b.minX() + 16, b.minY() + kBar + 4, w, 28});
    subjectLine_->setFrame({b.minX() + 16, b.minY() + kBar + 36, w, 28});
    // In a 500 by 400 sheet the body sits at x 16, y 44 + 72 = 116, with width 500 - 32 = 468.
    body_field_->setFrame({b.minX() + 16, b.minY() + kBar + 72, w, 36});
}
