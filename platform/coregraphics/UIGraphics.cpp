/*
 * Keeps the current drawing context at the back of one process-wide stack of borrowed pointers, so
 * popping a nested pass brings the outer context back.
 */
#include "platform/coregraphics/UIGraphics.hpp"

#include <vector>

namespace {
std::vector<CGContext*>& contextStack() {
    static std::vector<CGContext*> stack;
    return stack;
}
}  // namespace

CGContext* UIGraphicsGetCurrentContext() {
    auto& s = contextStack();
    return s.empty() ? nullptr : s.back();
}

void UIGraphicsPushContext(CGContext& context) { contextStack().push_back(&context); }

void UIGraphicsPopContext() {
    auto& s = contextStack();
    if (!s.empty()) s.pop_back();
}
