#pragma once
// Table and collection cells: a content view, labels, selection state with a selected
// background, and (table cells) an accessory at the right edge.
// Decided here: the accessory takes 40 points at the right; the selected background shows
// while the cell is selected or highlighted, unless the selection style is none (table cells);
// the check mark is drawn in the tint colour, the disclosure chevron in grey 0.7.
#include <memory>
#include <string>

#include "platform/uikit/UILabel.hpp"
#include "platform/uikit/UIView.hpp"

enum class UITableViewCellStyle : int { defaultStyle = 0, value1 = 1, value2 = 2, subtitle = 3 };
enum class UITableViewCellAccessoryType : int { none = 0, disclosureIndicator = 1, detailDisclosureButton = 2, checkmark = 3, detailButton = 4 };
enum class UITableViewCellSelectionStyle : int { none = 0, blue = 1, gray = 2, defaultStyle = 3 };

// What table and collection cells share: the content view and the two backgrounds.
class UICellBase : public UIView {
public:
    explicit UICellBase(CGRect frame, std::string reuseIdentifier);
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    std::shared_ptr<UIView> contentView() const { return contentView_; }
    std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<UIView> v);
    std::shared_ptr<UIView> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<UIView> v);
    virtual bool isSelected() const { return selected_; }
    virtual void setSelected(bool s, bool animated = false);
    virtual bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h, bool animated = false);
    virtual void prepareForReuse();
    void layoutSubviews() override;

protected:
    virtual bool showsSelection() const { return true; }
    virtual CGRect contentFrame() const { return bounds(); }
    void updateBackgrounds();

private:
    std::string reuseIdentifier_;
    std::shared_ptr<UIView> contentView_;
    std::shared_ptr<UIView> backgroundView_;
    std::shared_ptr<UIView> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

class UITableViewCell : public UICellBase {
public:
    UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier, CGRect frame = {0, 0, 320, 44});
    static constexpr CGFloat kAccessoryWidth = 40;

    UITableViewCellStyle style() const { return style_; }
    std::shared_ptr<UILabel> textLabel() const { return textLabel_; }
    // None for the default style.
    std::shared_ptr<UILabel> detailTextLabel() const { return detailTextLabel_; }
    UITableViewCellAccessoryType accessoryType() const { return accessory_; }
    void setAccessoryType(UITableViewCellAccessoryType a);
    std::shared_ptr<UIView> accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<UIView> v);
    UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(UITableViewCellSelectionStyle s);
    // The width the table's reorder control takes at the right edge while it shows (0 when not):
    // the content view ends before it, as it ends before an accessory.
    CGFloat reorderControlWidth() const { return reorderControlWidth_; }
    void setReorderControlWidth(CGFloat width);
    void layoutSubviews() override;
    void draw(const CGRect& rect) override;

protected:
    bool showsSelection() const override { return selectionStyle_ != UITableViewCellSelectionStyle::none; }
    CGRect contentFrame() const override;

private:
    bool hasAccessory() const { return accessory_ != UITableViewCellAccessoryType::none || accessoryView_; }
    UITableViewCellStyle style_;
    std::shared_ptr<UILabel> textLabel_;
    std::shared_ptr<UILabel> detailTextLabel_;
    UITableViewCellAccessoryType accessory_ = UITableViewCellAccessoryType::none;
    std::shared_ptr<UIView> accessoryView_;
    UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyle::defaultStyle;
    CGFloat reorderControlWidth_ = 0;
};

class UICollectionViewCell : public UICellBase {
public:
    explicit UICollectionViewCell(CGRect frame = {}, std::string reuseIdentifier = {})
        : UICellBase(frame, std::move(reuseIdentifier)) {}
};
