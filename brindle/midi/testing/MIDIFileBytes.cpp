/*
 * Builds Standard MIDI File bytes from small parts and writes them out; header and track both go
 * through `midiChunk`, and `joined` strings the chunks together.
 */
#include "brindle/midi/testing/MIDIFileBytes.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

MIDIFileBytes joined(std::initializer_list<MIDIFileBytes> parts) {
    MIDIFileBytes all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The length covers the body only and goes high byte first: 300 bytes become 00 00 01 2C.
MIDIFileBytes midiChunk(const std::string& type, const MIDIFileBytes& body) {
    MIDIFileBytes chunk(type.begin(), type.end());
    const auto n = static_cast<std::uint32_t>(body.size());
    chunk.insert(chunk.end(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                               static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

// The body is three 16-bit numbers, so its length is always 6; a division of 480 is stored as 01
// E0.
MIDIFileBytes midiHeader(std::uint16_t format, std::uint16_t tracks, std::uint16_t division) {
    auto hi = [](std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); };
    auto lo = [](std::uint16_t v) { return static_cast<std::uint8_t>(v); };
    return midiChunk("MThd", {hi(format), lo(format), hi(tracks), lo(tracks), hi(division), lo(division)});
}

MIDIFileBytes midiTrack(const MIDIFileBytes& body) { return midiChunk("MTrk", body); }

std::string writeMIDIFile(const std::string& name, const MIDIFileBytes& bytes) {
    // Once this has succeeded, later calls share the folder. `mkdtemp` overwrites the X's in
    // `path` itself, so it needs the writable `data()`.
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/midifile.XXXXXX";
        if (!mkdtemp(path.data())) throw std::runtime_error("mkdtemp failed");
        return path;
    }();
    std::string path = folder + "/" + name;
    // The temporary stream closes at the end of the statement, before the path is returned to a
    // reader.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}
