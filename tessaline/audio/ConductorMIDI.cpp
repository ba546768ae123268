// The Conductor as the MIDI listener of the standalone program, and MIDI learn.
#include <algorithm>

#include "tessaline/audio/Conductor.hpp"
#include "tessaline/audio/LocalNotificationCenter.hpp"

// Watches the render cycles of the first sampler's audio unit to learn when each begins. Without a
// unit the watch stays idle: `offset` gives 0 and the destructor has nothing to remove.
Conductor::MIDICycleWatch::MIDICycleWatch(TessalineInstrument& instrument) {
    const auto node = instrument.core->sampler1->avAudioUnit();
    unit = node ? node->auAudioUnit() : nullptr;
    if (!unit) return;
    // The callback captures `clock` itself and not `this`, so it never reaches into the watch from
    // the render call.
    token = unit->tokenByAddingRenderObserver(
        [clock = clock](AudioUnitRenderActionFlags flags, const AudioTimeStamp* ts, AUAudioFrameCount, NSInteger) {
            // Observers are called both before and after a render; only the call before it marks a
            // cycle's start, and only a valid host time can be compared with MIDI stamps.
            if ((flags & kAudioUnitRenderAction_PreRender) && ts && (ts->mFlags & kAudioTimeStampHostTimeValid))
                clock->cycleStarted(ts->mHostTime);
        });
}

Conductor::MIDICycleWatch::~MIDICycleWatch() {
    if (unit) unit->removeRenderObserver(token);
}

// Turns a host time into frames from the start of the next cycle. At 44100 Hz a stamp 300 frames
// after the current cycle's start gives 300, and one older than that start gives 0. A zero stamp
// means "now" in CoreMIDI and also gives 0.
std::uint64_t Conductor::MIDICycleWatch::offset(MIDITimeStamp stamp) const {
    if (!unit || stamp == 0) return 0;
    const auto busses = unit->outputBusses();
    const auto bus = busses ? (*busses)[0] : nullptr;
    const double rate = bus && bus->format() ? bus->format()->sampleRate() : 0.0;
    return clock->offsetInNextCycle(stamp, rate);
}

// MIDI input carries host time stamps; the layers take frames from the start of the next cycle.
void Conductor::receivedMIDINoteOn(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel, MIDIPortID,
                                   MIDITimeStamp stamp) {
    if (!passes(channel)) return;
    const std::uint64_t offset = midiCycles_.offset(stamp);
    // MIDI lets a note-on with velocity 0 stand for a note-off. It is caught before the taper and
    // takes the same path, hold mode included.
    if (velocity == 0) {
        noteOff(note, channel, offset);
        return;
    }
    const std::uint8_t tapered = applyVelocityTaper(velocity);
    instrument->core->playLayer1(note, tapered, channel, offset);
    instrument->core->playLayer2(note, tapered, channel, offset);
    post(KeyPressedViaMIDI, {{"key", note}});
}

void Conductor::receivedMIDINoteOff(std::uint8_t note, std::uint8_t, std::uint8_t channel, MIDIPortID,
                                    MIDITimeStamp stamp) {
    // The channel is not tested here because `noteOff` does it for both of its callers.
    noteOff(note, channel, midiCycles_.offset(stamp));
}

// `offset` is already in frames, as `midiCycles_.offset` returns it, and no longer a host time. In
// hold mode neither the layers nor the observers hear of the release.
void Conductor::noteOff(std::uint8_t note, std::uint8_t channel, MIDITimeStamp offset) {
    // Held notes sound on until the screens release hold.
    if (!passes(channel) || holdMode.load()) return;
    instrument->core->stopLayer1(note, channel, offset);
    instrument->core->stopLayer2(note, channel, offset);
    post(KeyReleasedViaMIDI, {{"key", note}});
}

void Conductor::receivedMIDIController(std::uint8_t controller, std::uint8_t value, std::uint8_t channel, MIDIPortID,
                                       MIDITimeStamp stamp) {
    if (!passes(channel)) return;
    controllerParameters(controller, value);
    controllerAtFrame(controller, value, channel, midiCycles_.offset(stamp));
}

void Conductor::controllerParameters(std::uint8_t controller, std::uint8_t value) {
    std::lock_guard lock(control_);
    std::vector<InstrumentParameter*> learned;
    for (InstrumentParameter* p : allParameters())
        if (std::find(p->midiControllers.begin(), p->midiControllers.end(), controller) != p->midiControllers.end())
            learned.push_back(p);
    // Maps 0..127 to 0..1, so 127 gives exactly 1. Every parameter that learned the controller
    // moves, not just the first.
    for (InstrumentParameter* p : learned) p->param->setValue(static_cast<float>(value) / 127.0f);
    // The mod wheel comes after the learned parameters, so its own destination has the last word
    // if that parameter learned controller 1 too.
    if (controller == 1) {
        modWheelParameters(value);
        post(ModWheelViaMIDI, {{"modwheel", value}});
    }
}

void Conductor::controllerAtFrame(std::uint8_t controller, std::uint8_t value, std::uint8_t channel,
                                  std::uint64_t offset) {
    if (!passes(channel)) return;
    GeneratorBank& bank = *instrument->core;
    switch (controller) {
        case 1:
            modValue_.store(value);
            // Vibrato depth is set at the message's frame; a full wheel, 127, gives the whole of
            // `vibratoSemitones`.
            if (modwheelDest() == ModwheelDestination::vibrato)
                bank.setVibratoDepthAt(instrument->vibratoSemitones * (static_cast<float>(value) / 127.0f), offset);
            break;
        // All Notes Off acts like key releases, so hold mode swallows it. All Sound Off, 120, goes
        // through even then, and so does the pedal, 64, with its value unchanged.
        case 123:
            if (holdMode.load()) break;
            [[fallthrough]];
        case 64:
        case 120:
            bank.controlLayers(controller, value, channel, offset);
            break;
        default:
            break;
    }
}

void Conductor::receivedMIDIPitchWheel(std::uint16_t value, std::uint8_t, MIDIPortID, MIDITimeStamp stamp) {
    pitchWheelAtFrame(value, midiCycles_.offset(stamp));
    // A wheel value has 14 bits, so the top, 16383, is posted as just under 1.
    post(PitchBendViaMIDI, {{"pitchBend", static_cast<float>(value) / 16384.0f}});
}

void Conductor::pitchWheelAtFrame(std::uint16_t value, std::uint64_t offset) {
    // 16384, so the centre 8192 is exactly 0.5; any channel bends.
    instrument->core->globalbend = bendFor(static_cast<float>(value) / 16384.0f);
    // Takes only the frame, so `globalbend` has to be written before this call.
    instrument->core->bendLayersAt(offset);
}

// Brings the list in line with the inputs now on offer. "Keys", unplugged while open, loses its
// entry and is opened as new on its return; closed through setMIDIInputOpen, it keeps its entry
// and stays closed.
void Conductor::refreshMIDIInputs() {
    std::lock_guard lock(control_);
    const std::vector<std::string> offered = midi->inputNames();
    // An open input that went away is forgotten, so it opens again when it comes back; one the
    // user closed stays listed and closed.
    std::erase_if(midiInputs_, [&](const MIDIInput& input) {
        return input.isOpen && std::find(offered.begin(), offered.end(), input.name) == offered.end();
    });
    for (const std::string& name : offered) {
        const bool listed = std::any_of(midiInputs_.begin(), midiInputs_.end(),
                                        [&](const MIDIInput& input) { return input.name == name; });
        // Entries added in this loop count too, so a name offered twice is opened once.
        if (listed) continue;
        midiInputs_.push_back({name, true});
        midi->openInputByName(name);
    }
}

// Hands out a copy made under the lock, so the caller can read it while a refresh changes the
// list.
std::vector<MIDIInput> Conductor::midiInputs() const {
    std::lock_guard lock(control_);
    return midiInputs_;
}

void Conductor::setMIDIInputOpen(const std::string& name, bool open) {
    std::lock_guard lock(control_);
    for (MIDIInput& input : midiInputs_) {
        // An input already in the wanted state is passed over, so it is not opened or closed
        // twice; an unknown name changes nothing.
        if (input.name != name || input.isOpen == open) continue;
        input.isOpen = open;
        if (open)
            midi->openInputByName(name);
        else
            midi->closeInputByName(name);
    }
}

std::vector<MIDICCDefinition> Conductor::midiCCDefinitions() const {
    std::lock_guard lock(control_);
    std::vector<MIDICCDefinition> all;
    // The cast only gets at `allParameters`, which is not const; the loop reads and changes
    // nothing.
    for (InstrumentParameter* p : const_cast<Conductor*>(this)->allParameters()) all.push_back({p->fullKey(), p->midiControllers});
    return all;
}

// Replaces the parameter's whole list, so an empty one unlearns everything. Other parameters keep
// theirs, and one controller may therefore move several.
void Conductor::setMIDIControllers(BaseParameter parameter, std::vector<std::uint8_t> controllers) {
    std::lock_guard lock(control_);
    control(parameter).midiControllers = std::move(controllers);
}
