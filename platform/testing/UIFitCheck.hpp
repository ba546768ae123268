#pragma once
// Checks that what a window shows fits where it is shown: every text a view draws is measured as
// Pango laid it out against the box it is drawn in, and the window's controls against each other
// and the window. Each problem is one line naming the view and its text.
// Decided here: text is clipped when a line's logical box leaves the view's bounds, a clip in
// force, a clipping ancestor or the window by more than 3/4 point (a text field's text scrolls in
// it and is not measured so); a break inside a word is a line that starts where neither the line
// before ends in a space, a hyphen, a slash or a zero-width space nor the line itself starts with
// a space; the size is the font's size in points at the view's scale (one point a pixel at screen
// scale 1). Controls are buttons and other controls, labels with text, scroll views and a table's
// reorder controls; two overlap when their visible boxes share more than a point each way, and
// only controls under the same child of the window (a presentation) are compared. A presentation
// must be drawn at the scale of the window's root view and its controls inside the root view's
// area.
#include <string>
#include <vector>

class UIWindow;

struct UIFitOptions {
    double minimumTextPixels = 9;
};

std::vector<std::string> fitProblems(UIWindow& window, const UIFitOptions& options = {});
