#pragma once
// A row of equal segments with titles, at most one selected; a touch that ends inside a segment
// selects it and sends the value-changed actions when the selection changed.
// Decided here: segments share the width equally; the selection is drawn in the tint colour with
// the title in the background colour; a font set for the normal state serves every state that has
// none of its own; the selected index is −1 (`noSegment`) when none is selected, and setting an
// index outside the segments selects none.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIControl.hpp"
#include "platform/uikit/UIFont.hpp"

class UISegmentedControl : public UIControl {
public:
    static constexpr long noSegment = -1;
    explicit UISegmentedControl(std::vector<std::string> items = {}, CGRect frame = {});

    long numberOfSegments() const { return static_cast<long>(titles_.size()); }
    void insertSegment(const std::string& title, long at);
    void removeAllSegments();
    std::string titleForSegment(long index) const;
    void setTitle(const std::string& title, long forSegment);

    long selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(long index);

    // Only the font of the attributes is used.
    void setTitleTextAttributes(std::optional<UIFont> font, UIControlState state = UIControlState::normal);
    std::optional<UIFont> titleFont(UIControlState state = UIControlState::normal) const;

    UIColor tintColor{0.0, 0.48, 1.0, 1};
    // The segment under a point of the bounds; −1 outside.
    long segmentAt(CGPoint point) const;
    CGRect rectForSegment(long index) const;

    void draw(const CGRect& rect) override;
    bool beginTracking(UITouch& touch, UIEvent* event) override;
    void endTracking(UITouch* touch, UIEvent* event) override;

private:
    std::vector<std::string> titles_;
    std::map<unsigned, UIFont> fonts_;
    long selected_ = noSegment;
};
