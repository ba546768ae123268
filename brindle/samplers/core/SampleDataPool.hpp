#pragma once
// Decoded sample data shared by every sample made from the same audio: an instrument whose
// regions all name one file holds that file once, however many regions it has. The pool only
// remembers data; the samples own it, so it goes with the last sample set that uses it, which the
// sampler frees off the render thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace BrindleCore {

class SampleDataPool {
public:
    // Planar data (one block of `frames` values per channel) equal to `source`, which holds
    // channels x frames values, interleaved or planar. Equal audio, compared value for value, gets
    // the data of an earlier request while a sample still holds it. Any thread.
    std::shared_ptr<float[]> planarCopy(const float* source, int channels, int frames, bool interleaved);

    // A copy of its own, for data that is not to be shared.
    static std::shared_ptr<float[]> copyOf(const float* source, int channels, int frames, bool interleaved);

    // Data the pool still knows of (for tests).
    std::size_t liveCount();

private:
    struct Entry {
        int channels, frames;
        std::weak_ptr<float[]> data;
    };

    std::mutex mutex_;
    std::unordered_multimap<std::uint64_t, Entry> entries_;
    std::size_t sweepAt_ = 64;
};

}  // namespace BrindleCore
