#pragma once
// Standard MIDI Files written byte by byte for tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using MIDIFileBytes = std::vector<std::uint8_t>;

MIDIFileBytes joined(std::initializer_list<MIDIFileBytes> parts);
// A chunk head (type, big-endian length of the body) and the body.
MIDIFileBytes midiChunk(const std::string& type, const MIDIFileBytes& body);
MIDIFileBytes midiHeader(std::uint16_t format, std::uint16_t tracks, std::uint16_t division);
MIDIFileBytes midiTrack(const MIDIFileBytes& body);
// Writes the bytes to a file of that name (replacing one written before) in a temporary folder
// of the process, and gives its path.
std::string writeMIDIFile(const std::string& name, const MIDIFileBytes& bytes);
