/*
 * Each change of the clips goes through the clip merger: a whole list through its validation, a
 * single clip through its merge, for which `newClip` supplies file clips at a new time, offset and
 * duration.
 */
#include "brindle/playback/BRFileClipSequence.hpp"

#include "brindle/internals/BRLog.hpp"

std::shared_ptr<BRFileClipSequence> BRFileClipSequence::create(const Clips& clips) {
    std::shared_ptr<BRFileClipSequence> sequence(new BRFileClipSequence());
    // The delegate is passed as a shared pointer, which exists only once the object is owned, so
    // this step can't move into the constructor.
    sequence->clipMerger_.setMergeDelegate(sequence);
    sequence->setClips(clips);
    return sequence;
}

std::shared_ptr<BRClip> BRFileClipSequence::newClip(const std::shared_ptr<BRClip>& clip, double time, double offset,
                                                    double duration) {
    auto fileClip = std::dynamic_pointer_cast<BRFileClip>(clip);
    if (!fileClip) return nullptr;
    return std::make_shared<BRFileClip>(fileClip->audioFile(), time, offset, duration);
}

void BRFileClipSequence::setClips(const Clips& clips) {
    try {
        clips_ = BRClipMerger::validateClips(clips);
    } catch (const NSError& error) {
        BRLog(error.localizedDescription());
    }
}

void BRFileClipSequence::add(const std::shared_ptr<BRFileClip>& clip) {
    const BRClipMerger::Clips merged = clipMerger_.merge(clip, BRClipMerger::Clips(clips_.begin(), clips_.end()));
    Clips result;
    result.reserve(merged.size());
    // The merger works on base clips; a result that isn't a file clip is dropped here.
    for (const auto& c : merged)
        if (auto fileClip = std::dynamic_pointer_cast<BRFileClip>(c)) result.push_back(std::move(fileClip));
    clips_ = std::move(result);
}
