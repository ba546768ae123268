/*
 * Turns a caller's descriptor into a sample that owns or shares planar data, then settles its play
 * and loop points. The shape is set first because it supplies the default points, and the play
 * points come before the loop points, which are scaled by and clamped to them.
 */
#include "brindle/samplers/core/MappedSample.hpp"

#include <algorithm>

std::unique_ptr<MappedSample> MappedSample::fromDescriptor(BRSampleDataDescriptor& d,
                                                           BrindleCore::SampleDataPool* pool) {
    auto s = std::make_unique<MappedSample>();
    // Refers to the caller's own struct, so the loop end written back below is also what
    // sd.loopEndPoint reads later.
    const BRSampleDescriptor& sd = d.sampleDescriptor;
    s->minimumNoteNumber = sd.minimumNoteNumber;
    s->maximumNoteNumber = sd.maximumNoteNumber;
    s->minimumVelocity = sd.minimumVelocity;
    s->maximumVelocity = sd.maximumVelocity;
    if (d.data == nullptr) {
        s->init(d.sampleRate, d.channelCount, d.sampleCount);  // silence of the stated length
    } else {
        s->setShape(d.sampleRate, d.channelCount, d.sampleCount);
        // Every channel is de-interleaved by its own stride, so data of more than two channels
        // lands in the right blocks as well.
        s->samples = pool ? pool->planarCopy(d.data, s->channelCount, s->sampleCount, d.isInterleaved)
                          : BrindleCore::SampleDataPool::copyOf(d.data, s->channelCount, s->sampleCount,
                                                                d.isInterleaved);
    }

    s->noteNumber = sd.noteNumber;
    s->noteFrequency = sd.noteFrequency;

    BRSampleDescriptor& caller = d.sampleDescriptor;
    if (caller.loopEndPoint == 0.0f) caller.loopEndPoint = static_cast<float>(s->sampleCount - 1);
    // Zero or negative points keep the defaults from the shape: frame 0 and the last frame.
    if (sd.startPoint > 0.0f) s->startPoint = sd.startPoint;
    if (sd.endPoint > 0.0f) s->endPoint = sd.endPoint;

    s->isLooping = sd.isLooping;
    if (s->isLooping) {
        float start = sd.loopStartPoint;
        // Values up to 1 are fractions of the end point: 0.25 with end 999 gives 249.75.
        if (start <= 1.0f) start *= s->endPoint;
        float end = sd.loopEndPoint;
        if (end <= 1.0f) end *= s->endPoint;
        s->loopStartPoint = std::max(start, s->startPoint);
        s->loopEndPoint = std::min(end, s->endPoint);
    }
    return s;
}
