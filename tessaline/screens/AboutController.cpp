#include "tessaline/screens/AboutController.hpp"

#include "platform/uikit/UIAlertController.hpp"
#include "platform/uikit/UIApplication.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/controls/SmallViews.hpp"
#include "tessaline/screens/PopUpStyle.hpp"

void AboutController::viewDidLoad() {
    UIViewController::viewDidLoad();
    const auto self = std::static_pointer_cast<AboutController>(shared_from_this());
    contactButton.lock()->setCallback(
        PopUpStyle::weakly<AboutController>(self, [](AboutController& a, double) { a.sendEmail(); }));
    const ValueCallback link = PopUpStyle::weakly<AboutController>(self, [](AboutController& a, double) { a.openLink(); });
    websiteButton.lock()->setCallback(link);
    moreAppsButton.lock()->setCallback(link);
    if (auto video = videoButton.lock()) video->setCallback(link);
}

void AboutController::videoThumbnailTapped(UIGestureRecognizer&) { openLink(); }

std::string AboutController::openLink() {
    UIApplication::shared().open(webPageAddress);
    return webPageAddress;
}

void AboutController::sendEmail() {
    if (!MFMailComposeViewController::canSendMail()) {
        auto alert = UIAlertController::make(
            "Could Not Send Email", "Your device could not send e-mail.  Please check e-mail configuration and try again.",
            UIAlertController::Style::alert);
        alert->addAction(UIAlertAction::make("OK", UIAlertAction::Style::cancel));
        present(alert, true);
        return;
    }
    auto composer = std::make_shared<MFMailComposeViewController>();
    composer->mailComposeDelegate = std::static_pointer_cast<AboutController>(shared_from_this());
    composer->setToRecipients({contactAddress});
    composer->setSubject(mailSubject);
    composer->setMessageBody("", false);
    present(composer, true);
}

void AboutController::mailComposeController(MFMailComposeViewController& controller, MFMailComposeResult,
                                            const std::optional<NSError>&) {
    controller.dismiss(true);
}

UIStoryboardScene AboutController::scene(bool phone) {
    UIStoryboardScene s;
    s.identifier = phone ? "iPhoneAboutController" : "AboutController";
    s.makeController = [](const NSCoder& coder) { return std::make_shared<AboutController>(coder); };
    s.buildView = [phone](UIViewController& vc) {
        auto& c = static_cast<AboutController&>(vc);
        auto self = std::static_pointer_cast<AboutController>(c.shared_from_this());
        UIView& root = *c.view();
        const CGSize design = phone ? CGSize{736, 300} : CGSize{964, 500};
        root.setBackgroundColor(PopUpStyle::background());
        auto column = std::make_shared<UIView>(CGRect{0, 0, design.width, design.height});
        column->setAutoresizingMask(UIViewAutoresizing::flexibleLeftMargin | UIViewAutoresizing::flexibleRightMargin |
                                    UIViewAutoresizing::flexibleTopMargin | UIViewAutoresizing::flexibleBottomMargin);
        root.addSubview(column);
        const CGFloat w = design.width, big = phone ? 24 : 32, text = phone ? 14 : 17;
        PopUpStyle::label(*column, "TESSALINE", {0, 10, w, big + 10}, big, NSTextAlignment::center);
        PopUpStyle::label(*column,
                          "A two-layer sample player: every key plays two sounds at once, each with its own "
                          "volume, tuning and pan, through filter, phaser, delay and reverb.",
                          {w * 0.1, big + 28, w * 0.8, text * 4}, text, NSTextAlignment::center);
        auto version = VersionLabel::create(CGRect{0, big + 28 + text * 4, w, text + 8});
        version->setFontColour(UIColor(187 / 255.0, 187 / 255.0, 187 / 255.0, 1));
        column->addSubview(version);
        const CGFloat y = design.height * 0.5, bw = phone ? 150 : 200, bh = phone ? 34 : 44;
        auto button = [&](const char* title, CGFloat x) {
            return PopUpStyle::button<PresetUIButton>(*column, title, {x, y, bw, bh});
        };
        c.contactButton = button("Contact Us", w / 2 - 1.5 * bw - 20);
        c.websiteButton = button("Website", w / 2 - bw / 2);
        c.moreAppsButton = button("More Apps", w / 2 + bw / 2 + 20);
        auto thumbnail = std::make_shared<UIImageView>(CGRect{w / 2 - bw / 2, y + bh + 20, bw, bw * 9 / 16});
        thumbnail->setBackgroundColor(UIColor(0.1, 0.1, 0.1, 1));
        thumbnail->setUserInteractionEnabled(true);
        thumbnail->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(self, &AboutController::videoThumbnailTapped));
        column->addSubview(thumbnail);
        auto video = PopUpStyle::button<PresetUIButton>(*column, "Watch the Video", {w / 2 - bw / 2, y + bh + 24 + bw * 9 / 16, bw, bh * 0.8});
        c.videoButton = video;
    };
    return s;
}

void AboutController::registerStoryboard() {
    if (UIStoryboard::isRegistered("About")) return;
    UIStoryboardDefinition def{"About", "AboutController", {}};
    def.scenes.push_back(scene(false));
    def.scenes.push_back(scene(true));
    UIStoryboard::registerStoryboard(def);
}
