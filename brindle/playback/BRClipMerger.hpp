#pragma once
// Keeps clips on one timeline without overlaps: checks and sorts a list, and merges a new clip
// into one, cutting back or dropping the clips it overlaps. Pieces of a cut clip are made by the
// merge delegate, which knows the clip kind, and checked before they are kept.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brindle/playback/BRClip.hpp"
#include "platform/foundation/NSError.hpp"

enum class ClipMergeError : int { clipInvalid = 0, clipsOverlap = 1 };

// Thrown as an NSError in this domain with the case as its code; it has no text of its own.
inline const std::string ClipMergeErrorDomain = "Brindle.ClipMergeError";
NSError makeClipMergeError(ClipMergeError error);
// The case an error carries; none for any other error.
std::optional<ClipMergeError> clipMergeError(const NSError& error);

class ClipMergeDelegate {
public:
    virtual ~ClipMergeDelegate() = default;
    // A clip of the same kind as `clip` for the given piece of it, or none.
    virtual std::shared_ptr<BRClip> newClip(const std::shared_ptr<BRClip>& clip, double time, double offset,
                                            double duration) = 0;
    // Told about a clip the new one covers entirely; nothing by default.
    virtual void clipWillBeRemoved(const std::shared_ptr<BRClip>& /*clip*/) {}
};

class BRClipMerger {
public:
    using Clips = std::vector<std::shared_ptr<BRClip>>;

    BRClipMerger() = default;
    virtual ~BRClipMerger() = default;

    // Held weakly: the merger does not own its delegate.
    virtual std::shared_ptr<ClipMergeDelegate> mergeDelegate() const { return mergeDelegate_.lock(); }
    virtual void setMergeDelegate(const std::shared_ptr<ClipMergeDelegate>& delegate) { mergeDelegate_ = delegate; }

    // The new clip wins; never throws, complaints go to the log.
    virtual Clips merge(const std::shared_ptr<BRClip>& clip, const Clips& clips);

    // Sorted by time (stable); throws clipInvalid or clipsOverlap for the first problem in that order.
    template <class C>
    static std::vector<std::shared_ptr<C>> validateClips(std::vector<std::shared_ptr<C>> clips) {
        sortByTime(clips);
        double end = 0;
        for (const auto& clip : clips) {
            if (!clip->isValid()) throw makeClipMergeError(ClipMergeError::clipInvalid);
            if (clip->time() < end) throw makeClipMergeError(ClipMergeError::clipsOverlap);
            end = clip->endTime();
        }
        return clips;
    }

    template <class C>
    static void sortByTime(std::vector<std::shared_ptr<C>>& clips) {
        std::stable_sort(clips.begin(), clips.end(), [](const auto& a, const auto& b) { return a->time() < b->time(); });
    }

private:
    std::weak_ptr<ClipMergeDelegate> mergeDelegate_;
};
