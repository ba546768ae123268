#pragma once
// Standard MIDI File bytes for tests: a header chunk and track chunks around the bodies given.
#include <cstdint>
#include <vector>

namespace smftesting {

using Bytes = std::vector<std::uint8_t>;

inline Bytes chunk(const char* id, const Bytes& body) {
    Bytes out(id, id + 4);
    const auto n = static_cast<std::uint32_t>(body.size());
    out.insert(out.end(), {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes smf(int format, int division, const std::vector<Bytes>& tracks) {
    Bytes out = chunk("MThd", {0, std::uint8_t(format), std::uint8_t(tracks.size() >> 8), std::uint8_t(tracks.size()),
                               std::uint8_t(division >> 8), std::uint8_t(division)});
    for (const auto& t : tracks) {
        auto c = chunk("MTrk", t);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

}  // namespace smftesting
