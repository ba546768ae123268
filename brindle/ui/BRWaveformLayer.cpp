/*
 * Keeps a table together with its peak and turns them into a path scaled to a given size. Setting
 * a table changes only the data; updateLayer() builds the path, and the setters for gain and
 * mirroring call it themselves. When no path can be built, the layer keeps the one it has.
 */
#include "brindle/ui/BRWaveformLayer.hpp"

#include <algorithm>
#include <cmath>

double BRAbsoluteMaximum(const float* v, std::size_t n) {
    // minmax_element on an empty range returns the end pointer, which must not be read.
    if (n == 0) return 1.0;
    auto [lo, hi] = std::minmax_element(v, v + n);
    return std::max<double>(*hi, std::fabs(*lo));
}

std::shared_ptr<BRWaveformLayer> BRWaveformLayer::create(std::vector<float> table, std::optional<UIColor> fill,
                                                         std::optional<UIColor> stroke,
                                                         std::optional<UIColor> background, float opacity,
                                                         bool isMirrored) {
    auto l = std::make_shared<BRWaveformLayer>();
    l->setTable(std::move(table));
    // Written directly, not through setIsMirrored(), so no path is built here; the caller follows
    // with updateLayer() once the size is known.
    l->mirrored_ = isMirrored;
    if (l->table_) l->absmax_ = BRAbsoluteMaximum(l->table_->data(), l->table_->size());
    l->setOpacity(opacity);
    l->setBackgroundColor(background ? std::optional(background->cgColor()) : std::nullopt);
    l->setStrokeColor(stroke ? std::optional(stroke->cgColor()) : std::nullopt);
    l->setLineWidth(0.5);
    l->setFillColor(fill ? fill->cgColor() : CGColor::black());
    l->setMasksToBounds(false);
    l->setOpaque(false);
    l->setDrawsAsynchronously(true);
    l->setShadowColor(CGColor::black());
    l->setShadowOpacity(0.4f);
    l->setShadowOffset({1, -1});
    l->setShadowRadius(2);
    return l;
}

void BRWaveformLayer::setIsMirrored(bool m) {
    mirrored_ = m;
    updateLayer();
}

void BRWaveformLayer::setGain(float g) {
    gain_ = g;
    updateLayer();
}

void BRWaveformLayer::setTable(std::optional<std::vector<float>> t) {
    if (!t) {
        table_.reset();
        return;
    }
    // Checked before anything is stored, so table and peak stay in step on refusal. An empty array
    // passes and sets the peak to 1.
    if (!std::all_of(t->begin(), t->end(), [](float v) { return std::isfinite(v); })) return;
    table_ = std::move(t);
    absmax_ = BRAbsoluteMaximum(table_->data(), table_->size());
}

void BRWaveformLayer::dispose() {
    if (table_) {
        table_->clear();
        absmax_ = 1.0;
    }
    table_.reset();
}

std::shared_ptr<CAAction> BRWaveformLayer::action(const std::string& key) const {
    // A null action makes Core Animation apply the change at once, without an implicit animation.
    return allowActions ? CAShapeLayer::action(key) : nullptr;
}

void BRWaveformLayer::updateLayer() { updateLayer(frame().size); }

void BRWaveformLayer::updateLayer(CGSize size) {
    if (size.width == 0 && size.height == 0) return;
    if (auto p = createPath(size)) setPath(std::move(*p));
}

std::optional<CGPath> BRWaveformLayer::createPath(CGSize size) const {
    if (isEmpty() || (size.width == 0 && size.height == 0)) return std::nullopt;
    const auto& t = *table_;
    const double W = size.width, H = size.height;
    const double half = mirrored_ ? H / 2 : H;
    const std::size_t n = t.size();
    const double wholeWidth = std::floor(std::max(W, 0.0));
    // At least 1, so n / w cannot divide by zero; the upper cap keeps the conversion to an integer
    // in range.
    const std::size_t w = wholeWidth < 2 ? 1 : static_cast<std::size_t>(std::min(wholeWidth, 1e15));
    // Whole-number step, never 0: 4096 values over width 300 give 13, which draws 316 values.
    const std::size_t step = w <= n ? n / w : 1;
    // The peak reaches three quarters of the available height at gain 1: with half = 50 that is
    // 37.5.
    const double scale = absmax_ > 0 ? half / absmax_ * 0.75 * gain_ : 0.0;
    CGPath sub;
    sub.move({0, 0});
    for (std::size_t i = 0; i < n; i += step)
        sub.addLine({double(i) / double(n) * W, scale * t[i]});
    sub.addLine({W, 0});
    if (!mirrored_) return sub;
    CGPath path;
    // The two copies map y to half + y and half - y, so their base lines coincide on the centre
    // line.
    path.addPath(sub, CGAffineTransform::translation(0, half));
    path.addPath(sub, CGAffineTransform{1, 0, 0, -1, 0, half});
    return path;
}
