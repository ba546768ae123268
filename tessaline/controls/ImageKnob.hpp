#pragma once
// The knobs of the parameter panes drawn as one frame of a film strip chosen by the position
// (`ImageKnob`; `DualImageKnob` stacks an indicator strip over an inset body strip), and the
// plain knob drawn in code (`FlatKnob`). A strip named S with N frames is the images S1 … SN.
// Decided here: frames are looked up in `imageBundle` (the main bundle when none) at the
// display scale of the knob's window, and looked up again when the knob moves to a window of
// another scale; missing frames are skipped.
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIImageView.hpp"
#include "tessaline/controls/MIDIKnob.hpp"

class NSBundle;

// The film strips the build draws (tools/tessaline-images): frames per strip and their size.
inline constexpr int kKnobStripFrames = 101;
inline constexpr CGFloat kKnobStripSize = 64;

class ImageKnob : public MIDIKnob {
public:
    explicit ImageKnob(CGRect frame = {});
    explicit ImageKnob(const NSCoder& coder);
    // Made in code: the knob with its image view in place.
    static std::shared_ptr<ImageKnob> create(CGRect frame);
    void awakeFromNib() override;

    int totalFrames() const { return totalFrames_; }
    void setTotalFrames(int n);
    const std::string& imageName() const { return imageName_; }
    void setImageName(std::string name);
    std::shared_ptr<UIImageView> imageView = std::make_shared<UIImageView>();
    std::vector<std::shared_ptr<UIImage>> imageArray;
    // Where the frames are looked up; for tests and tools.
    std::shared_ptr<NSBundle> imageBundle;

    virtual void loadImages();
    void layoutSubviews() override;
    // Frames loaded for another display scale are loaded again for the window's.
    void didMoveToWindow() override;
    void draw(const CGRect& rect) override;
    // The frame index `draw` picks for the current position.
    long frameIndex() const;

protected:
    // Adds the image views above what the knob holds (once).
    virtual void installImageViews();
    bool installed_ = false;
    std::shared_ptr<UIImage> lookUp(const std::string& name) const;
    int totalFrames_ = 0;
    std::string imageName_ = "knob02_";
    CGFloat loadedScale_ = 0;
};

class DualImageKnob : public ImageKnob {
public:
    using ImageKnob::ImageKnob;
    static std::shared_ptr<DualImageKnob> create(CGRect frame);

    std::string indicatorImageName = "knob_medium_scale_linear_";
    std::shared_ptr<UIImageView> indicatorView = std::make_shared<UIImageView>();
    std::vector<std::shared_ptr<UIImage>> indicatorArray;
    CGFloat knobInset = 8;

    void loadImages() override;
    void layoutSubviews() override;
    void draw(const CGRect& rect) override;

protected:
    void installImageViews() override;
};

class FlatKnob : public Knob {
public:
    using Knob::Knob;
    void draw(const CGRect& rect) override;
};
