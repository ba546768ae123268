/*
 * Builds the about pane in code and gives its controls their actions. Registering puts a pad and a
 * phone scene into one storyboard; a scene makes the controller, its builder fills the view with a
 * scrolling column and sets the weak outlets, and viewDidLoad then hangs the actions on them. The
 * column holds its subviews in public members and works out their frames from its own size at each
 * layout. Mail goes through a composer that reports back to the controller, while the link
 * controls share one method.
 */
#include "tessaline/screens/AboutController.hpp"

#include "platform/uikit/UIAlertController.hpp"
#include "platform/uikit/UIApplication.hpp"
#include "platform/uikit/UIImageView.hpp"
#include "platform/uikit/UIScrollView.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/controls/SmallViews.hpp"
#include "tessaline/screens/PopUpStyle.hpp"

// The scene's builder must have filled the contact, website and more-apps outlets, which are used
// here without a test; the video button may be absent. One callback object serves the three link
// buttons, and the number a press delivers is ignored.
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

// The question is asked at each press, not when the pane loads, so the answer can change while the
// pane is open.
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

// Result and error are left unread: sent, cancelled or failed, the composer closes the same way.
void AboutController::mailComposeController(MFMailComposeViewController& controller, MFMailComposeResult,
                                            const std::optional<NSError>&) {
    controller.dismiss(true);
}

namespace {
// The about pane's column, laid out for the height it is given: title, description, version and
// the buttons at their sizes, the video's picture taking what is left (hidden when too little is);
// a pane lower than that scrolls.
class AboutColumn : public UIScrollView {
public:
    AboutColumn(bool phone) : UIScrollView(CGRect{}), phone_(phone) {}
    std::shared_ptr<UIView> title, text, version, thumbnail, video;
    std::vector<std::shared_ptr<UIView>> buttons;
    // The six view members and the button list must be set before the first layout, as the views
    // are used without a null test. Only the width and height of the bounds enter the frames, so
    // scrolling does not move the column within its content.
    void layoutSubviews() override {
        UIScrollView::layoutSubviews();
        const CGRect b = bounds();
        const CGFloat big = phone_ ? 24 : 32, line = phone_ ? 14 : 17, bw = phone_ ? 150 : 200, bh = phone_ ? 34 : 44;
        const CGFloat w = std::min<CGFloat>(b.width(), phone_ ? 736 : 964), x0 = (b.width() - w) / 2, gap = phone_ ? 6 : 12;
        const CGFloat textH = std::ceil(line * 1.25) * 3 + 4;
        // The height of everything but the picture, and it must add up the same steps as `y` does
        // below. On the phone: 5 gaps of 6, title 34, text 58, version 22, buttons 34 and video
        // button 27.2 make 205.2.
        const CGFloat fixed = gap + (big + 10) + gap + textH + std::ceil(line * 1.25) + 4 + gap + bh + gap + bh * 0.8 + gap;
        // The picture also costs a gap of its own. A phone pane 280 high leaves 280 - 205.2 - 6 =
        // 68.8; the cap is 150 * 9 / 16 = 84.375, at which the 16:9 picture is as wide as the
        // video button.
        const CGFloat picture = std::min(bw * 9 / 16, std::max<CGFloat>(0, b.height() - fixed - gap));
        CGFloat y = gap;
        title->setFrame({x0, y, w, big + 10});
        y += big + 10 + gap;
        text->setFrame({x0 + w * 0.05, y, w * 0.9, textH});
        y += textH;
        version->setFrame({x0, y, w, std::ceil(line * 1.25) + 4});
        y += std::ceil(line * 1.25) + 4 + gap;
        const CGFloat between = std::min<CGFloat>(20, (w - 3 * bw) / 4);
        const CGFloat bw3 = std::min(bw, (w - 4 * between) / 3);
        // Button 1 sits on the centre line and the others one width plus one space to either side.
        // With w = 736 on the phone the space is 20 and the width 150, so the left edges lie at
        // -245, -75 and 95 from the centre.
        for (std::size_t i = 0; i < buttons.size(); ++i)
            buttons[i]->setFrame({x0 + w / 2 + (CGFloat(i) - 1.5) * bw3 + (CGFloat(i) - 1) * between, y, bw3, bh});
        y += bh + gap;
        // Below 40 the picture gives up its place and its gap, and the video button moves up under
        // the row of buttons.
        thumbnail->setHidden(picture < 40);
        if (picture >= 40) {
            thumbnail->setFrame({x0 + w / 2 - picture * 8 / 9, y, picture * 16 / 9, picture});
            y += picture + gap;
        }
        video->setFrame({x0 + w / 2 - bw / 2, y, bw, bh * 0.8});
        y += bh * 0.8 + gap;
        // With the picture shown, `y` ends at or below the pane's height, so scrolling starts only
        // where the fixed parts alone are too high.
        setContentSize({b.width(), y});
    }

private:
    bool phone_;
};
}  // namespace

UIStoryboardScene AboutController::scene(bool phone) {
    UIStoryboardScene s;
    s.identifier = phone ? "iPhoneAboutController" : "AboutController";
    s.makeController = [](const NSCoder& coder) { return std::make_shared<AboutController>(coder); };
    // `phone` is captured by value because the builder runs after this function has returned. The
    // cast holds because the scene's own makeController makes an AboutController.
    s.buildView = [phone](UIViewController& vc) {
        auto& c = static_cast<AboutController&>(vc);
        auto self = std::static_pointer_cast<AboutController>(c.shared_from_this());
        UIView& root = *c.view();
        root.setBackgroundColor(PopUpStyle::background());
        auto column = std::make_shared<AboutColumn>(phone);
        column->setFrame(root.bounds());
        column->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
        root.addSubview(column);
        // These sizes must stay equal to `big` and `line` in AboutColumn::layoutSubviews, which
        // reserves the room for the texts from them.
        const CGFloat big = phone ? 24 : 32, text = phone ? 14 : 17;
        column->title = PopUpStyle::label(*column, "TESSALINE", {}, big, NSTextAlignment::center);
        auto description = PopUpStyle::label(*column,
                          "A two-layer sample player: every key plays two sounds at once, each with its own "
                          "volume, tuning and pan, through filter, phaser, delay and reverb.",
                          {}, text, NSTextAlignment::center);
        // 0 lifts the limit on lines; the column reserves the height of three.
        description->setNumberOfLines(0);
        column->text = description;
        auto version = VersionLabel::create(CGRect{});
        // The floating divisor matters: 187 / 255 in integers would be 0, not about 0.733.
        version->setFontColour(UIColor(187 / 255.0, 187 / 255.0, 187 / 255.0, 1));
        version->setFontSize(text);
        column->addSubview(version);
        column->version = version;
        c.contactButton = PopUpStyle::button<PresetUIButton>(*column, "Contact Us", {});
        c.websiteButton = PopUpStyle::button<PresetUIButton>(*column, "Website", {});
        c.moreAppsButton = PopUpStyle::button<PresetUIButton>(*column, "More Apps", {});
        column->buttons = {c.contactButton.lock(), c.websiteButton.lock(), c.moreAppsButton.lock()};
        auto thumbnail = std::make_shared<UIImageView>(CGRect{});
        thumbnail->setBackgroundColor(UIColor(0.1, 0.1, 0.1, 1));
        // Image views ignore touches by default, so without this the tap recognizer would not
        // fire.
        thumbnail->setUserInteractionEnabled(true);
        thumbnail->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(self, &AboutController::videoThumbnailTapped));
        column->addSubview(thumbnail);
        column->thumbnail = thumbnail;
        auto video = PopUpStyle::button<PresetUIButton>(*column, "Watch the Video", {});
        c.videoButton = video;
        column->video = video;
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
