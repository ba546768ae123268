#pragma once
// The mail composer. Here the desktop's mail program writes the mail: Send hands the recipients,
// the subject and the body to `xdg-email` (Debian's xdg-utils), each as an argument of its own,
// never through a shell, and the delegate hears how that ended.
// Decided here: `canSendMail()` is true when an executable `xdg-email` is on the PATH; Send runs
// it off the main thread and tells the delegate on the main queue: sent when it exits with 0,
// failed otherwise (with an error naming the exit status); Cancel tells cancelled at once. An
// HTML body is passed as it stands. The sheet shows the recipients and the subject and a body
// field the user writes in. A recipient that begins with "-" would read as an option and
// is left out.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.hpp"
#include "platform/uikit/UIButton.hpp"
#include "platform/uikit/UILabel.hpp"
#include "platform/uikit/UITextField.hpp"
#include "platform/uikit/UIViewController.hpp"

enum class MFMailComposeResult : int { cancelled = 0, saved = 1, sent = 2, failed = 3 };

class MFMailComposeViewController;

class MFMailComposeViewControllerDelegate {
public:
    virtual ~MFMailComposeViewControllerDelegate() = default;
    virtual void mailComposeController(MFMailComposeViewController& controller, MFMailComposeResult result,
                                       const std::optional<NSError>& error) = 0;
};

class MFMailComposeViewController : public UIViewController {
public:
    static constexpr const char* program = "xdg-email";
    static bool canSendMail();

    std::weak_ptr<MFMailComposeViewControllerDelegate> mailComposeDelegate;
    void setToRecipients(std::vector<std::string> recipients) { recipients_ = std::move(recipients); }
    void setSubject(std::string subject) { subject_ = std::move(subject); }
    void setMessageBody(std::string body, bool isHTML) {
        body_ = std::move(body);
        isHTML_ = isHTML;
        if (body_field_) body_field_->setText(body_);
    }
    const std::vector<std::string>& toRecipients() const { return recipients_; }
    const std::string& subject() const { return subject_; }
    const std::string& messageBody() const { return body_; }
    bool isHTML() const { return isHTML_; }
    // The program's arguments, after its name.
    std::vector<std::string> arguments() const;

    // What the bar's buttons do.
    void send();
    void cancel();
    std::shared_ptr<UIButton> sendButton() const { return send_; }
    std::shared_ptr<UIButton> cancelButton() const { return cancel_; }
    // The body as the user writes it; what it holds is what Send passes.
    std::shared_ptr<UITextField> bodyField() const { return body_field_; }

    void loadView() override;
    void viewDidLayoutSubviews() override;

private:
    void finish(MFMailComposeResult result, const std::optional<NSError>& error);
    std::vector<std::string> recipients_;
    std::string subject_, body_;
    bool isHTML_ = false;
    bool sending_ = false;
    std::shared_ptr<UIButton> send_, cancel_;
    std::shared_ptr<UILabel> to_, subjectLine_;
    std::shared_ptr<UITextField> body_field_;
};
