#pragma once
// The current graphics context of a drawing pass: a stack pushed and popped around each view's
// drawing. Decided here: outside a drawing pass there is none (null); main thread only.
#include "platform/coregraphics/CGContext.hpp"

CGContext* UIGraphicsGetCurrentContext();
void UIGraphicsPushContext(CGContext& context);
// Popping an empty stack does nothing.
void UIGraphicsPopContext();

// Makes `context` current for the life of the scope.
class UIGraphicsContextScope {
public:
    explicit UIGraphicsContextScope(CGContext& context) { UIGraphicsPushContext(context); }
    ~UIGraphicsContextScope() { UIGraphicsPopContext(); }
    UIGraphicsContextScope(const UIGraphicsContextScope&) = delete;
    UIGraphicsContextScope& operator=(const UIGraphicsContextScope&) = delete;
};
