#pragma once
// A strip for stepping through preset names: a caption box (green once the view has chosen a
// preset, red with "None" until then), the current name, and up and down arrows that wrap
// around and report each chosen name.
// Decided here: an index left outside a shortened list is drawn as not loaded and the next arrow
// steps from index 0; an empty list shows no name and reports nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIBezierPath.hpp"
#include "platform/uikit/UIColor.hpp"
#include "platform/uikit/UIFont.hpp"
#include "platform/uikit/UIView.hpp"

class BRPresetLoaderView : public UIView {
public:
    using Callback = std::function<void(const std::string&)>;

    BRPresetLoaderView(std::vector<std::string> presets, CGRect frame, UIFont font, CGFloat fontSize,
                       std::int64_t initialIndex, Callback callback);
    explicit BRPresetLoaderView(CGRect frame);
    explicit BRPresetLoaderView(const NSCoder& coder);

    std::string label = "Preset";
    std::vector<std::string> presets;
    Callback callback = [](const std::string&) {};
    CGFloat fontSize = 24;
    UIFont font = UIFont::boldSystemFont(24);

    std::optional<UIColor> bgColor() const { return bgColor_; }
    void setBgColor(std::optional<UIColor> c) { bgColor_ = c, setNeedsDisplay(); }
    std::optional<UIColor> textColor() const { return textColor_; }
    void setTextColor(std::optional<UIColor> c) { textColor_ = c, setNeedsDisplay(); }
    std::optional<UIColor> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<UIColor> c) { borderColor_ = c, setNeedsDisplay(); }
    CGFloat borderWidth() const { return borderWidth_; }
    void setBorderWidth(CGFloat w) { borderWidth_ = w, setNeedsDisplay(); }

    std::int64_t currentIndex() const { return currentIndex_; }
    bool isPresetLoaded() const { return isPresetLoaded_; }

    void draw(const CGRect& rect) override;
    void drawPresetLoader(const std::string& presetName, bool isPresetLoaded);
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;

private:
    void wrap();
    bool indexValid() const { return currentIndex_ >= 0 && currentIndex_ < std::int64_t(presets.size()); }

    UIBezierPath presetOuterPath, upOuterPath, downOuterPath, turboScrollPath;
    std::int64_t currentIndex_ = 0;
    bool isPresetLoaded_ = false;
    std::optional<UIColor> bgColor_, textColor_, borderColor_;
    CGFloat borderWidth_ = 3;
};
