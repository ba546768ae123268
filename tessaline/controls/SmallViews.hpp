#pragma once
// Small views the screens place: the version label, a styled link button, the sound picker's
// cell and a label rotated from the interface archive.
// Decided here: the version label pins its text label by autoresizing (no layout constraints
// here); its bundle is the main bundle unless one is given.
#include <memory>
#include <string>

#include "platform/uikit/UIButton.hpp"
#include "platform/uikit/UILabel.hpp"
#include "platform/uikit/UITableViewCell.hpp"

class NSBundle;

class VersionLabel : public UIView {
public:
    explicit VersionLabel(CGRect frame = {}, const NSBundle* bundle = nullptr);
    explicit VersionLabel(const NSCoder& coder);
    // Made in code: the label with its text label set up.
    static std::shared_ptr<VersionLabel> create(CGRect frame, const NSBundle* bundle = nullptr);
    void awakeFromNib() override { setUpTextLabel(); }
    void prepareForInterfaceBuilder() { setUpTextLabel(); }

    bool showBuild() const { return showBuild_; }
    void setShowBuild(bool s);
    CGFloat fontSize() const { return fontSize_; }
    void setFontSize(CGFloat s);
    UIColor fontColour() const { return fontColour_; }
    void setFontColour(const UIColor& c);
    const std::string& fontName() const { return fontName_; }
    void setFontName(std::string n);
    bool showVersionText() const { return showVersionText_; }
    void setShowVersionText(bool s);
    const std::string build;
    const std::string version;

    std::string displayText() const;
    std::shared_ptr<UILabel> textLabel();
    void setUpTextLabel();

private:
    void applyFont();
    bool showBuild_ = false;
    CGFloat fontSize_ = 22;
    UIColor fontColour_ = UIColor::black();
    std::string fontName_ = "Courier";
    bool showVersionText_ = false;
    std::shared_ptr<UILabel> textLabel_;
};

class UrlButton : public UIButton {
public:
    explicit UrlButton(const NSCoder& coder);
};

class CollectionViewCell : public UICollectionViewCell {
public:
    using UICollectionViewCell::UICollectionViewCell;
    std::weak_ptr<UILabel> soundLabel;
    void awakeFromNib() override;
    void setSelected(bool s, bool animated = false) override;
};

class RotatableLabel : public UILabel {
public:
    using UILabel::UILabel;
    // Turns the label by `degrees`; nothing is stored.
    void setRotation(int degrees);
    int rotation() const { return 0; }
};
