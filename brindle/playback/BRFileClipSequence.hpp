#pragma once
// A list of file clips that stays sorted and free of overlaps, merging added clips with priority.
// It is its own merge delegate, so it is made through `create`.
#include <memory>
#include <vector>

#include "brindle/playback/BRClipMerger.hpp"

class BRFileClipSequence : public ClipMergeDelegate, public std::enable_shared_from_this<BRFileClipSequence> {
public:
    using Clips = std::vector<std::shared_ptr<BRFileClip>>;

    // Invalid clips are logged and leave the sequence empty.
    static std::shared_ptr<BRFileClipSequence> create(const Clips& clips);

    // A file clip on the same file object; none for another clip kind.
    std::shared_ptr<BRClip> newClip(const std::shared_ptr<BRClip>& clip, double time, double offset,
                                    double duration) override;

    virtual const Clips& clips() const { return clips_; }
    // Logs a validation error and keeps the clips it had.
    virtual void setClips(const Clips& clips);
    virtual void add(const std::shared_ptr<BRFileClip>& clip);

protected:
    BRFileClipSequence() = default;

private:
    BRClipMerger clipMerger_;
    Clips clips_;
};
