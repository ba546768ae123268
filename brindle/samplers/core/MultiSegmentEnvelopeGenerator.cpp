/*
 * Steps through a borrowed list of envelope segments, loading one at a time into a single
 * generator. When the last segment completes, or no playable one remains, it returns to segment 0.
 * The list must stay alive while in use, because each change of segment reads it again.
 */
#include "brindle/samplers/core/MultiSegmentEnvelopeGenerator.hpp"

namespace BrindleCore {

void MultiSegmentEnvelopeGenerator::reset(SegmentDescriptor* list, int count, int index) {
    list_ = list;
    count_ = list ? count : 0;
    index_ = (index >= 0 && index < count_) ? index : 0;
    setupCurSeg();
}

// Without a list, the generator gets an endless segment at level 0.
void MultiSegmentEnvelopeGenerator::setupCurSeg() {
    if (count_ == 0) {
        gen_.reset(0.0, 0.0, 0.0, -1);
        return;
    }
    const SegmentDescriptor& s = list_[index_];
    gen_.reset(s.startLevel, s.endLevel, s.curve, s.steps);
}

// Needs a valid index_, which skipEmptySegments has confirmed when it returns true. A segment from
// 0.5 to 0.5 entered at 0.7 holds 0.7.
void MultiSegmentEnvelopeGenerator::setup(double from, bool fromPresent) {
    const SegmentDescriptor& s = list_[index_];
    double start = fromPresent ? from : s.startLevel;
    // A level segment holds whatever level it is entered at.
    double end = (s.startLevel == s.endLevel) ? start : s.endLevel;
    gen_.reset(start, end, s.curve, s.steps);
}

void MultiSegmentEnvelopeGenerator::startAtSegment(int index) {
    index_ = index;
    if (skipEmptySegments()) setup(0.0, false);
}

// Carries on from the present output, so the level does not jump to the segment's own start.
void MultiSegmentEnvelopeGenerator::advanceToSegment(int index) {
    double present = gen_.output;
    index_ = index;
    if (skipEmptySegments()) setup(present, true);
}

// On false, segment 0 is already loaded and the caller must not set up another.
bool MultiSegmentEnvelopeGenerator::skipEmptySegments() {
    if (index_ < 0) index_ = 0;
    while (index_ < count_ && list_[index_].steps == 0) ++index_;
    if (index_ >= count_) {
        index_ = 0;
        setupCurSeg();
        return false;
    }
    return true;
}

void MultiSegmentEnvelopeGenerator::nextSegment() {
    if (index_ + 1 < count_) {
        ++index_;
        setupCurSeg();
    } else {
        reset(list_, count_, 0);
    }
}

}  // namespace BrindleCore
