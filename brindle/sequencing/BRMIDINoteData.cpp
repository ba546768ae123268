/*
 * Renders a note as labelled lines of text and compares two notes field by field; length and start
 * enter both as beats, so their tempo and sample rate change neither result.
 */
#include "brindle/sequencing/BRMIDINoteData.hpp"

#include "platform/foundation/NumberText.hpp"

std::string BRMIDINoteData::description() const {
    return "note: " + std::to_string(noteNumber) + "\nvelocity: " + std::to_string(velocity) +
           "\nchannel: " + std::to_string(channel) + "\nduration: " + swiftDescription(duration.beats) +
           "\nposition: " + swiftDescription(position.beats);
}

bool operator==(const BRMIDINoteData& left, const BRMIDINoteData& right) {
    return left.noteNumber == right.noteNumber && left.velocity == right.velocity && left.channel == right.channel &&
           left.duration == right.duration && left.position == right.position;
}
