#pragma once
// The preset browser's rows. A preset row shows "bank ▸ program: name" (the parts it has), a
// favourite star, and while selected a 172-point strip of duplicate, rename and share buttons; a
// collection row shows "number: name" and while selected a 50-point strip with edit (banks but
// Favorites) and share (banks) buttons.
// Decided here: the strips are laid out at the right edge by the cells themselves; a button's
// answer goes to the cell's `onAction` with the button's name.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/NSLayoutConstraint.hpp"
#include "platform/uikit/UIButton.hpp"
#include "platform/uikit/UITableViewCell.hpp"
#include "tessaline/presets/InstrumentPreset.hpp"
#include "tessaline/presets/PresetCollection.hpp"

class PresetCell : public UITableViewCell {
public:
    static constexpr CGFloat kStripWidth = 172;
    PresetCell();
    std::optional<InstrumentPreset> preset;
    std::shared_ptr<UIButton> favoriteButton, duplicateButton, renameButton, shareButton;
    std::shared_ptr<UIView> buttonStrip = std::make_shared<UIView>();
    std::shared_ptr<NSLayoutConstraint> stripWidth;
    // "favorite", "duplicate", "rename" or "share".
    std::function<void(PresetCell&, const std::string&)> onAction;

    void configure(const std::optional<InstrumentPreset>& preset, std::optional<std::uint8_t> programNumber,
                   std::optional<std::uint8_t> bankNumber, bool isFavorite);
    void setSelected(bool s, bool animated = false) override;
    void layoutSubviews() override;

private:
    void build();
    bool built_ = false;
};

class PresetCollectionCell : public UITableViewCell {
public:
    static constexpr CGFloat kStripWidth = 50;
    PresetCollectionCell();
    std::shared_ptr<const PresetCollection> collection;
    std::optional<std::string> bankText;
    bool isEditable = false;
    std::shared_ptr<UIButton> editButton, shareButton;
    std::shared_ptr<UIView> editStrip = std::make_shared<UIView>();
    std::shared_ptr<NSLayoutConstraint> stripWidth;
    // "edit" or "share".
    std::function<void(PresetCollectionCell&, const std::string&)> onAction;

    void configure();
    void setSelected(bool s, bool animated = false) override;
    void layoutSubviews() override;

private:
    void build();
    bool built_ = false;
};
