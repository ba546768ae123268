#pragma once
// The picker and pad drawing kits: four LFO glyphs laid out in fractions of the frame (no
// canvas), three stacked filter icons, a two-row waveform picker at fixed coordinates of the
// current context (drawn by no control), and the vertical pad's glowing touch point.
#include "tessaline/controls/DrawingKit.hpp"

class LFOPickerStyleKit {
public:
    enum Glyph { none = -1, sine = 0, square = 1, risingSawtooth = 2, fallingSawtooth = 3 };
    static void drawLFOWaveformPicker(const CGRect& frame, CGFloat fraction);
    // Which glyph a fraction lights.
    static Glyph litGlyph(CGFloat fraction);
    // The group rectangle the glyphs' fractions refer to.
    static CGRect groupRect(const CGRect& frame);
};

class FilterPickerStyleKit {
public:
    static constexpr CGSize canvas{42, 165};
    static void drawFilterIcons(const CGRect& frame, ResizingBehavior resizing, CGFloat controlValue);
};

class SynthWaveKit {
public:
    static void drawSynthWavePicker(CGFloat controlValue);
};

class TouchPointStyleKit {
public:
    static constexpr CGSize canvas{40, 57};
    static void drawTouchPoint(const CGRect& frame, ResizingBehavior resizing);
};
