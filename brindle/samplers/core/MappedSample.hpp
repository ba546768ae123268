#pragma once
#include "brindle/samplers/core/BRSampleDescriptor.hpp"
#include "brindle/samplers/core/SampleBuffer.hpp"
#include "brindle/samplers/core/SampleDataPool.hpp"

#include <memory>

// A loaded sample with the key and velocity ranges it answers to.
struct MappedSample : BrindleCore::SampleBuffer {
    int32_t minimumNoteNumber = 0;
    int32_t maximumNoteNumber = 0;
    int32_t minimumVelocity = 0;
    int32_t maximumVelocity = 0;

    // Copies the descriptor's data, or with a pool shares the data of an earlier sample of the
    // same audio, and resolves its points. A loop end of 0 means the last frame and is written
    // back into the caller's descriptor.
    static std::unique_ptr<MappedSample> fromDescriptor(BRSampleDataDescriptor& d,
                                                        BrindleCore::SampleDataPool* pool = nullptr);

    bool answersVelocity(int velocity) const {
        return minimumVelocity < 0 || maximumVelocity < 0 ||
               (minimumVelocity <= velocity && velocity <= maximumVelocity);
    }
};
