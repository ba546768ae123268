/*
 * Copies audio into planar form and lets equal audio share one copy. A request is hashed, compared
 * in full with live entries under that hash, and copied only if none matches. Entries hold weak
 * pointers, so the pool keeps no audio alive; expired ones are dropped during lookups and
 * occasional sweeps. The mutex guards the table, while hashing and copying run outside it.
 */
#include "brindle/samplers/core/SampleDataPool.hpp"

#include <bit>
#include <cstring>

namespace BrindleCore {

namespace {

// Reads the source in planar order whatever its layout, so both layouts of one audio match.
template <class Visit>
void forEachPlanar(const float* source, std::size_t channels, std::size_t frames, bool interleaved, Visit visit) {
    if (!interleaved || channels == 1) {
        for (std::size_t i = 0, n = channels * frames; i < n; ++i) visit(i, source[i]);
        return;
    }
    // With two channels of three frames, source[1] is channel 1, frame 0 and goes to index 3.
    for (std::size_t c = 0; c < channels; ++c)
        for (std::size_t k = 0; k < frames; ++k) visit(c * frames + k, source[k * channels + c]);
}

// A fast hash of the bit patterns, four independent lanes so it is not one long multiply chain.
std::uint64_t hashOf(const float* source, std::size_t channels, std::size_t frames, bool interleaved) {
    constexpr std::uint64_t prime = 0x9E3779B97F4A7C15ull;
    // Seeding with the shape makes the same values in another shape hash differently as a rule.
    std::uint64_t lane[4] = {channels, frames, prime, ~prime};
    forEachPlanar(source, channels, frames, interleaved, [&](std::size_t i, float v) {
        // Value 5 goes to lane 1, since 5 & 3 is 1.
        std::uint64_t& h = lane[i & 3];
        h = (h ^ std::bit_cast<std::uint32_t>(v)) * prime;
    });
    std::uint64_t h = 0;
    for (std::uint64_t l : lane) h = (std::rotl(h, 23) ^ l) * prime;
    return h ^ (h >> 29);
}

// Compares bits rather than numbers, so 0.0 and -0.0 differ while a NaN matches the same NaN.
bool sameBits(const float* planar, const float* source, std::size_t channels, std::size_t frames, bool interleaved) {
    if (!interleaved || channels == 1) return std::memcmp(planar, source, channels * frames * sizeof(float)) == 0;
    bool same = true;
    forEachPlanar(source, channels, frames, interleaved, [&](std::size_t i, float v) {
        same = same && std::bit_cast<std::uint32_t>(planar[i]) == std::bit_cast<std::uint32_t>(v);
    });
    return same;
}

}  // namespace

std::shared_ptr<float[]> SampleDataPool::planarCopy(const float* source, int channels, int frames, bool interleaved) {
    if (!source || channels < 1 || frames < 1) return nullptr;
    const auto c = static_cast<std::size_t>(channels), n = static_cast<std::size_t>(frames);
    const std::uint64_t key = hashOf(source, c, n, interleaved);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto [at, end] = entries_.equal_range(key);
        while (at != end) {
            // Taking a strong reference keeps the data alive through the comparison, even if its
            // last sample is released meanwhile.
            std::shared_ptr<float[]> data = at->second.data.lock();
            if (!data) {
                // erase returns the next entry, and the end of the range stays valid.
                at = entries_.erase(at);
                continue;
            }
            // Equal hashes do not prove equal audio, so shape and every value are checked.
            if (at->second.channels == channels && at->second.frames == frames &&
                sameBits(data.get(), source, c, n, interleaved))
                return data;
            ++at;
        }
    }

    // Copied without the lock, so other loads can proceed. Two threads that both miss on the same
    // audio each add an entry, which the multimap allows.
    std::shared_ptr<float[]> data = copyOf(source, channels, frames, interleaved);
    std::lock_guard<std::mutex> lock(mutex_);
    if (entries_.size() >= sweepAt_) {
        std::erase_if(entries_, [](const auto& e) { return e.second.data.expired(); });
        // The limit grows with the survivors, so sweeps stay rare: 10 live entries put the next
        // one at 84.
        sweepAt_ = 2 * entries_.size() + 64;
    }
    entries_.emplace(key, Entry{channels, frames, data});
    return data;
}

std::shared_ptr<float[]> SampleDataPool::copyOf(const float* source, int channels, int frames, bool interleaved) {
    if (!source || channels < 1 || frames < 1) return nullptr;
    const auto c = static_cast<std::size_t>(channels), n = static_cast<std::size_t>(frames);
    // Left uninitialised because the visit below writes every value.
    std::shared_ptr<float[]> data(new float[c * n]);
    forEachPlanar(source, c, n, interleaved, [&](std::size_t i, float v) { data[i] = v; });
    return data;
}

std::size_t SampleDataPool::liveCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (const auto& e : entries_) n += !e.second.data.expired();
    // Skips expired entries but leaves them in the table.
    return n;
}

}  // namespace BrindleCore
