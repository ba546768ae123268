#pragma once
// A code-drawn telephone keypad on a fixed 440 × 782 canvas: twelve round keys with their dial
// letters, a call and a busy button, and a display of the last ten keys pressed. Every press and
// release goes to the callback as (key, "down") and (key, "up").
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/uikit/UIBezierPath.hpp"
#include "platform/uikit/UIView.hpp"

class BRTelephoneView : public UIView {
public:
    using Callback = std::function<void(const std::string& key, const std::string& state)>;

    BRTelephoneView(CGRect frame, Callback callback);
    // Created in code only: these throw NSException.
    explicit BRTelephoneView(CGRect frame);
    explicit BRTelephoneView(const NSCoder& coder);

    // One key of 100 × 100 units at the context's origin.
    static void drawKey(const std::string& text, const std::string& numeral, bool isPressed);
    static void drawCenteredKey(const std::string& numeral, bool isPressed);

    const std::vector<std::string>& last10Presses() const { return last10Presses_; }
    const std::string& currentKey() const { return currentKey_; }
    const std::map<std::string, CGRect>& keyRects() const { return keyRects_; }

    void draw(const CGRect& rect) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;

private:
    void drawTelephone();
    std::map<std::string, CGRect> keyRects_;
    UIBezierPath callCirclePath, busyCirclePath;
    std::vector<std::string> last10Presses_ = std::vector<std::string>(10);
    std::string currentKey_;
    Callback callback_;
};
