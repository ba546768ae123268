#pragma once
// Draws one wave table over a background that takes the stylist's next colour at every redraw,
// with a black centre line; positive values lie above it.
// Decided here: an empty table, or one of zeros, draws the background and a flat centre line.
#include <memory>

#include "brindle/tables/BRTable.hpp"
#include "platform/uikit/UIView.hpp"

class BRTableView : public UIView {
public:
    BRTableView(std::shared_ptr<BRTable> table, CGRect frame);
    // Interface files are not supported: throws NSException.
    explicit BRTableView(const NSCoder& coder);

    const std::shared_ptr<BRTable>& table() const { return table_; }
    double absmax() const { return absmax_; }
    void draw(const CGRect& rect) override;

private:
    std::shared_ptr<BRTable> table_;
    double absmax_ = 1.0;
};
