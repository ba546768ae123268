/*
 * Draws the piano keys and turns touches into on and off messages for the delegate. draw()
 * refreshes the octave size that noteFromTouchLocation() also reads, so hit testing follows what
 * was last drawn. onKeys_ holds what is lit, and programmaticOnKeys_ marks keys switched on from
 * code, which verifyTouches() spares. The began, moved and ended handlers go through pressAdded()
 * and pressRemoved(), which report only real changes, then let verifyTouches() drop keys that no
 * finger is on.
 */
#include "brindle/ui/BRKeyboardView.hpp"

#include <algorithm>
#include <cmath>

#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/uikit/UIEvent.hpp"

const std::vector<std::string>& BRKeyboardView::notesWithSharps() {
    static const std::vector<std::string> names{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return names;
}
// Semitones of 28 equal slices across an octave's upper part, four to a white key. Slices 3 and 4
// both give 1, so C# straddles the border of C and D.
const std::vector<int>& BRKeyboardView::topKeyNotes() {
    static const std::vector<int> slices{0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5,
                                         5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 11};
    return slices;
}
const std::vector<int>& BRKeyboardView::whiteKeyNotes() {
    static const std::vector<int> keys{0, 2, 4, 5, 7, 9, 11};
    return keys;
}

BRKeyboardView::BRKeyboardView(CGRect frame) : UIView(frame) { setMultipleTouchEnabled(true); }
BRKeyboardView::BRKeyboardView(const NSCoder& coder) : UIView(coder) { setMultipleTouchEnabled(true); }
BRKeyboardView::BRKeyboardView(int width, int height, int first, int count, bool polyphonic)
    : UIView(CGRect{0, 0, double(width), double(height)}) {
    // The count must be set before computeOctaveSize() reads it. Sizing here lets touches find
    // notes before the first draw.
    firstOctave = first;
    octaveCount = count;
    computeOctaveSize();
    setMultipleTouchEnabled(true);
    polyphonicMode_ = polyphonic;
}

// Integer division: width 1024 with 2 octaves gives 512 - 1024 / 28 = 512 - 36 = 476, leaving 72
// on the right for the closing key. max() keeps a count of 0 from dividing by zero.
void BRKeyboardView::computeOctaveSize() {
    const long W = long(std::trunc(frame().width())), H = long(std::trunc(frame().height()));
    const long n = std::max(octaveCount, 1);
    oneOctaveSize_ = {double(W / n - W / (7 * n * n)), double(H)};
}

void BRKeyboardView::prepareForInterfaceBuilder() {
    computeOctaveSize();
    setContentMode(UIViewContentMode::redraw);
    setClipsToBounds(true);
}

void BRKeyboardView::tell(bool on, std::uint8_t note) {
    if (auto d = delegate.lock()) on ? d->noteOn(note) : d->noteOff(note);
}

void BRKeyboardView::setPolyphonicMode(bool p) {
    polyphonicMode_ = p;
    // A copy, so a delegate that changes the keys during the calls cannot upset the loop. Keys lit
    // from code are reported off too.
    const auto sounding = onKeys_;
    for (auto n : sounding) tell(false, n);
    onKeys_.clear();
    setNeedsDisplay();
}

// Lights the key without telling the delegate.
void BRKeyboardView::programmaticNoteOn(std::uint8_t note) {
    programmaticOnKeys_.insert(note);
    onKeys_.insert(note);
    setNeedsDisplay();
}

void BRKeyboardView::programmaticNoteOff(std::uint8_t note) {
    programmaticOnKeys_.erase(note);
    onKeys_.erase(note);
    setNeedsDisplay();
}

UIColor BRKeyboardView::whiteKeyColor(int index, int octave) const {
    return onKeys_.count(std::uint8_t(note(octave, whiteKeyNotes()[index]))) ? keyOnColor : whiteKeyOff;
}

// Slices of natural notes are fully transparent, so the white key painted before them shows
// through.
UIColor BRKeyboardView::topKeyColor(int slice, int octave) const {
    const int s = topKeyNotes()[slice];
    if (notesWithSharps()[s].find('#') == std::string::npos) return UIColor::white(1, 0);
    return onKeys_.count(std::uint8_t(note(octave, s))) ? keyOnColor : blackKeyOff;
}

void BRKeyboardView::drawOctaveCanvas(int k) {
    CGContext* ctx = UIGraphicsGetCurrentContext();
    const double ow = oneOctaveSize_.width, oh = oneOctaveSize_.height;
    // This black ground stays visible as the one-point gaps between white keys. The top slices
    // must be painted last, over the white keys.
    ctx->setFillColor(CGColor::black());
    ctx->fill({k * ow, 0, ow, oh});
    for (int i = 0; i < 7; ++i) {
        ctx->setFillColor(whiteKeyColor(i, k).cgColor());
        ctx->fill({k * ow + xOffset + i * ow / 7, 1, ow / 7 - 1, oh - 2});
    }
    for (int j = 0; j < 28; ++j) {
        ctx->setFillColor(topKeyColor(j, k).cgColor());
        ctx->fill({k * ow + xOffset + j * ow / 28, 1, ow / 28, oh * topKeyHeightRatio});
    }
}

void BRKeyboardView::draw(const CGRect&) {
    computeOctaveSize();
    CGContext* ctx = UIGraphicsGetCurrentContext();
    if (!ctx || octaveCount < 1) return;
    const int n = octaveCount;
    for (int k = 0; k < n; ++k) drawOctaveCanvas(k);
    const double ow = oneOctaveSize_.width, oh = oneOctaveSize_.height;
    const double W = std::trunc(frame().width());
    const double tw = W - (7 * n - 1) * (ow / 7) - 1;
    ctx->setFillColor(CGColor::black());
    ctx->fill({n * ow, 0, tw, oh});
    ctx->setFillColor(whiteKeyColor(0, n).cgColor());
    ctx->fill({n * ow + xOffset, 1, tw, oh - 2});
}

// In a 1024 by 84 view with the default settings, (60.5, 20) lies above 84 * 0.55 = 46.2, so it
// falls in slice 59.5 / 17 = 3, semitone 1, note (4 + 0) * 12 + 1 + 24 = 73.
std::optional<std::uint8_t> BRKeyboardView::noteFromTouchLocation(CGPoint p) const {
    const double ow = oneOctaveSize_.width, oh = oneOctaveSize_.height;
    if (ow <= 0 || oh <= 0 || octaveCount < 1) return std::nullopt;  // not drawn yet
    const CGRect b = bounds();
    if (p.x < b.minX() || p.x > b.maxX() || p.y < b.minY() || p.y > b.maxY()) return std::nullopt;
    const int k = int(std::trunc((p.x - xOffset) / ow));
    int n;
    if (k >= octaveCount) {
        n = note(octaveCount, 0);  // the closing key has one note across its width
    } else if (p.y > oh * topKeyHeightRatio) {
        const int slot = std::clamp(int(std::trunc((p.x - xOffset - k * ow) / (ow / 7))), 0, 6);
        n = note(k, whiteKeyNotes()[slot]);
    } else {
        const int slot = std::clamp(int(std::trunc((p.x - xOffset - k * ow) / (ow / 28))), 0, 27);
        n = note(k, topKeyNotes()[slot]);
    }
    // Checked before narrowing, or an extreme firstOctave would wrap round to a wrong note.
    if (n < 0 || n > 255) return std::nullopt;
    return std::uint8_t(n);
}

std::vector<std::uint8_t> BRKeyboardView::notesFromTouches(const UITouchSet* touches) const {
    std::vector<std::uint8_t> out;
    if (!touches) return out;
    for (auto& t : *touches)
        if (auto n = noteFromTouchLocation(t->location(this))) out.push_back(*n);
    return out;
}

// Monophonic mode first silences the other keys, passing no touches so that pressRemoved() presses
// nothing in their place. A second finger on a sounding key inserts nothing and sends nothing.
void BRKeyboardView::pressAdded(std::uint8_t n) {
    if (!polyphonicMode_) {
        const auto sounding = onKeys_;
        for (auto other : sounding)
            if (other != n) pressRemoved(other, nullptr);
    }
    if (onKeys_.insert(n).second) tell(true, n);
}

// In monophonic mode the highest key still under a finger takes over: with C and E held, lifting E
// sounds C again. The released note is erased from the candidates because the lifted touch may
// still be in the set.
void BRKeyboardView::pressRemoved(std::uint8_t n, const UITouchSet* touches) {
    if (!onKeys_.erase(n)) return;
    tell(false, n);
    if (polyphonicMode_) return;
    auto rest = notesFromTouches(touches);
    std::erase(rest, n);
    if (!rest.empty()) pressAdded(*std::max_element(rest.begin(), rest.end()));
}

// A null set counts as no fingers, so only keys switched on from code stay lit.
void BRKeyboardView::verifyTouches(const UITouchSet* touches) {
    const auto held = notesFromTouches(touches);
    const auto sounding = onKeys_;
    for (auto n : sounding)
        if (std::find(held.begin(), held.end(), n) == held.end() && !programmaticOnKeys_.count(n))
            pressRemoved(n, nullptr);
}

namespace {
const UITouchSet* all(UIEvent* e) { return e ? &e->allTouches() : nullptr; }
}  // namespace

void BRKeyboardView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    for (auto n : notesFromTouches(&touches)) pressAdded(n);
    verifyTouches(all(event));
    setNeedsDisplay();
}

void BRKeyboardView::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    for (auto& t : touches) {
        auto now = noteFromTouchLocation(t->location(this));
        auto before = noteFromTouchLocation(t->previousLocation(this));
        if (now && now != before) {
            // Pressing comes before verifyTouches() releases the old key, so a polyphonic slide
            // from C to D reports on 72, on 74, off 72.
            pressAdded(*now);
            setNeedsDisplay();
        }
    }
    verifyTouches(all(event));
}

void BRKeyboardView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    for (auto& t : touches) {
        auto n = noteFromTouchLocation(t->location(this));
        // A finger lifted outside the keys has no note; verifyTouches() below deals with what it
        // left sounding.
        if (!n || !event) continue;
        bool heldElsewhere = false;
        // Another finger on the same key keeps it sounding, so lifting one of two sends no off.
        for (auto& other : event->allTouches())
            if (other != t && noteFromTouchLocation(other->location(this)) == n) heldElsewhere = true;
        if (!heldElsewhere) pressRemoved(*n, &event->allTouches());
    }
    verifyTouches(all(event));
    setNeedsDisplay();
}

void BRKeyboardView::touchesCancelled(const UITouchSet&, UIEvent* event) { verifyTouches(all(event)); }
