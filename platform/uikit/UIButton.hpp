#pragma once
// A control showing a title and an image per state, drawn centred (image left of the title).
// Decided here: a state without its own title, colour or image uses the normal state's; while
// highlighted the content is drawn at alpha 0.5 (system buttons) or unchanged (custom ones);
// the title's font is `titleLabel()`'s. `isSelected` may be overridden.
#include <map>
#include <memory>
#include <string>

#include "platform/uikit/UIControl.hpp"
#include "platform/uikit/UIImage.hpp"
#include "platform/uikit/UILabel.hpp"

enum class UIButtonType : int { custom = 0, system = 1, detailDisclosure = 2, infoLight = 3, infoDark = 4, contactAdd = 5, close = 7 };

class UIButton : public UIControl {
public:
    explicit UIButton(CGRect frame = {}, UIButtonType type = UIButtonType::custom);
    explicit UIButton(const NSCoder& coder);
    static std::shared_ptr<UIButton> make(UIButtonType type) { return std::make_shared<UIButton>(CGRect{}, type); }

    UIButtonType buttonType() const { return type_; }
    void setTitle(std::optional<std::string> title, UIControlState state = UIControlState::normal);
    std::optional<std::string> title(UIControlState state) const;
    std::optional<std::string> currentTitle() const { return title(state()); }
    void setTitleColor(std::optional<UIColor> color, UIControlState state = UIControlState::normal);
    std::optional<UIColor> titleColor(UIControlState state) const;
    void setImage(std::shared_ptr<UIImage> image, UIControlState state = UIControlState::normal);
    std::shared_ptr<UIImage> image(UIControlState state) const;
    std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }

    void setHighlighted(bool h) override;
    CGSize intrinsicContentSize() const override;
    void draw(const CGRect& rect) override;

private:
    template <class T>
    static std::optional<T> lookup(const std::map<unsigned, T>& m, UIControlState s);
    UIButtonType type_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, UIColor> colors_;
    std::map<unsigned, std::shared_ptr<UIImage>> images_;
    std::shared_ptr<UILabel> titleLabel_;
};
