#pragma once
// The framework's code-drawn piano keyboard: whole octaves and one closing C, several fingers (or
// the mouse) at once, polyphonic or monophonic, keys switched on from code that touches never
// release, and a delegate told of every key that starts or stops sounding by touch.
// Decided here: before the first draw (octave size 0 × 0) a touch gives no note; any touch on the
// closing key plays its C.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "brindle/midi/BRMIDIListener.hpp"
#include "platform/uikit/UIColor.hpp"
#include "platform/uikit/UIView.hpp"

// The user-interface module's own keyboard delegate, apart from the instrument's protocol of the
// same name.
namespace BrindleUI {
class BRKeyboardDelegate {
public:
    virtual ~BRKeyboardDelegate() = default;
    virtual void noteOn(std::uint8_t note) = 0;
    virtual void noteOff(std::uint8_t note) = 0;
};
}  // namespace BrindleUI

class BRKeyboardView : public UIView, public BRMIDIListener {
public:
    using Delegate = BrindleUI::BRKeyboardDelegate;
    static constexpr int baseMIDINote = 24;
    static const std::vector<std::string>& notesWithSharps();
    static const std::vector<int>& topKeyNotes();
    static const std::vector<int>& whiteKeyNotes();

    explicit BRKeyboardView(CGRect frame = {});
    explicit BRKeyboardView(const NSCoder& coder);
    BRKeyboardView(int width, int height, int firstOctave, int octaveCount, bool polyphonic);

    int octaveCount = 2;
    int firstOctave = 4;
    CGFloat topKeyHeightRatio = 0.55;
    UIColor polyphonicButton = UIColor::white();
    UIColor whiteKeyOff = UIColor::white();
    UIColor blackKeyOff = UIColor::black();
    UIColor keyOnColor = UIColor::red();
    std::weak_ptr<Delegate> delegate;
    CGFloat xOffset = 1;

    CGSize oneOctaveSize() const { return oneOctaveSize_; }
    const std::set<std::uint8_t>& onKeys() const { return onKeys_; }
    const std::set<std::uint8_t>& programmaticOnKeys() const { return programmaticOnKeys_; }
    bool polyphonicMode() const { return polyphonicMode_; }
    // Every assignment switches all sounding keys off.
    void setPolyphonicMode(bool p);

    void programmaticNoteOn(std::uint8_t note);
    void programmaticNoteOff(std::uint8_t note);

    CGSize intrinsicContentSize() const override { return {1024, 84}; }
    static bool requiresConstraintBasedLayout() { return true; }
    void prepareForInterfaceBuilder();
    void draw(const CGRect& rect) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

    // The note under a point of the view, or none.
    std::optional<std::uint8_t> noteFromTouchLocation(CGPoint point) const;
    int note(int octave, int semitone) const { return (firstOctave + octave) * 12 + semitone + baseMIDINote; }

private:
    void computeOctaveSize();
    std::vector<std::uint8_t> notesFromTouches(const UITouchSet* touches) const;
    void pressAdded(std::uint8_t note);
    void pressRemoved(std::uint8_t note, const UITouchSet* touches);
    void verifyTouches(const UITouchSet* touches);
    void drawOctaveCanvas(int octave);
    UIColor whiteKeyColor(int index, int octave) const;
    UIColor topKeyColor(int slice, int octave) const;
    void tell(bool on, std::uint8_t note);

    CGSize oneOctaveSize_{0, 0};
    std::set<std::uint8_t> onKeys_;
    std::set<std::uint8_t> programmaticOnKeys_;
    bool polyphonicMode_ = false;
};
