/*
 * Draws the strip and keeps the outlines of its four touch areas, which touchesBegan then tests,
 * so a touch is matched against the layout of the last draw. Stop and play go straight to the
 * player. An arrow moves the index, stops the player, loads the file now named and restarts
 * playback if it was running when the touch arrived. Without a player a touch does nothing.
 */
#include "brindle/ui/BRResourcesAudioFileLoaderView.hpp"

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/ui/BRLoaderDrawing.hpp"
#include "brindle/ui/BRStylist.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NSException.hpp"

BRResourcesAudioFileLoaderView::BRResourcesAudioFileLoaderView(CGRect frame) : UIView(frame) { setDefaults(); }
BRResourcesAudioFileLoaderView::BRResourcesAudioFileLoaderView(const NSCoder& coder) : UIView(coder) { setDefaults(); }
BRResourcesAudioFileLoaderView::BRResourcesAudioFileLoaderView(std::shared_ptr<BRPlayer> player,
                                                               std::vector<std::string> filenames, CGRect frame)
    : BRResourcesAudioFileLoaderView(frame) {
    // The delegated constructor has already put in placeholder titles, so the given names must be
    // assigned after it. Nothing is loaded here: the first load waits for an arrow.
    player_ = std::move(player);
    titles_ = std::move(filenames);
}

void BRResourcesAudioFileLoaderView::setDefaults() {
    titles_ = {"File One", "File Two", "File Three"};
    setBackgroundColor(UIColor::clear());
    // Redraw mode repaints on a size change, which also rebuilds the touch outlines for the new
    // bounds.
    setContentMode(UIViewContentMode::redraw);
}

std::string BRResourcesAudioFileLoaderView::currentTitle() const {
    if (currentIndex_ < 0 || currentIndex_ >= std::int64_t(titles_.size())) return "";
    return titles_[std::size_t(currentIndex_)];
}

void BRResourcesAudioFileLoaderView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    auto t = touches.first();
    if (!t || !player_) return;
    // Read before any command reaches the player, because after the stop below it could no longer
    // tell whether to resume.
    const bool wasPlaying = player_->isPlaying();
    const CGPoint p = t->location(this);
    if (stopOuterPath.contains(p)) player_->stop();
    if (playOuterPath.contains(p)) player_->play();
    const bool up = upOuterPath.contains(p), down = downOuterPath.contains(p);
    if (!(up || down) || titles_.empty()) return;
    const auto count = std::int64_t(titles_.size());
    // An index beyond the list counts as 0 before the step: with three titles, 5 and the down
    // arrow give 1. Valid ends wrap, so 0 and up go through -1 to 2.
    if (currentIndex_ < 0 || currentIndex_ >= count) currentIndex_ = 0;
    if (up) currentIndex_ -= 1;
    if (down) currentIndex_ += 1;
    if (currentIndex_ < 0) currentIndex_ = count - 1;
    if (currentIndex_ >= count) currentIndex_ = 0;
    player_->stop();
    loadCurrent();
    if (wasPlaying) player_->play();
    setNeedsDisplay();
}

// Needs a player, which touchesBegan has checked. A null file and both exception types end in the
// log, so the caller carries on and redraws with the new title.
void BRResourcesAudioFileLoaderView::loadCurrent() {
    const std::string name = currentTitle();
    try {
        auto file = BRAudioFile::readFileName(name, BRAudioFile::BaseDirectory::resources);
        if (!file) {
            BRLog("Unable to load the resource audio file", name);
            return;
        }
        player_->load(std::shared_ptr<AVAudioFile>(file));
    } catch (const NSError& e) {
        BRLog("Unable to load the resource audio file", name, e.description());
    } catch (const NSException& e) {
        BRLog("Unable to load the resource audio file", name, e.reason());
    }
}

void BRResourcesAudioFileLoaderView::draw(const CGRect&) {
    drawAudioFileLoader(BRStylist::sharedInstance().colorForFalseValue(), currentTitle());
}

void BRResourcesAudioFileLoaderView::drawAudioFileLoader(const UIColor& stopColor, const std::string& fileName) {
    const double W = bounds().width(), H = bounds().height(), b = borderWidth_;
    const auto c = BRLoaderColors::resolve(bgColor_, textColor_, borderColor_);
    c.background.setFill();
    UIBezierPath(CGRect{b, b, W - 2 * b, H - 2 * b}).fill();
    // With W 440 and a border of 3, stop covers 3 to 60.2 and play 60.2 to 117.4, so the two areas
    // meet without overlapping.
    stopOuterPath = UIBezierPath(CGRect{b, b, 0.13 * W, H - 2 * b});
    stopColor.setFill();
    stopOuterPath.fill();
    c.foreground.setFill();
    UIBezierPath::roundedRect(CGRect{(0.13 * W - 0.5 * H) / 2 + 3, 0.25 * H, 0.5 * H, 0.5 * H}, 3).fill();
    playOuterPath = UIBezierPath(CGRect{0.13 * W + b, b, 0.13 * W, H - 2 * b});
    BRStylist::sharedInstance().colorForTrueValue().setFill();
    playOuterPath.fill();

    const CGRect R{(0.13 * W - 0.5 * H) / 2 + 2 * b + 0.13 * W, 0.25 * H, 0.5 * H, 0.5 * H};
    UIBezierPath tri;
    tri.move({R.minX() + 1.5, R.maxY()});
    tri.addLine({R.maxX() - 1.5, R.midY() + 1.5});
    // Both control points lie on the corner itself, so the curve rounds it off. The other two
    // corners are made the same way.
    tri.addCurve({R.maxX() - 1.5, R.midY() - 1.5}, {R.maxX(), R.midY()}, {R.maxX(), R.midY()});
    tri.addLine({R.minX() + 1.5, R.minY()});
    tri.addCurve({R.minX(), R.minY() + 1.5}, {R.minX(), R.minY()}, {R.minX(), R.minY()});
    tri.addLine({R.minX(), R.maxY() - 1.5});
    tri.addCurve({R.minX() + 1.5, R.maxY()}, {R.minX(), R.maxY()}, {R.minX(), R.maxY()});
    tri.close();
    c.foreground.setFill();
    c.foreground.setStroke();
    tri.fill();
    tri.stroke();

    BRStrokeLoaderDivider(0.13 * W + b, H, b, c.border);
    BRStrokeLoaderDivider(0.26 * W + b, H, b, c.border);
    auto arrows = BRDrawLoaderArrows(W, H, b, c.foreground);
    downOuterPath = arrows.down;
    upOuterPath = arrows.up;
    NSParagraphStyle left;
    left.alignment = NSTextAlignment::left;
    BRDrawTextCentredVertically(fileName, CGRect{130, 0, 300, 60}, {UIFont::boldSystemFont(24), c.foreground, left});
    // Stroked last so that the frame lies over the fills and dividers.
    BRStrokeLoaderBorder(W, H, b, c.border);
}
