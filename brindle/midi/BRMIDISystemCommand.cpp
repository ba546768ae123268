/*
 * Converts raw bytes to system commands and commands to display names.
 */
#include "brindle/midi/BRMIDISystemCommand.hpp"

std::optional<BRMIDISystemCommand> BRMIDISystemCommandFromRaw(int byte) {
    switch (byte) {
        // Each known value is listed, so the cast can't produce a command the enum lacks. The
        // parameter is an int, and values outside the byte range fall to the default as well.
        case 0xF0: case 0xF1: case 0xF2: case 0xF3: case 0xF6: case 0xF7:
        case 0xF8: case 0xFA: case 0xFB: case 0xFC: case 0xFE: case 0xFF:
            return static_cast<BRMIDISystemCommand>(byte);
        default:
            return std::nullopt;
    }
}

std::string description(BRMIDISystemCommand command) {
    switch (command) {
        case BRMIDISystemCommand::sysEx: return "SysEx Begin";
        case BRMIDISystemCommand::timeCodeQuarterFrame: return "Timecode Quater Frame";
        case BRMIDISystemCommand::songPosition: return "Song Position";
        case BRMIDISystemCommand::songSelect: return "Song Selection";
        case BRMIDISystemCommand::tuneRequest: return "Tune Request";
        case BRMIDISystemCommand::sysExEnd: return "SysEx End";
        case BRMIDISystemCommand::clock: return "Timing Clock";
        case BRMIDISystemCommand::start: return "Start";
        case BRMIDISystemCommand::continue_: return "Continue";
        case BRMIDISystemCommand::stop: return "Stop";
        case BRMIDISystemCommand::activeSensing: return "Active Sensing";
        case BRMIDISystemCommand::sysReset: return "System Reset";
    }
    // Reached only by a value cast from outside the enum. With no default label, compilers can
    // warn when a new command isn't handled.
    return "";
}
