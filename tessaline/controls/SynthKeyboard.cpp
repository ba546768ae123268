/*
 * Turns touches on a drawn keyboard into note-on and note-off calls for the delegate and paints
 * the keys. A touch location becomes a note number and velocity; pressAdded and pressRemoved then
 * change onKeys, the keys that are on, and tell the delegate. touchedNotes separately records
 * notes pressed by fingers, so verifyTouches can release those no finger covers any more; in hold
 * mode lifting a finger releases nothing. Drawing and hit testing share oneOctaveSize, so it must
 * be computed before touches can find a key.
 */
#include "tessaline/controls/SynthKeyboard.hpp"

#include <algorithm>
#include <cmath>

#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/uikit/NSStringDrawing.hpp"
#include "platform/uikit/UIBezierPath.hpp"
#include "platform/uikit/UITouch.hpp"
#include "tessaline/presets/SettingRanges.hpp"

const std::vector<std::string> SynthKeyboard::naturalNotes{"C", "D", "E", "F", "G", "A", "B"};
const std::vector<std::string> SynthKeyboard::notesWithSharps{"C",  "C#", "D",  "D#", "E",  "F",
                                                              "F#", "G",  "G#", "A",  "A#", "B"};
// An octave's upper part is cut into 28 slices, four to a white key. A black key owns the two
// slices around a white-key boundary: C# has slices 3 and 4. Lookups clamp the index to 0…27, so
// the length must stay 28.
const std::vector<int> SynthKeyboard::topKeyNotes{0, 0, 0, 1, 1, 2, 2, 3, 3, 4,  4,  4,  5,  5,
                                                  5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 11};
const std::vector<int> SynthKeyboard::whiteKeyNotes{0, 2, 4, 5, 7, 9, 11};

std::optional<KeyboardVelocitySetting> keyboardVelocitySettingFromRaw(int raw) {
    if (raw < 0 || raw > 2) return std::nullopt;
    return KeyboardVelocitySetting(raw);
}

namespace {
const UIColor kDownColor{0.45998, 0.46062, 0.47960, 1};
const UIColor kDarkWhiteKey{0.13333, 0.13333, 0.13333, 1};
const UIColor kDarkBlackKey{0.25820, 0.27830, 0.29084, 1};
const UIColor kLightBlackKey{0.0667, 0.0667, 0.0667, 1};
const UIColor kLightLabel{130 / 255.0, 130 / 255.0, 135 / 255.0, 1};
const UIColor kDarkLabel{81 / 255.0, 86 / 255.0, 93 / 255.0, 1};
constexpr UIRectCorner kBottomCorners = UIRectCorner::bottomLeft | UIRectCorner::bottomRight;
}  // namespace

SynthKeyboard::SynthKeyboard(CGRect frame) : UIView(frame) { setUp(); }
SynthKeyboard::SynthKeyboard(const NSCoder& coder) : UIView(coder) { setUp(); }

// Without this a UIView gets only the first finger, and chords could not be played.
void SynthKeyboard::setUp() { setMultipleTouchEnabled(true); }

void SynthKeyboard::prepareForInterfaceBuilder() {
    computeOctaveSize();
    setContentMode(UIViewContentMode::redraw);
    setClipsToBounds(true);
}

void SynthKeyboard::setFirstOctave(int o) {
    firstOctave_ = o;
    setNeedsDisplay();
}

void SynthKeyboard::setPolyphonicMode(bool p) {
    polyphonicMode_ = p;
    allNotesOff();
}

void SynthKeyboard::computeOctaveSize() {
    const long w = long(bounds().width()), h = long(bounds().height());
    const long n = std::max(1, octaveCount);  // a count of 0 would divide by zero
    // Each octave gives up a share of its width so that one more white key, the closing C, fits at
    // the right. In whole points, 700 wide with 2 octaves gives 350 - 25 = 325: the octaves take
    // 650 and leave 50.
    const long ow = w / n - w / (n * n * 7);
    oneOctaveSize = {CGFloat(ow), CGFloat(h)};
}

void SynthKeyboard::sendNoteOn(std::uint8_t note, std::uint8_t velocity) {
    if (auto d = delegate.lock()) d->noteOn(note, velocity, 0);
}

void SynthKeyboard::sendNoteOff(std::uint8_t note) {
    if (auto d = delegate.lock()) d->noteOff(note, 0);
}

// MARK: notes

std::optional<SynthKeyboard::NoteData> SynthKeyboard::noteFromTouchLocation(CGPoint p) const {
    const CGRect b = bounds();
    if (!(p.x >= b.minX() && p.x < b.maxX() && p.y >= b.minY() && p.y < b.maxY())) return std::nullopt;
    const CGFloat ow = oneOctaveSize.width;
    if (ow <= 0) return std::nullopt;  // not drawn yet
    // With ow 280 and xOffset 0, x 315 is octave 1 with 35 left over: in the lower part 35 / 40 is
    // white key 0, a C, and in the upper part 35 / 10 is slice 3, a C#. The clamps raise a
    // negative remainder to the first key.
    const int octave = int(std::trunc((p.x - xOffset) / ow));
    const CGFloat xIn = p.x - xOffset - ow * octave;
    const int base = (octave + firstOctave_) * 12;
    int note;
    if (p.y > oneOctaveSize.height * topKeyHeightRatio) {
        int index = std::clamp(int(std::trunc(xIn / (ow / 7))), 0, 6);
        note = base + whiteKeyNotes[std::size_t(index)] + baseMIDINote;
    } else {
        int index = std::clamp(int(std::trunc(xIn / (ow / 28))), 0, 27);
        note = base + topKeyNotes[std::size_t(index)] + baseMIDINote;
    }
    // Past the extra C nothing else is drawn: the whole strip plays that C.
    note = std::min(note, lastC());
    if (note < 0 || note > 127) return std::nullopt;
    if (velocitySetting == KeyboardVelocitySetting::fixed)
        return NoteData{std::uint8_t(note), std::uint8_t(SettingRanges::velocity.clamp(currentVelocity))};
    // A velocity of 0 would be a note-off: the key would light and nothing sound.
    const int v = std::clamp(int(std::trunc(velocityFromTouch(note, p.y))), 1, 127);
    return NoteData{std::uint8_t(note), std::uint8_t(v)};
}

double SynthKeyboard::velocityFromTouch(int note, CGFloat y) const {
    const int pc = ((note % 12) + 12) % 12;
    const bool white = std::find(whiteKeyNotes.begin(), whiteKeyNotes.end(), pc) != whiteKeyNotes.end();
    const double height = white ? bounds().height() : oneOctaveSize.height * topKeyHeightRatio;
    // d grows from the top of the key to its end. If verticalRange is 0…127 with a linear taper, a
    // touch three quarters down gives v 0.25 and e 31.75; the normal setting turns that into
    // 95.25, so playing lower is louder.
    const double d = height > 0 ? y / height : 1;
    const double v = clamp(1 - d, ClosedRange<double>{0, 1});
    const double e = denormalized(v, verticalRange, verticalTaper);
    return velocitySetting == KeyboardVelocitySetting::normal ? 127 - e : e;
}

std::vector<SynthKeyboard::NoteData> SynthKeyboard::notesFromTouches(const UITouchSet* touches) const {
    std::vector<NoteData> notes;
    if (!touches) return notes;
    for (const auto& t : *touches)
        if (auto n = noteFromTouchLocation(t->location(this))) notes.push_back(*n);
    return notes;
}

UITouchSet SynthKeyboard::ownTouches(UIEvent* event) const {
    UITouchSet own;
    if (!event) return own;
    // An event also carries touches that began in other views; counting them could keep keys on
    // for fingers that do not belong to this keyboard.
    for (const auto& t : event->allTouches())
        if (t->view().get() == this) own.insert(t);
    return own;
}

// MARK: press and release

void SynthKeyboard::pressAdded(std::uint8_t note, std::uint8_t velocity, bool sendToDelegate) {
    bool wasHeld = false;
    // In hold mode a second press of a key that is on releases it; wasHeld then keeps the code
    // below from switching it straight on again.
    if (holdMode && onKeys.count(note)) {
        wasHeld = true;
        pressRemoved(note, nullptr, true);
    }
    if (!polyphonicMode_) {
        // A copy, because pressRemoved erases from onKeys while the loop runs. The old note's off
        // goes out before the new note's on.
        const std::set<std::uint8_t> others = onKeys;
        for (std::uint8_t other : others)
            if (other != note) pressRemoved(other, nullptr, true);
    }
    if (!onKeys.count(note) && !wasHeld) {
        onKeys.insert(note);
        if (sendToDelegate) sendNoteOn(note, velocity);
    }
    setNeedsDisplay();
}

void SynthKeyboard::pressRemoved(std::uint8_t note, const UITouchSet* touches, bool sendToDelegate) {
    if (!onKeys.count(note)) return;
    onKeys.erase(note);
    if (sendToDelegate) sendNoteOff(note);
    if (!polyphonicMode_) {
        // With one note at a time, releasing a key returns to one still under a finger: hold C,
        // press E, lift E, and C sounds again. The lifted touch can still be in the set, so its
        // own note is removed first.
        std::vector<NoteData> remaining = notesFromTouches(touches);
        std::erase_if(remaining, [note](const NoteData& n) { return n.noteNumber == note; });
        if (!remaining.empty()) pressAdded(remaining.back().noteNumber, remaining.back().noteVelocity, true);
    }
    setNeedsDisplay();
}

void SynthKeyboard::allNotesOff() {
    for (std::uint8_t note : onKeys) sendNoteOff(note);
    onKeys.clear();
    setNeedsDisplay();
}

void SynthKeyboard::verifyTouches(const UITouchSet* touches) {
    // Only notes pressed by touch are candidates; a key that reached onKeys another way stays on.
    // The stale ones are gathered first because erasing from touchedNotes inside its own loop
    // would invalidate the iterator.
    std::set<std::uint8_t> current;
    for (const auto& n : notesFromTouches(touches)) current.insert(n.noteNumber);
    std::vector<std::uint8_t> stale;
    for (std::uint8_t note : touchedNotes)
        if (!current.count(note)) stale.push_back(note);
    for (std::uint8_t note : stale) {
        pressRemoved(note, nullptr, true);
        touchedNotes.erase(note);
    }
}

// MARK: touch phases

void SynthKeyboard::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    for (const auto& n : notesFromTouches(&touches)) {
        pressAdded(n.noteNumber, n.noteVelocity, true);
        touchedNotes.insert(n.noteNumber);
    }
    if (!holdMode) {
        UITouchSet all = ownTouches(event);
        verifyTouches(&all);
    }
    setNeedsDisplay();
}

void SynthKeyboard::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    for (const auto& t : touches) {
        auto now = noteFromTouchLocation(t->location(this));
        // A finger that slid off the keys presses nothing here; its old note is released by
        // verifyTouches below unless hold mode is on.
        if (!now) continue;
        auto before = noteFromTouchLocation(t->previousLocation(this));
        // Movement within one key must not press it again: in hold mode that would switch it off.
        if (before && before->noteNumber == now->noteNumber) continue;
        pressAdded(now->noteNumber, now->noteVelocity, true);
        touchedNotes.insert(now->noteNumber);
        setNeedsDisplay();
    }
    if (!holdMode) {
        UITouchSet all = ownTouches(event);
        verifyTouches(&all);
    }
}

void SynthKeyboard::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    if (holdMode) return;
    UITouchSet all = ownTouches(event);
    for (const auto& t : touches) {
        auto n = noteFromTouchLocation(t->location(this));
        if (!n || !event) continue;
        // Two fingers may rest on one key; lifting one must not silence it under the other.
        bool heldElsewhere = false;
        for (const auto& other : all) {
            if (other.get() == t.get()) continue;
            auto o = noteFromTouchLocation(other->location(this));
            if (o && o->noteNumber == n->noteNumber) heldElsewhere = true;
        }
        if (!heldElsewhere) {
            pressRemoved(n->noteNumber, &all, true);
            touchedNotes.erase(n->noteNumber);
        }
    }
    verifyTouches(&all);
    setNeedsDisplay();
}

void SynthKeyboard::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    if (holdMode) return;
    // The cancelled touches are still in the event: leave them out, or their keys would hang.
    UITouchSet remaining = ownTouches(event);
    for (const auto& t : touches) remaining.erase(t.get());
    verifyTouches(&remaining);
}

// MARK: drawing

void SynthKeyboard::draw(const CGRect&) {
    computeOctaveSize();
    for (int n = 0; n < octaveCount; ++n) drawOctaveCanvas(n);
    const CGFloat ow = oneOctaveSize.width, oh = oneOctaveSize.height, kw = ow / 7;
    const CGFloat w = CGFloat(long(bounds().width()));
    // For 700 points and 2 octaves kw is 46.43, so rem is 700 - 603.57 - 1 = 95.43. The strip
    // starts at 650, and half of rem gives the last C 47.7 points, close to the other white keys.
    const CGFloat rem = w - kw * (7 * octaveCount - 1) - 1;
    const CGFloat x0 = ow * octaveCount;
    UIColor::black().setFill();
    UIBezierPath(CGRect{x0, 0, rem, oh}).fill();
    const CGRect key{x0 + xOffset, 1, rem * 0.5, oh - 2};
    whiteKeyColor(0, octaveCount).setFill();
    UIBezierPath::roundedRect(key, kBottomCorners, {5, 5}).fill();
    addLabels(0, octaveCount, key);
}

void SynthKeyboard::drawOctaveCanvas(int n) {
    computeOctaveSize();
    const CGFloat ow = oneOctaveSize.width, oh = oneOctaveSize.height, kw = ow / 7, sw = ow / 28;
    // The black ground shows through the 1-point gap each white key leaves and so draws the
    // dividing lines.
    UIColor::black().setFill();
    UIBezierPath(CGRect{n * ow, 0, ow, oh}).fill();
    for (int i = 0; i < 7; ++i) {
        const CGRect key{ow * n + xOffset + kw * i, 1, kw - 1, oh - 2};
        whiteKeyColor(i, n).setFill();
        UIBezierPath::roundedRect(key, kBottomCorners, {5, 5}).fill();
        addLabels(i, n, key);
    }
    for (int j = 0; j < 28; ++j) {
        // Widening makes neighbouring slices overlap into one key. With sw 10 and an increase of
        // 4, slice 3 covers 28 to 42 and slice 4 covers 38 to 52, together one C#. They are
        // painted after the white keys they lie on.
        const CGRect slice{ow * n + xOffset + sw * j - topKeyWidthIncrease / 2, 1, sw + topKeyWidthIncrease,
                           oh * topKeyHeightRatio};
        topKeyColor(j, n).setFill();
        UIBezierPath::roundedRect(slice, kBottomCorners, {3, 3}).fill();
    }
}

// Both colour methods write keyOnColor, so each sets it before reading it; in light mode a value
// left by the other would be wrong, since only white keys take keyOnUserColor.
UIColor SynthKeyboard::whiteKeyColor(int index, int n) {
    if (darkMode) {
        whiteKeyOff = kDarkWhiteKey;
        keyOnColor = kDownColor;
    } else {
        whiteKeyOff = UIColor::white();
        keyOnColor = keyOnUserColor;
    }
    const int note = (n + firstOctave_) * 12 + whiteKeyNotes[std::size_t(std::clamp(index, 0, 6))] + baseMIDINote;
    return isLit(note) ? keyOnColor : whiteKeyOff;
}

UIColor SynthKeyboard::topKeyColor(int slice, int n) {
    blackKeyOff = darkMode ? kDarkBlackKey : kLightBlackKey;
    keyOnColor = kDownColor;
    const int pc = topKeyNotes[std::size_t(std::clamp(slice, 0, 27))];
    if (notesWithSharps[std::size_t(pc)].find('#') == std::string::npos) return UIColor::white().withAlphaComponent(0);
    const int note = (n + firstOctave_) * 12 + pc + baseMIDINote;
    return isLit(note) ? keyOnColor : blackKeyOff;
}

void SynthKeyboard::addLabels(int i, int n, const CGRect& rect) {
    const UIColor color = darkMode ? kDarkLabel : kLightLabel;
    if (!((labelMode == 1 && i == 0) || labelMode == 2)) return;
    CGContext* context = UIGraphicsGetCurrentContext();
    static const std::optional<UIFont> font = UIFont::named("AvenirNextCondensed-Regular", 14);
    if (!context || !font) return;
    const NSString text = naturalNotes[std::size_t(std::clamp(i, 0, 6))] + std::to_string(firstOctave_ + n);
    // One line, in a smaller font where the key is narrow; a key too narrow for 9 points shows none.
    NSStringAttributes attributes{font, color, std::nullopt};
    const CGFloat room = rect.width() - 2, natural = text.size(attributes).width;
    if (natural > room) {
        // Rounding down to quarter points keeps the text within the room: 14 points, 10 wide, with
        // room for 8 gives 11.2 and then 11.
        const CGFloat size = std::floor(font->pointSize() * room / natural * 4) / 4;
        if (size < kSmallestLabelPoints) return;
        attributes.font = font->withSize(size);
    }
    const CGSize size = text.size(attributes);
    context->saveGState();
    context->clip(rect);
    text.draw(CGPoint{rect.midX() - size.width / 2, rect.maxY() - size.height - 6}, attributes);
    context->restoreGState();
}
