/*
 * Measures the table's peak once at construction, then paints background, border, centre line and
 * wave in that order, so the wave lies on top. Drawing moves the shared stylist's counter, so a
 * redraw of one view changes the colour the next caller gets.
 */
#include "brindle/ui/BRTableView.hpp"

#include "brindle/ui/BRStylist.hpp"
#include "brindle/ui/BRWaveformLayer.hpp"
#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/foundation/NSException.hpp"

BRTableView::BRTableView(std::shared_ptr<BRTable> table, CGRect frame) : UIView(frame), table_(std::move(table)) {
    if (table_ && table_->count() > 0) absmax_ = BRAbsoluteMaximum(&(*table_)[0], table_->size());
}

BRTableView::BRTableView(const NSCoder& coder) : UIView(coder) {
    throw NSException("NSInternalInconsistencyException", "init(coder:) has not been implemented");
}

void BRTableView::draw(const CGRect&) {
    CGContext* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    const double W = frame().width(), H = frame().height();
    ctx->setFillColor(BRStylist::sharedInstance().nextColor().cgColor());
    ctx->fill({0, 0, W, H});
    ctx->setStrokeColor(CGColor::black());
    ctx->setLineWidth(8);
    ctx->stroke({0, 0, W, H});
    ctx->setLineWidth(1);
    ctx->beginPath();
    ctx->move({0, H / 2});
    ctx->addLine({W, H / 2});
    ctx->strokePath();

    const std::int64_t n = table_ ? table_->count() : 0;
    if (n == 0) return;
    const auto& t = *table_;
    // A peak of 0 gives factor 0, which puts the wave on the centre line instead of dividing by
    // zero.
    const double k = absmax_ > 0 ? 1 / absmax_ : 0.0;
    ctx->setLineWidth(2);
    ctx->beginPath();
    ctx->move({0, H / 2 * (1 - t[0] * k)});
    // Dividing by n rather than n - 1 leaves room for one closing step back to the first value:
    // four values over width 100 fall at 0, 25, 50 and 75, and the closing point at 100.
    for (std::int64_t i = 1; i < n; ++i) ctx->addLine({W * double(i) / double(n), H / 2 * (1 - 0.9 * t[i] * k)});
    ctx->addLine({W, H / 2 * (1 - 0.9 * t[0] * k)});
    ctx->strokePath();
}
