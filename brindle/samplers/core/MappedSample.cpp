#include "brindle/samplers/core/MappedSample.hpp"

#include <algorithm>

std::unique_ptr<MappedSample> MappedSample::fromDescriptor(BRSampleDataDescriptor& d) {
    auto s = std::make_unique<MappedSample>();
    const BRSampleDescriptor& sd = d.sampleDescriptor;
    s->minimumNoteNumber = sd.minimumNoteNumber;
    s->maximumNoteNumber = sd.maximumNoteNumber;
    s->minimumVelocity = sd.minimumVelocity;
    s->maximumVelocity = sd.maximumVelocity;
    s->init(d.sampleRate, d.channelCount, d.sampleCount);

    if (d.data != nullptr && s->samples) {
        const std::size_t frames = static_cast<std::size_t>(s->sampleCount);
        const std::size_t channels = static_cast<std::size_t>(s->channelCount);
        if (!d.isInterleaved) {
            std::copy(d.data, d.data + frames * channels, s->samples.get());
        } else {
            // Every channel is de-interleaved by its own stride, so data of more than two
            // channels lands in the right blocks as well.
            for (std::size_t k = 0; k < frames; ++k)
                for (std::size_t c = 0; c < channels; ++c)
                    s->samples[c * frames + k] = d.data[k * channels + c];
        }
    }

    s->noteNumber = sd.noteNumber;
    s->noteFrequency = sd.noteFrequency;

    BRSampleDescriptor& caller = d.sampleDescriptor;
    if (caller.loopEndPoint == 0.0f) caller.loopEndPoint = static_cast<float>(s->sampleCount - 1);
    if (sd.startPoint > 0.0f) s->startPoint = sd.startPoint;
    if (sd.endPoint > 0.0f) s->endPoint = sd.endPoint;

    s->isLooping = sd.isLooping;
    if (s->isLooping) {
        float start = sd.loopStartPoint;
        if (start <= 1.0f) start *= s->endPoint;
        float end = sd.loopEndPoint;
        if (end <= 1.0f) end *= s->endPoint;
        s->loopStartPoint = std::max(start, s->startPoint);
        s->loopEndPoint = std::min(end, s->endPoint);
    }
    return s;
}
