/*
 * Gives an instrument its own MIDI input and turns arriving events into handler calls. The
 * constructor creates the input, whose events go to receive; that decodes the bytes and calls
 * start, stop or another handler, which subclasses override. The receivedMIDINoteOn and
 * receivedMIDINoteOff handlers are a second way in: they also keep mpeActiveNotes_ up to date
 * around start and stop, which receive does not do. notesMutex_ guards that list.
 */
#include "brindle/midi/nodes/BRMIDIInstrument.hpp"

#include <algorithm>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/midi/BRMIDI.hpp"

BRMIDIInstrument::BRMIDIInstrument(const std::optional<std::string>& midiInputName)
    : destination_(this, [](BROutput& node, const BRMIDIEvent& event) {
          static_cast<BRMIDIInstrument&>(node).receive(event);
      }) {
    // Set before enableMIDI, which names the input after it.
    if (midiInputName) name_ = *midiInputName;
    enableMIDI(BRManager::midi()->client(), name_);
    // Needs the midiIn_ that enableMIDI has just filled in. A private endpoint is hidden from
    // other MIDI clients.
    MIDIObjectSetIntegerProperty(midiIn_, kMIDIPropertyPrivate, 1);
}

std::vector<BRMIDIInstrument::NoteAndChannel> BRMIDIInstrument::mpeActiveNotes() const {
    std::lock_guard lock(notesMutex_);
    return mpeActiveNotes_;
}

void BRMIDIInstrument::setMpeActiveNotes(std::vector<NoteAndChannel> notes) {
    std::lock_guard lock(notesMutex_);
    mpeActiveNotes_ = std::move(notes);
}

void BRMIDIInstrument::enableMIDI(MIDIClientRef client, const std::string& name) {
    CheckError(destination_.create(client, name, &midiIn_));
}

void BRMIDIInstrument::receive(const BRMIDIEvent& event) {
    const auto& d = event.data;
    auto type = event.status() ? event.status()->type() : std::nullopt;
    // Guards the d[1] and d[2] reads below: the cases that use d[2] are three-byte messages, while
    // program change and channel aftertouch have two.
    if (!type || d.size() < static_cast<std::size_t>(length(*type))) return;
    const std::uint8_t channel = d[0] & 0x0F;
    switch (*type) {
        case BRMIDIStatusType::noteOff: stop(d[1], channel, 0); break;
        case BRMIDIStatusType::noteOn:
            // Velocity 0 is a note-off by MIDI convention, so start is not called with it from
            // here.
            if (d[2] > 0) start(d[1], d[2], channel, 0); else stop(d[1], channel, 0);
            break;
        case BRMIDIStatusType::polyphonicAftertouch: receivedMIDIAftertouch(d[1], d[2], channel, std::nullopt, 0); break;
        case BRMIDIStatusType::controllerChange: receivedMIDIController(d[1], d[2], channel, std::nullopt, 0); break;
        case BRMIDIStatusType::programChange: receivedMIDIProgramChange(d[1], channel, 0); break;
        case BRMIDIStatusType::channelAftertouch: receivedMIDIAftertouch(d[1], channel, std::nullopt, 0); break;
        case BRMIDIStatusType::pitchWheel:
            // The low 7 bits come first: 0x00, 0x40 gives 0 + 128 * 64 = 8192, the wheel's centre.
            receivedMIDIPitchWheel(static_cast<std::uint16_t>(d[1] + 128 * d[2]), channel, std::nullopt, 0);
            break;
    }
}

void BRMIDIInstrument::forget(std::uint8_t noteNumber, std::uint8_t channel) {
    std::lock_guard lock(notesMutex_);
    // Removes every equal pair, so a note started twice is cleared by one release.
    std::erase(mpeActiveNotes_, NoteAndChannel{noteNumber, channel});
}

void BRMIDIInstrument::receivedMIDINoteOn(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel,
                                          MIDITimeStamp) {
    if (velocity == 0) {
        // A note-on with velocity 0 is a note-off, also for the bookkeeping.
        stop(noteNumber, channel, 0);
        forget(noteNumber, channel);
        return;
    }
    {
        // The lock ends with this block, before start runs, so an override of start can call
        // mpeActiveNotes, which takes the same lock. The new note is already listed by then.
        std::lock_guard lock(notesMutex_);
        mpeActiveNotes_.emplace_back(noteNumber, channel);
    }
    start(noteNumber, velocity, channel, 0);
}

void BRMIDIInstrument::start(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, MIDITimeStamp) {
    // Without an override, a note goes to play; the time stamp is not passed on.
    play(noteNumber, velocity, channel, 0.0);
}

// Does nothing by default; a subclass that must end its notes overrides it.
void BRMIDIInstrument::stop(std::uint8_t, std::uint8_t, MIDITimeStamp) {}

void BRMIDIInstrument::receivedMIDIProgramChange(std::uint8_t, std::uint8_t, MIDITimeStamp) {}

void BRMIDIInstrument::receivedMIDINoteOn(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel,
                                          MIDIPortID, MIDITimeStamp offset) {
    // Drops the port and shares the bookkeeping of the overload without one.
    receivedMIDINoteOn(noteNumber, velocity, channel, offset);
}

void BRMIDIInstrument::receivedMIDINoteOff(std::uint8_t noteNumber, std::uint8_t, std::uint8_t channel, MIDIPortID,
                                           MIDITimeStamp) {
    // The note is still listed while stop runs and is removed afterwards. The release velocity is
    // not passed on.
    stop(noteNumber, channel, 0);
    forget(noteNumber, channel);
}

void BRMIDIInstrument::receivedMIDIController(std::uint8_t, std::uint8_t, std::uint8_t, MIDIPortID, MIDITimeStamp) {}

void BRMIDIInstrument::receivedMIDIAftertouch(std::uint8_t, std::uint8_t, std::uint8_t, MIDIPortID, MIDITimeStamp) {}

void BRMIDIInstrument::receivedMIDIAftertouch(std::uint8_t, std::uint8_t, MIDIPortID, MIDITimeStamp) {}

void BRMIDIInstrument::receivedMIDIPitchWheel(std::uint16_t, std::uint8_t, MIDIPortID, MIDITimeStamp) {}

void BRMIDIInstrument::receivedMIDIProgramChange(std::uint8_t program, std::uint8_t channel, MIDIPortID,
                                                 MIDITimeStamp offset) {
    // Also drops the port, so overriding the three-argument form serves both ways in.
    receivedMIDIProgramChange(program, channel, offset);
}
