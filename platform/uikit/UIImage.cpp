/*
 * Finds PNG files, decodes them through a shared cache and wraps the bitmap with the scale that
 * converts pixels to points. Both named, which searches a bundle, and contentsOfFile, which takes
 * a path as given, load through loadCached. Several UIImage objects can therefore share one
 * CGImage while differing in scale.
 */
#include "platform/uikit/UIImage.hpp"

#include <filesystem>
#include <map>

#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {
// Entries are weak, so the cache keeps no bitmap alive: once the last holder lets go, the next
// request decodes the file again.
std::map<std::string, std::weak_ptr<CGImage>>& imageCache() {
    static std::map<std::string, std::weak_ptr<CGImage>> cache;
    return cache;
}

std::shared_ptr<CGImage> loadCached(const std::string& path) {
    auto& cache = imageCache();
    // While a bitmap is held elsewhere, a changed file on disk is not noticed. A failed load
    // leaves an empty entry, so it is tried again next time.
    if (auto hit = cache[path].lock()) return hit;
    auto image = CGImage::fromPNG(path);
    if (image) cache[path] = image;
    return image;
}
}  // namespace

UIImage::UIImage(std::shared_ptr<CGImage> image, CGFloat scale) : image_(std::move(image)), scale_(scale) {}

std::shared_ptr<UIImage> UIImage::named(const std::string& name, const NSBundle* bundle, CGFloat displayScale) {
    const NSBundle& b = bundle ? *bundle : NSBundle::mainBundle();
    std::filesystem::path folder = std::filesystem::path(b.bundlePath()) / "images";
    struct Candidate {
        std::string file;
        CGFloat scale;
    };
    std::vector<Candidate> candidates;
    // The order is the preference: a display of scale 3 tries "@2x" first, one of scale 1 falls
    // back to it.
    if (displayScale >= 2) candidates.push_back({name + "@2x.png", 2});
    candidates.push_back({name + ".png", 1});
    if (displayScale < 2) candidates.push_back({name + "@2x.png", 2});
    // The name must be a plain file name; a slash could lead out of the images folder.
    if (!name.empty() && name.find('/') == std::string::npos && name != "." && name != "..") {
        for (const auto& c : candidates) {
            std::error_code ec;
            auto path = folder / c.file;
            if (!std::filesystem::is_regular_file(path, ec)) continue;
            // A file that does not decode is passed over for the next candidate. The scale comes
            // from the file chosen, not from the display.
            if (auto image = loadCached(path.string())) return std::make_shared<UIImage>(image, c.scale);
        }
    }
    os_log_with_type(OS_LOG_DEFAULT(), OSLogType::info, "No image named \"" + name + "\"");
    return nullptr;
}

std::shared_ptr<UIImage> UIImage::contentsOfFile(const std::string& path, CGFloat scale) {
    auto image = loadCached(path);
    return image ? std::make_shared<UIImage>(image, scale) : nullptr;
}

CGSize UIImage::size() const { return {image_->width() / scale_, image_->height() / scale_}; }

void UIImage::draw(const CGRect& rect) const {
    if (auto* ctx = UIGraphicsGetCurrentContext()) ctx->draw(*image_, rect);
}

void UIImage::draw(CGPoint at) const { draw(CGRect(at, size())); }
