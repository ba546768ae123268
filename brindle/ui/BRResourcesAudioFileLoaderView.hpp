#pragma once
// A transport strip for auditioning audio files among the bundle's resources: stop, play, the
// current file name, and up and down arrows that step through the names with wrap-around,
// loading each into the player and resuming when it was playing.
// Decided here: a load that fails is logged with the file name (the title still follows the
// arrow); an index outside a shortened list is drawn as no file and the next arrow steps from 0;
// an empty list shows no name and loads nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brindle/playback/BRPlayer.hpp"
#include "platform/uikit/UIBezierPath.hpp"
#include "platform/uikit/UIColor.hpp"
#include "platform/uikit/UIView.hpp"

class BRResourcesAudioFileLoaderView : public UIView {
public:
    BRResourcesAudioFileLoaderView(std::shared_ptr<BRPlayer> player, std::vector<std::string> filenames, CGRect frame);
    explicit BRResourcesAudioFileLoaderView(CGRect frame);
    explicit BRResourcesAudioFileLoaderView(const NSCoder& coder);

    std::optional<UIColor> bgColor() const { return bgColor_; }
    void setBgColor(std::optional<UIColor> c) { bgColor_ = c, setNeedsDisplay(); }
    std::optional<UIColor> textColor() const { return textColor_; }
    void setTextColor(std::optional<UIColor> c) { textColor_ = c, setNeedsDisplay(); }
    std::optional<UIColor> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<UIColor> c) { borderColor_ = c, setNeedsDisplay(); }
    CGFloat borderWidth() const { return borderWidth_; }
    void setBorderWidth(CGFloat w) { borderWidth_ = w, setNeedsDisplay(); }

    const std::shared_ptr<BRPlayer>& player() const { return player_; }
    const std::vector<std::string>& titles() const { return titles_; }
    std::int64_t currentIndex() const { return currentIndex_; }
    // The name drawn now; empty when the index names no entry.
    std::string currentTitle() const;

    void draw(const CGRect& rect) override;
    void drawAudioFileLoader(const UIColor& stopColor, const std::string& fileName);
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

private:
    void setDefaults();
    void loadCurrent();

    std::shared_ptr<BRPlayer> player_;
    UIBezierPath stopOuterPath, playOuterPath, upOuterPath, downOuterPath;
    std::int64_t currentIndex_ = 0;
    std::vector<std::string> titles_;
    std::optional<UIColor> bgColor_, textColor_, borderColor_;
    CGFloat borderWidth_ = 3;
};
