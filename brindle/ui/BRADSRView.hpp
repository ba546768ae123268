#pragma once
// A code-drawn attack–decay–sustain–release editor: four coloured shapes under an outline, and
// three touch areas (attack; decay with sustain; release) whose drags change the values by
// 1/1000 per point and report all four after every step.
#include <functional>
#include <string>

#include "platform/uikit/UIBezierPath.hpp"
#include "platform/uikit/UIColor.hpp"
#include "platform/uikit/UIView.hpp"

class BRADSRView : public UIView {
public:
    using Callback = std::function<void(double attack, double decay, double sustain, double release)>;

    explicit BRADSRView(Callback callback = nullptr);
    explicit BRADSRView(const NSCoder& coder);

    double attackDuration = 0.1;
    double decayDuration = 0.1;
    double sustainLevel = 0.5;
    double releaseDuration = 0.1;
    UIBezierPath decaySustainTouchAreaPath;
    UIBezierPath attackTouchAreaPath;
    UIBezierPath releaseTouchAreaPath;
    Callback callback;
    std::string currentDragArea;
    UIColor attackColor{0.767f, 0, 0, 1};
    UIColor decayColor{0.942f, 0.648f, 0, 1};
    UIColor sustainColor{0.32f, 0.8f, 0.616f, 1};
    UIColor releaseColor{0.72f, 0.519f, 0.888f, 1};
    UIColor bgColor;
    CGFloat curveStrokeWidth = 1;
    UIColor curveColor = UIColor::black();
    CGPoint lastPoint{0, 0};

    // The envelope's x and y positions for a size.
    struct Geometry {
        double S, aX, dX, sX, rX, eX, sY;
    };
    Geometry geometry(double width, double height) const;

    CGSize intrinsicContentSize() const override { return {440, 150}; }
    static bool requiresConstraintBasedLayout() { return true; }
    void prepareForInterfaceBuilder();
    void draw(const CGRect& rect) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;

private:
    void drawEnvelope(double width, double height);
};
