/*
 * Walks a window's view tree and reports, as lines of text, what does not fit. `visit` goes down
 * from the window carrying the clipping in force, checks the text each visible view draws and
 * collects its controls. `presentations` and `overlaps` then work on that collected list, so they
 * must run after the walk. The three append to one shared list of problems.
 */
#include "platform/testing/UIFitCheck.hpp"

#include <cxxabi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/coregraphics/CGRecordingContext.hpp"
#include "platform/quartzcore/CALayer.hpp"
#include "platform/uikit/UIButton.hpp"
#include "platform/uikit/UIControl.hpp"
#include "platform/uikit/UILabel.hpp"
#include "platform/uikit/UIScrollView.hpp"
#include "platform/uikit/UITableView.hpp"
#include "platform/uikit/UITextField.hpp"
#include "platform/uikit/UIViewController.hpp"
#include "platform/uikit/UIWindow.hpp"

namespace {
// In points; `checkText` compares in device pixels and so multiplies it by the screen scale.
constexpr double kSlack = 0.75;
// Stands for "no clipping ancestor": so large that intersecting with it changes nothing, and
// recognised later by equality.
const CGRect kEverywhere{-1e9, -1e9, 2e9, 2e9};

std::string typeName(const UIView& v) {
    int status = 0;
    // The demangled name is allocated with malloc and belongs to the caller, hence the `free`,
    // which also accepts null. The mangled name is used when demangling fails.
    char* d = abi::__cxa_demangle(typeid(v).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && d ? d : typeid(v).name();
    std::free(d);
    return name;
}

std::string box(const CGRect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.1f×%.1f at (%.1f, %.1f)", r.width(), r.height(), r.minX(), r.minY());
    return buf;
}

// A view's own words: its text or title, for naming it.
std::string wordsOf(const UIView& v) {
    if (auto* l = dynamic_cast<const UILabel*>(&v)) return l->text();
    if (auto* b = dynamic_cast<const UIButton*>(&v)) return b->currentTitle().value_or("");
    return "";
}

std::string describeView(const UIView& v) {
    const std::string words = wordsOf(v);
    return typeName(v) + (words.empty() ? "" : " \"" + words + "\"");
}

// Each edge of `inner` may pass the matching edge of `outer` by up to `slack`, so rounding in
// layout is not reported.
bool within(const CGRect& inner, const CGRect& outer, double slack) {
    return inner.minX() >= outer.minX() - slack && inner.minY() >= outer.minY() - slack &&
           inner.maxX() <= outer.maxX() + slack && inner.maxY() <= outer.maxY() + slack;
}

// Whether a line may start at `at`: after a space, a hyphen, a slash or a zero-width space.
bool breaksBefore(const std::string& text, std::size_t at) {
    // Reads the byte before `at`, so `at` must be at least 1.
    const char c = text[at - 1];
    if (c == ' ' || c == '\n' || c == '\t' || c == '-' || c == '/') return true;
    // A zero-width space takes three bytes in UTF-8, so the three bytes before `at` are compared,
    // once that many exist.
    return at >= 3 && text.compare(at - 3, 3, "\u200B") == 0;
}

// State of one check. It holds references to the window, the options and the problem list, so it
// must not outlive them; `controls` is filled by `visit` in tree order.
struct Walk {
    UIWindow& window;
    const UIFitOptions& options;
    std::vector<std::string>& problems;
    struct Control {
        const UIView* view;
        CGRect visible;
        // Index, among the window's subviews, of the child this control lies under; it separates a
        // presentation from what is behind it.
        int group;
    };
    std::vector<Control> controls;

    // Starts at the superview, so a scroll view does not count as being inside itself.
    static bool inScroll(const UIView& v) {
        for (auto s = v.superview(); s; s = s->superview())
            if (dynamic_cast<const UIScrollView*>(s.get())) return true;
        return false;
    }

    static bool isControl(const UIView& v) {
        if (dynamic_cast<const UIControl*>(&v) || dynamic_cast<const UIScrollView*>(&v) ||
            dynamic_cast<const UITableViewReorderControl*>(&v))
            return true;
        // An empty label shows nothing, so it can neither overlap nor leave the window.
        auto* l = dynamic_cast<const UILabel*>(&v);
        return l && !l->text().empty();
    }

    // `clip`: what the clipping ancestors leave visible, in window points; `cutter`: the nearest
    // clipping ancestor that is not a scroll view (content leaving a scroll view scrolls).
    // `cutterBox` also bounds the text: what a scroll view hides of its content scrolls into view.
    void visit(const UIView& v, CGRect clip, const UIView* cutter, CGRect cutterBox, int group) {
        // Returning here skips the subviews too, since they are not seen either.
        if (v.isHidden() || v.alpha() < 0.01) return;
        const CGAffineTransform toWindow = v.transformToWindow();
        const CGRect extent = v.bounds().applying(toWindow);
        const CGRect visible = extent.intersection(clip);
        // Content scrolled out of view ends here with its subviews, so it is checked only as far
        // as it is showing.
        if (visible.isNull() || visible.isEmpty()) return;
        // The text's bound uses `cutterBox` and not `clip`, so a row half scrolled out is not
        // reported as clipped text, though the window's edge still counts.
        checkText(v, toWindow, extent.intersection(cutterBox).intersection(window.bounds()));
        if (isControl(v) && &v != &window) {
            controls.push_back({&v, visible, group});
            // Both values are also unset when no ancestor clips, so `inScroll` is needed to tell
            // scrolled content from a control placed straight in the window.
            if (cutterBox == kEverywhere && cutter == nullptr && inScroll(v)) {
                // Scrolled content: the scroll view shows what of it is in view.
            } else if (!within(extent, window.bounds(), kSlack))
                problems.push_back(describeView(v) + " leaves the window: " + box(extent));
            else if (cutter && !within(extent, cutterBox, kSlack))
                problems.push_back(describeView(v) + " is cut by " + typeName(*cutter) + ": " + box(extent) + " in " +
                                   box(cutterBox));
        }
        CGRect inner = clip;
        const UIView* nextCutter = cutter;
        CGRect nextCutterBox = cutterBox;
        if (v.clipsToBounds()) {
            // `clip` shrinks at each clipping view, scroll views included, because it tells what
            // is visible now.
            inner = clip.intersection(extent);
            if (!dynamic_cast<const UIScrollView*>(&v)) {
                nextCutter = &v;
                nextCutterBox = cutterBox.intersection(extent);
            } else {
                // A scroll view forgets the cutters outside it, since its content can be scrolled
                // into sight. A clipping view further in, such as a cell, becomes a cutter again.
                nextCutter = nullptr;
                nextCutterBox = kEverywhere;
            }
        }
        int i = 0;
        // The copy holds the children, so the loop stays valid if drawing changes the list.
        for (const auto& s : std::vector<std::shared_ptr<UIView>>(v.subviews())) {
            // The window's children each start a group with their index; deeper views pass on the
            // one they were given.
            visit(*s, inner, nextCutter, nextCutterBox, &v == &window ? i : group);
            ++i;
        }
    }

    // Draws the view's layer into a recording context and inspects the recorded text operations,
    // so the measured lines are those the drawing code laid out. `visible` comes in window points
    // and is turned into device pixels to match the recorded transforms.
    void checkText(const UIView& v, const CGAffineTransform& toWindow, const CGRect& visible) {
        const CGFloat scale = window.screenScale();
        CGRecordingContext rec(window.bounds().size, scale);
        rec.concatenate(toWindow);
        const_cast<UIView&>(v).layer()->draw(rec);
        const CGAffineTransform toDevice = CGAffineTransform::scale(scale, scale);
        const CGRect visibleDevice = visible.applying(toDevice);
        for (const auto& op : rec.operations(CGRecordedOperation::Kind::text)) {
            const std::string& text = op.text.text;
            const std::string name = typeName(v) + " text \"" + text + "\"";
            const CGAffineTransform& ctm = op.state.ctm;
            // The root of the determinant is the transform's mean scale, with the screen scale
            // divided out. On a scale 2 screen a view shrunk to half has a determinant of 1, which
            // gives 0.5, so a 16 pt font counts as 8 pixels and falls below the default minimum of
            // 9.
            const double userScale = std::sqrt(std::abs(ctm.a * ctm.d - ctm.b * ctm.c)) / scale;
            const double pixels = op.text.fontSize * userScale;
            if (pixels < options.minimumTextPixels - 1e-6) {
                char buf[64];
                std::snprintf(buf, sizeof buf, " is %.2f pixels high (font %.2f pt at %.3f)", pixels, op.text.fontSize,
                              userScale);
                problems.push_back(name + buf);
            }
            // The drawing's own clip, when one is set, is already in device pixels and narrows the
            // box further.
            CGRect allowed = op.state.clipBox ? op.state.clipBox->intersection(visibleDevice) : visibleDevice;
            CGRect laidOut = CGRect::null();
            for (std::size_t i = 0; i < op.lines.size(); ++i) {
                const auto& line = op.lines[i];
                // An empty line has no glyphs to clip and must not stretch the union.
                if (line.length == 0) continue;
                // Line boxes are relative to the rectangle the text was drawn in, so they are
                // moved to its origin.
                const CGRect r = line.logical.offsetBy(op.rect.minX(), op.rect.minY());
                laidOut = laidOut.isNull() ? r : laidOut.unionWith(r);
                // The first line cannot break a word. For "Settings" with a second line starting
                // at 4, the byte before is "t" and the one there is "i", so it is reported;
                // "left/right" starting at 5 follows a slash and passes.
                if (i > 0 && line.start > 0 && line.start < text.size() && !breaksBefore(text, line.start) &&
                    text[line.start] != ' ')
                    problems.push_back(name + " breaks inside a word: \"" + text.substr(0, line.start) + "\" / \"" +
                                       text.substr(line.start) + "\"");
            }
            // A text field's text scrolls within it.
            if (laidOut.isNull() || dynamic_cast<const UITextField*>(&v)) continue;
            // A text field leaves the loop before this point, but its font size and line breaks
            // have been checked.
            const CGRect device = laidOut.applying(ctm);
            if (!within(device, allowed, kSlack * scale))
                problems.push_back(name + " is clipped: its text needs " + box(device.applying(toDevice.inverted())) +
                                   ", its box shows " + box(allowed.applying(toDevice.inverted())) + " (drawn in " +
                                   box(op.rect) + " of the view's " + box(v.bounds()) + ")");
        }
    }

    // What a presentation shows stays in the root view's area and at its scale.
    void presentations() {
        const auto root = window.rootViewController();
        // Without a loaded root view placed directly in the window there is nothing to compare
        // with.
        if (!root || !root->isViewLoaded() || root->view()->superview().get() != &window) return;
        const UIView& rootView = *root->view();
        const CGAffineTransform rootToWindow = rootView.transformToWindow();
        const CGRect area = rootView.bounds().applying(rootToWindow);
        const auto& children = window.subviews();
        for (std::size_t i = 0; i < children.size(); ++i) {
            const UIView& child = *children[i];
            if (&child == &rootView || child.isHidden()) continue;
            const CGAffineTransform t = child.transformToWindow();
            // Compares the two axis scales with a small tolerance, since transforms combined in
            // different ways differ by rounding.
            if (std::abs(t.a - rootToWindow.a) > 1e-6 || std::abs(t.d - rootToWindow.d) > 1e-6) {
                char buf[128];
                std::snprintf(buf, sizeof buf, " is drawn at scale %.3f × %.3f, the root view at %.3f × %.3f", t.a, t.d,
                              rootToWindow.a, rootToWindow.d);
                problems.push_back("presentation " + describeView(child) + buf);
            }
            // The index matches the group given by `visit`, so the window's subviews must not
            // change between the two steps. The visible box is tested, so parts already clipped
            // away do not count.
            for (const auto& c : controls)
                if (c.group == int(i) && !within(c.visible, area, kSlack))
                    problems.push_back(describeView(*c.view) + " leaves the root view's area: " + box(c.visible) + " outside " +
                                       box(area));
        }
    }

    void overlaps() {
        auto ancestor = [](const UIView* a, const UIView* b) {
            for (auto s = b->superview(); s; s = s->superview())
                if (s.get() == a) return true;
            return false;
        };
        // Each pair is compared once, with `j` starting after `i`.
        for (std::size_t i = 0; i < controls.size(); ++i)
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                const auto& a = controls[i];
                const auto& b = controls[j];
                // A control inside another, such as a button in a scroll view, is expected to
                // share its area.
                if (a.group != b.group || ancestor(a.view, b.view) || ancestor(b.view, a.view)) continue;
                const CGRect shared = a.visible.intersection(b.visible);
                // Boxes that touch or share a sliver pass: one spanning x 0 to 100 and one
                // starting at 99.5 share 0.5, while a start at 98 shares 2 and is reported if the
                // heights also overlap by more than 1.
                if (shared.isNull() || shared.width() <= 1 || shared.height() <= 1) continue;
                problems.push_back(describeView(*a.view) + " " + box(a.visible) + " overlaps " + describeView(*b.view) + " " +
                                   box(b.visible));
            }
    }
};
}  // namespace

std::vector<std::string> fitProblems(UIWindow& window, const UIFitOptions& options) {
    // Pending layout is done first, so the walk reads final frames.
    window.layoutIfNeeded();
    std::vector<std::string> problems;
    Walk walk{window, options, problems, {}};
    walk.visit(window, window.bounds(), nullptr, kEverywhere, 0);
    walk.presentations();
    walk.overlaps();
    return problems;
}
