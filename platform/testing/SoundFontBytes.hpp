/*
 * Builds a SoundFont 2 bank in memory as nested RIFF chunks. `le` writes little-endian numbers,
 * `chunk` and `list` wrap bodies with their sizes, and `soundFont` fills the sample data and the
 * record tables. The tables refer to each other by index, and each ends with a terminal record
 * that marks where the last real entry stops.
 */
#pragma once
// A SoundFont bank for tests: one instrument over one looping sine sample whose period is 100
// frames at 44000 Hz (440 Hz), rooted at key 69, under each of the presets given as
// (bank, program).
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sf2testing {

// Writes the low byte first; past the fourth byte the value is 0, so `le(out, 0, 12)` serves as
// zero filling.
inline void le(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i, v = i < 4 ? v >> 8 : 0) out += static_cast<char>(v & 0xFF);
}

inline std::string name20(const std::string& name) {
    // Cutting at 19 characters leaves at least one terminating zero in the 20-byte field.
    std::string out = name.substr(0, 19);
    out.resize(20, '\0');
    return out;
}

inline std::string chunk(const char* id, const std::string& body) {
    std::string out(id, 4);
    le(out, static_cast<std::uint32_t>(body.size()), 4);
    out += body;
    // RIFF chunks start on even offsets. The pad byte is not in this chunk's own size, but it does
    // count in the enclosing chunk's.
    if (body.size() % 2) out += '\0';
    return out;
}

inline std::string list(const char* type, const std::string& body) { return chunk("LIST", std::string(type, 4) + body); }

inline std::string soundFont(const std::vector<std::pair<int, int>>& presets) {
    // The loop spans 4200 frames, 42 whole periods, so its end meets its start at the same phase.
    constexpr int kFrames = 4400, kLoopStart = 100, kLoopEnd = 4300;
    std::string smpl;
    // The format asks for at least 46 zero frames after a sample.
    for (int i = 0; i < kFrames + 46; ++i) {
        const double x = i < kFrames ? 0.5 * std::sin(2 * M_PI * i / 100.0) : 0;
        le(smpl, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(x * 32767))), 2);
    }
    std::string ifil, phdr, pbag, pgen, inst, ibag, igen, shdr;
    le(ifil, 2, 2);
    le(ifil, 1, 2);
    const auto n = static_cast<std::uint32_t>(presets.size());
    // The extra turn at `i == n` writes the terminal preset and bag. Preset i owns bag i, which
    // owns generator i, so one index serves the three tables.
    for (std::uint32_t i = 0; i <= n; ++i) {
        phdr += name20(i < n ? "Sine " + std::to_string(i) : "EOP");
        le(phdr, i < n ? presets[i].second : 0, 2);
        le(phdr, i < n ? presets[i].first : 0, 2);
        le(phdr, i, 2);
        le(phdr, 0, 12);
        le(pbag, i, 2);
        le(pbag, 0, 2);
        if (i < n) {
            le(pgen, 41, 2);  // instrument
            le(pgen, 0, 2);
        }
    }
    le(pgen, 0, 4);
    inst = name20("Sine");
    le(inst, 0, 2);
    inst += name20("EOI");
    le(inst, 1, 2);
    le(ibag, 0, 4);
    // The terminal bag points at generator 2, giving the instrument's one zone generators 0 and 1.
    le(ibag, 2, 2);
    le(ibag, 0, 2);
    le(igen, 54, 2);  // sample modes: loop
    le(igen, 1, 2);
    // The sample generator must be the last of its zone, so the loop mode goes before it.
    le(igen, 53, 2);  // sample 0
    le(igen, 0, 2);
    le(igen, 0, 4);
    shdr = name20("Sine");
    for (std::uint32_t v : {0u, std::uint32_t(kFrames), std::uint32_t(kLoopStart), std::uint32_t(kLoopEnd), 44000u}) le(shdr, v, 4);
    le(shdr, 69, 1);
    le(shdr, 0, 1);
    le(shdr, 0, 2);
    le(shdr, 1, 2);  // mono
    shdr += name20("EOS");
    le(shdr, 0, 26);
    const std::string mod(10, '\0');
    const std::string body = std::string("sfbk") +
                             list("INFO", chunk("ifil", ifil) + chunk("isng", std::string("EMU8000\0", 8)) +
                                              chunk("INAM", std::string("Sine\0\0", 6))) +
                             list("sdta", chunk("smpl", smpl)) +
                             list("pdta", chunk("phdr", phdr) + chunk("pbag", pbag) + chunk("pmod", mod) +
                                              chunk("pgen", pgen) + chunk("inst", inst) + chunk("ibag", ibag) +
                                              chunk("imod", mod) + chunk("igen", igen) + chunk("shdr", shdr));
    return chunk("RIFF", body);
}

}  // namespace sf2testing
