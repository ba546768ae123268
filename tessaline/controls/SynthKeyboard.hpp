#pragma once
// The instrument's multi-touch keyboard: `octaveCount` octaves plus an extra C, touches turned
// into notes with velocities, hold (latch) and monophonic modes, and keys lit for MIDI notes.
// Decided here:
// - Touch sets are read in the order the touches began; a monophonic release presses again the
//   last remaining touch's note.
// - Only the keyboard's own touches count (a finger elsewhere on the window holds no key).
// - No note before the first drawing pass (octave width 0); any touch right of the extra C plays
//   that C; a note above 127 is drawn if lit but never sent; touch velocities are 1…127.
// - A cancelled touch (a pop-over opening, the window losing the pointer) releases its key at
//   once; in hold mode a cancel changes nothing, as a lift does not.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "brindle/internals/BRHelpers.hpp"
#include "platform/uikit/UIColor.hpp"
#include "platform/uikit/UIEvent.hpp"
#include "platform/uikit/UIView.hpp"

// The instrument's own keyboard listener (the framework's keyboard has another of this name).
class BRKeyboardDelegate {
public:
    virtual ~BRKeyboardDelegate() = default;
    virtual void noteOn(std::uint8_t note, std::uint8_t velocity, int offset) = 0;
    virtual void noteOff(std::uint8_t note, int offset) = 0;
};

enum class KeyboardVelocitySetting : int { fixed = 0, normal = 1, inverted = 2 };
std::optional<KeyboardVelocitySetting> keyboardVelocitySettingFromRaw(int raw);

// The area the root screen hides, shows and enables as a whole.
class KeyboardContainer : public UIView {
public:
    using UIView::UIView;
};

class SynthKeyboard : public UIView {
public:
    struct NoteData {
        std::uint8_t noteNumber = 0;
        std::uint8_t noteVelocity = 0;
        friend bool operator==(const NoteData&, const NoteData&) = default;
    };

    explicit SynthKeyboard(CGRect frame = {});
    explicit SynthKeyboard(const NSCoder& coder);

    int octaveCount = 2;
    int firstOctave() const { return firstOctave_; }
    void setFirstOctave(int o);
    CGFloat topKeyHeightRatio = 0.55;
    int labelMode = 2;
    UIColor polyphonicButton = UIColor::white();
    UIColor whiteKeyOff = UIColor::white();
    UIColor blackKeyOff{0.0667, 0.0667, 0.0667, 1};
    UIColor keyOnUserColor{0.78872, 0.78883, 0.78869, 1};
    UIColor keyOnColor{0.6667, 0.6667, 0.6667, 1};
    bool darkMode = false;
    std::weak_ptr<BRKeyboardDelegate> delegate;
    CGSize oneOctaveSize;
    CGFloat xOffset = 1;
    std::set<std::uint8_t> onKeys;
    CGFloat topKeyWidthIncrease = 4;
    bool holdMode = false;
    std::set<std::uint8_t> touchedNotes;
    static constexpr int baseMIDINote = 24;
    static constexpr CGFloat kSmallestLabelPoints = 9;
    bool polyphonicMode() const { return polyphonicMode_; }
    void setPolyphonicMode(bool p);
    static const std::vector<std::string> naturalNotes;
    static const std::vector<std::string> notesWithSharps;
    static const std::vector<int> topKeyNotes;
    static const std::vector<int> whiteKeyNotes;
    std::uint8_t currentVelocity = 70;
    KeyboardVelocitySetting velocitySetting = KeyboardVelocitySetting::fixed;
    static constexpr ClosedRange<double> verticalRange{0, 127};
    static constexpr double verticalTaper = 1;

    CGSize intrinsicContentSize() const override { return {1024, 84}; }
    void prepareForInterfaceBuilder();

    void pressAdded(std::uint8_t note, std::uint8_t velocity, bool sendToDelegate);
    void pressRemoved(std::uint8_t note, const UITouchSet* touches, bool sendToDelegate);
    void allNotesOff();
    std::optional<NoteData> noteFromTouchLocation(CGPoint location) const;
    std::vector<NoteData> notesFromTouches(const UITouchSet* touches) const;
    double velocityFromTouch(int note, CGFloat y) const;
    void verifyTouches(const UITouchSet* touches);

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

    // Drawing.
    void draw(const CGRect& rect) override;
    void drawOctaveCanvas(int octaveNumber);
    UIColor whiteKeyColor(int index, int octaveNumber);
    UIColor topKeyColor(int slice, int octaveNumber);
    void addLabels(int i, int octaveNumber, const CGRect& whiteKeysRect);

    // The extra C at the right end.
    int lastC() const { return (octaveCount + firstOctave_) * 12 + baseMIDINote; }

private:
    void setUp();
    void computeOctaveSize();
    bool isLit(int note) const { return note >= 0 && note <= 255 && onKeys.count(std::uint8_t(note)); }
    // The keyboard's own touches in the event (none without one).
    UITouchSet ownTouches(UIEvent* event) const;
    void sendNoteOn(std::uint8_t note, std::uint8_t velocity);
    void sendNoteOff(std::uint8_t note);

    int firstOctave_ = 3;
    bool polyphonicMode_ = false;
};
