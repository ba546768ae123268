#include "brindle/playback/BRClip.hpp"

#include <algorithm>

#include "brindle/internals/BRLog.hpp"
#include "platform/foundation/FileManager.hpp"

BRFileClip::BRFileClip(std::shared_ptr<BRAudioFile> audioFile, double time, double offset, double duration)
    : audioFile_(std::move(audioFile)), time_(time), offset_(offset), duration_(duration) {
    // The whole file would run past its end by the offset, so only the rest of it is taken.
    if (duration == 0 && audioFile_) duration_ = std::max(0.0, audioFile_->duration() - offset);
}

std::shared_ptr<BRFileClip> BRFileClip::create(const URL& url) {
    if (!FileManager::defaultManager().fileExists(url.path())) return nullptr;
    std::shared_ptr<BRAudioFile> file;
    try {
        file = BRAudioFile::forReading(url);
    } catch (const NSError& error) {
        BRLog(error.localizedDescription());
        return nullptr;
    }
    return std::make_shared<BRFileClip>(std::move(file), 0, 0, 0);
}
