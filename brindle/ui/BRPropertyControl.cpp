/*
 * Keeps a control's value and its 0…1 position in step and turns the value into text. Touch
 * positions, random values and wheel notches go through setValue, which applies the range and the
 * allowed values and recomputes the position before asking for a redraw. setVal is the exception:
 * it moves the position alone and leaves the value as it was.
 */
#include "brindle/ui/BRPropertyControl.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "brindle/internals/BRLog.hpp"

namespace {
// True when `f` holds exactly one conversion and it takes a double.
bool takesOneDouble(const std::string& f) {
    // "%.2f %%" counts one conversion and passes, while a text with none is refused like one with
    // two. "%*f" fails too, since its star would make snprintf read a further argument.
    int conversions = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') continue;
        if (i + 1 < f.size() && f[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < f.size() && std::strchr("-+ #0", f[j])) ++j;
        while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) ++j;
        if (j < f.size() && f[j] == '.') {
            ++j;
            while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) ++j;
        }
        if (j < f.size() && f[j] == 'l') ++j;
        if (j >= f.size() || !std::strchr("fFeEgGaA", f[j])) return false;
        ++conversions;
        i = j;
    }
    return conversions == 1;
}
}  // namespace

std::string BRFormatValue(const std::string& format, double value) {
    const char* f = format.c_str();
    if (!takesOneDouble(format)) {
        BRLog("Refused value format", format);
        f = "%0.3f";
    }
    char buf[256];
    // snprintf returns the length the full text would have had, not what fitted, so a result of
    // 300 is cut to the 255 characters that buf holds beside the terminator.
    int n = std::snprintf(buf, sizeof buf, f, value);
    return n < 0 ? std::string() : std::string(buf, std::size_t(std::min(n, int(sizeof buf) - 1)));
}

BRPropertyControl::BRPropertyControl(std::string property, double value, ClosedRange<double> range, double taper,
                                     std::string format, CGRect frame, Callback callback)
    : UIView(frame),
      initialValue_(value),
      value_(value),
      range_(range),
      taper_(taper),
      property_(std::move(property)),
      format_(std::move(format)),
      callback_(std::move(callback)) {
    val_ = normalized(value_, range_, taper_);
    setNeedsDisplay();
}

BRPropertyControl::BRPropertyControl(CGRect frame) : UIView(frame) {}
BRPropertyControl::BRPropertyControl(const NSCoder& coder) : UIView(coder) {}

void BRPropertyControl::setValue(double v) {
    v = clamp(v, range_);
    if (!discreteValues_.empty()) {
        double best = 1000000;
        std::size_t index = 0;
        for (std::size_t i = 0; i < discreteValues_.size(); ++i) {
            double d = std::fabs(discreteValues_[i] - v);
            // The strict comparison keeps the earlier entry on a tie. With 0, 0.25 and 1 allowed,
            // 0.6 is 0.35 away from 0.25 and 0.4 from 1, so it becomes 0.25.
            if (d < best) {
                best = d;
                index = i;
            }
        }
        v = discreteValues_[index];
    }
    value_ = v;
    val_ = normalized(value_, range_, taper_);
    setNeedsDisplay();
}

void BRPropertyControl::setVal(double v) {
    val_ = v;
    setNeedsDisplay();
}

void BRPropertyControl::setRange(ClosedRange<double> r) {
    range_ = r;
    val_ = normalized(value_, range_, taper_);
    setNeedsDisplay();
}

void BRPropertyControl::setValueFromPosition(double position) { setValue(denormalized(position, range_, taper_)); }

double BRPropertyControl::randomize() {
    setValue(random(range_));
    setNeedsDisplay();
    return value_;
}

void BRPropertyControl::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    isDragging_ = true;
    // This call is virtual, so a subclass that overrides touchesMoved handles the first contact as
    // a move too.
    touchesMoved(touches, event);
}

void BRPropertyControl::touchesMoved(const UITouchSet&, UIEvent*) { setNeedsDisplay(); }

void BRPropertyControl::touchesEnded(const UITouchSet& touches, UIEvent*) {
    if (touches.empty()) return;
    isDragging_ = false;
    setNeedsDisplay();
}

void BRPropertyControl::scrollWheel(CGFloat dx, CGFloat dy) {
    double notches = dy + dx;
    if (notches == 0) return;
    setValue(value_ + 0.01 * (range_.upperBound - range_.lowerBound) * notches);
    // Reports the stored value, after clamping and snapping, not the raw sum.
    callback_(value_);
}
