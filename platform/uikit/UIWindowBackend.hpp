#pragma once
// Where a window's pixels go: an image in memory (headless, for tests and snapshots) or a
// desktop window (SDL2). The window paints into the backend's context and then presents the
// rectangles it painted.
#include <memory>
#include <vector>

#include "platform/coregraphics/CGCairoContext.hpp"

class UIWindowBackend {
public:
    virtual ~UIWindowBackend() = default;
    virtual CGFloat scale() const = 0;
    // Seconds between display refreshes.
    virtual double refreshInterval() const { return 1.0 / 60; }
    // The context to paint a frame into, sized to the window (points × scale).
    virtual CGCairoContext& context() = 0;
    // Shows the rectangles (points) painted since the last call.
    virtual void present(const std::vector<CGRect>&) {}
    virtual void resize(CGSize points) = 0;
};

// Paints into a Cairo image kept in memory.
class UIHeadlessBackend : public UIWindowBackend {
public:
    UIHeadlessBackend(CGSize points, CGFloat scale);
    CGFloat scale() const override { return scale_; }
    CGCairoContext& context() override { return *context_; }
    void resize(CGSize points) override;

private:
    CGFloat scale_;
    std::unique_ptr<CGCairoContext> context_;
};
