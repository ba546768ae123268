#pragma once
// The screen: its size in points and its pixels per point.
// Decided here: the main screen's bounds are the key window's content size (1024 × 768 before
// there is one); its scale is the SDL display's DPI / 96 rounded to a whole number (at least 1),
// or BRINDLE_UI_SCALE when set; headless and in tests it is 1 unless set.
#include "platform/coregraphics/CGGeometry.hpp"

class UIScreen {
public:
    static UIScreen& main();
    CGRect bounds() const;
    CGFloat scale() const { return scale_; }
    CGFloat nativeScale() const { return scale_; }
    void setScale(CGFloat s) { scale_ = s > 0 ? s : 1; }
    void setDefaultSize(CGSize s) { size_ = s; }

private:
    UIScreen();
    CGFloat scale_ = 1;
    CGSize size_{1024, 768};
};
