/*
 * Lays a new clip over a list, cutting or dropping what it overlaps, and turns merge errors into
 * NSErrors and back. The list passed in is never changed: the outcome is a new vector, sorted by
 * time.
 */
#include "brindle/playback/BRClipMerger.hpp"

#include "brindle/internals/BRLog.hpp"

NSError makeClipMergeError(ClipMergeError error) { return NSError(ClipMergeErrorDomain, static_cast<int>(error)); }

std::optional<ClipMergeError> clipMergeError(const NSError& error) {
    if (error.domain() != ClipMergeErrorDomain) return std::nullopt;
    if (error.code() == 0) return ClipMergeError::clipInvalid;
    if (error.code() == 1) return ClipMergeError::clipsOverlap;
    return std::nullopt;
}

BRClipMerger::Clips BRClipMerger::merge(const std::shared_ptr<BRClip>& clip, const Clips& clips) {
    if (!clip->isValid()) {
        BRLog("AudioSequence.add - clip invalid");
        return clips;
    }
    // Locked once, so the delegate stays alive for the whole merge.
    const auto delegate = mergeDelegate();
    Clips result{clip};
    // Pieces are kept only when they hold exactly the values asked for.
    auto piece = [&](const std::shared_ptr<BRClip>& existing, double time, double offset, double duration) {
        if (!delegate) {
            BRLog("No mergeDelegate");
            return;
        }
        auto made = delegate->newClip(existing, time, offset, duration);
        if (!made) {
            BRLog(" No clip returned from mergeDelegate");
            return;
        }
        if (!made->isValid() || made->time() != time || made->offset() != offset || made->duration() != duration) {
            BRLog("mergeDelegate not setting correct values, existing clip was removed");
            return;
        }
        result.push_back(std::move(made));
    };
    for (const auto& existing : clips) {
        if (!existing->overlaps(*clip)) {
            result.push_back(existing);
            continue;
        }
        // Equal ends count as covered, so merging a clip that is already in the list replaces it
        // instead of doubling it.
        if (clip->time() <= existing->time() && existing->endTime() <= clip->endTime()) {
            if (delegate) delegate->clipWillBeRemoved(existing);
            continue;
        }
        // A clip reaching past both ends of the new one takes both branches and is split. With 0
        // to 10 at offset 1 and a new clip 2 to 3, cut is 3: the tail is time 3, offset 4,
        // duration 7, and the head is time 0, offset 1, duration 2.
        if (existing->endTime() > clip->endTime()) {
            const double cut = clip->endTime() - existing->time();
            piece(existing, existing->time() + cut, existing->offset() + cut, existing->duration() - cut);
        }
        if (existing->time() < clip->time())
            piece(existing, existing->time(), existing->offset(), clip->time() - existing->time());
    }
    // Needed because the new clip goes in first and tails before heads.
    sortByTime(result);
    return result;
}
