#pragma once
#include "brindle/samplers/core/ExponentialSegmentGenerator.hpp"

namespace BrindleCore {

// Walks a list of segments with one segment generator. Index 0 of every list is the idle segment.
class MultiSegmentEnvelopeGenerator {
public:
    struct SegmentDescriptor {
        double startLevel = 0.0;
        double endLevel = 0.0;
        double curve = 0.0;  // <= 0: straight
        int32_t steps = -1;  // -1 = endless, 0 = skipped
    };

    // Uses that list (not owned) and starts segment `index` from its initial level.
    void reset(SegmentDescriptor* list, int count, int index);
    void setupCurSeg();
    void startAtSegment(int index);
    void advanceToSegment(int index);
    bool skipEmptySegments();

    // One step; the step that completes a segment answers that segment's final level.
    float getValue() {
        bool finished = false;
        const double value = gen_.step(finished);
        if (finished) nextSegment();
        return static_cast<float>(value);
    }

    int currentSegment() const { return index_; }
    // The present level: the target of a horizontal segment, otherwise the output.
    double currentLevel() const { return gen_.horizontal ? gen_.target : gen_.output; }
    // In an endless horizontal segment: every step answers its level and changes nothing.
    bool holding() const { return gen_.horizontal && gen_.length < 0; }
    int segmentCount() const { return count_; }
    SegmentDescriptor* segments() { return list_; }

private:
    void setup(double from, bool fromPresent);
    void nextSegment();

    ExponentialSegmentGenerator gen_;
    SegmentDescriptor* list_ = nullptr;
    int count_ = 0;
    int index_ = 0;
};

}  // namespace BrindleCore
