/*
 * Shows a knob as one image out of a strip, chosen by the knob's position. Setting the frame count
 * or the name reloads the strip, and loading ends by calling draw, which puts the matching image
 * into the image view. The dual knob does the same with two strips that share one index. Views are
 * installed after construction, by create for knobs made in code and by awakeFromNib for archived
 * ones.
 */
#include "tessaline/controls/ImageKnob.hpp"

#include <cmath>

#include "platform/foundation/NSBundle.hpp"
#include "tessaline/controls/KnobStyleKits.hpp"

// During construction the virtual call stops at ImageKnob's own loadImages, even for a derived
// knob, and returns at once because totalFrames_ is still 0.
ImageKnob::ImageKnob(CGRect frame) : MIDIKnob(frame) { loadImages(); }
ImageKnob::ImageKnob(const NSCoder& coder) : MIDIKnob(coder) { loadImages(); }

std::shared_ptr<ImageKnob> ImageKnob::create(CGRect frame) {
    auto k = std::make_shared<ImageKnob>(frame);
    k->installImageViews();
    return k;
}

void ImageKnob::awakeFromNib() {
    MIDIKnob::awakeFromNib();
    installImageViews();
}

void ImageKnob::installImageViews() {
    if (installed_) return;
    installed_ = true;
    addSubview(imageView);
}

void ImageKnob::setTotalFrames(int n) {
    totalFrames_ = n;
    loadImages();
}

void ImageKnob::setImageName(std::string name) {
    imageName_ = std::move(name);
    loadImages();
}

std::shared_ptr<UIImage> ImageKnob::lookUp(const std::string& name) const {
    return UIImage::named(name, imageBundle.get(), traitCollection().displayScale);
}

void ImageKnob::didMoveToWindow() {
    MIDIKnob::didMoveToWindow();
    // With no frames there is nothing to reload, and an unchanged scale keeps the images already
    // loaded.
    if (window() && totalFrames_ > 0 && traitCollection().displayScale != loadedScale_) loadImages();
}

long ImageKnob::frameIndex() const { return long(std::trunc(knobValue() * (totalFrames_ - 1))); }

void ImageKnob::loadImages() {
    if (totalFrames_ <= 0) return;
    loadedScale_ = traitCollection().displayScale;
    imageArray.clear();
    for (int i = 1; i <= totalFrames_; ++i)
        if (auto image = lookUp(imageName_ + std::to_string(i))) imageArray.push_back(std::move(image));
    draw(bounds());
}

void ImageKnob::layoutSubviews() {
    MIDIKnob::layoutSubviews();
    imageView->setFrame({0, 0, bounds().width(), bounds().height()});
}

void ImageKnob::draw(const CGRect& rect) {
    MIDIKnob::draw(rect);
    const long k = frameIndex();
    // An index outside the loaded images leaves the current picture in place.
    if (k >= 0 && k < long(imageArray.size())) imageView->setImage(imageArray[std::size_t(k)]);
}

std::shared_ptr<DualImageKnob> DualImageKnob::create(CGRect frame) {
    auto k = std::make_shared<DualImageKnob>(frame);
    k->installImageViews();
    return k;
}

void DualImageKnob::installImageViews() {
    // This test must come before the base call, which sets installed_ itself. The indicator is
    // added second so that it lies over the body.
    if (installed_) return;
    ImageKnob::installImageViews();
    addSubview(indicatorView);
}

void DualImageKnob::loadImages() {
    if (totalFrames_ <= 0) return;
    loadedScale_ = traitCollection().displayScale;
    imageArray.clear();
    indicatorArray.clear();
    for (int i = 1; i <= totalFrames_; ++i) {
        auto body = lookUp(imageName_ + std::to_string(i));
        if (!body) continue;
        auto indicator = lookUp(indicatorImageName + std::to_string(i));
        // A frame is kept only when both images exist, so the two arrays stay equally long and one
        // index fits both.
        if (!indicator) continue;
        imageArray.push_back(std::move(body));
        indicatorArray.push_back(std::move(indicator));
    }
    draw(bounds());
}

void DualImageKnob::layoutSubviews() {
    // ImageKnob's layout is bypassed because it would stretch the body over the full bounds. With
    // inset 8, a 64 by 64 knob gets a body of 48 by 48 at (8, 17).
    MIDIKnob::layoutSubviews();
    const CGFloat w = bounds().width(), h = bounds().height(), i = knobInset;
    imageView->setContentMode(UIViewContentMode::scaleAspectFill);
    imageView->setFrame({i, 2 * i + 1, w - 2 * i, h - 2 * i});
    indicatorView->setContentMode(UIViewContentMode::scaleAspectFill);
    indicatorView->setFrame({0, 0, w, h});
}

void DualImageKnob::draw(const CGRect& rect) {
    ImageKnob::draw(rect);
    const long k = frameIndex();
    if (k >= 0 && k < long(indicatorArray.size())) indicatorView->setImage(indicatorArray[std::size_t(k)]);
}

void FlatKnob::draw(const CGRect&) {
    FlatKnobStyleKit::drawFlatKnob({0, 0, bounds().width(), bounds().height()}, ResizingBehavior::fitInFrame,
                                   knobValue());
}
