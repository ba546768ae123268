// The Conductor as the MIDI listener of the standalone program, and MIDI learn.
#include <algorithm>

#include "tessaline/audio/Conductor.hpp"
#include "tessaline/audio/LocalNotificationCenter.hpp"

Conductor::MIDICycleWatch::MIDICycleWatch(TessalineInstrument& instrument) {
    const auto node = instrument.core->sampler1->avAudioUnit();
    unit = node ? node->auAudioUnit() : nullptr;
    if (!unit) return;
    token = unit->tokenByAddingRenderObserver(
        [clock = clock](AudioUnitRenderActionFlags flags, const AudioTimeStamp* ts, AUAudioFrameCount, NSInteger) {
            if ((flags & kAudioUnitRenderAction_PreRender) && ts && (ts->mFlags & kAudioTimeStampHostTimeValid))
                clock->cycleStarted(ts->mHostTime);
        });
}

Conductor::MIDICycleWatch::~MIDICycleWatch() {
    if (unit) unit->removeRenderObserver(token);
}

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
    noteOff(note, channel, midiCycles_.offset(stamp));
}

void Conductor::noteOff(std::uint8_t note, std::uint8_t channel, MIDITimeStamp offset) {
    // Held notes sound on until the screens release hold.
    if (!passes(channel) || holdMode.load()) return;
    instrument->core->stopLayer1(note, channel, offset);
    instrument->core->stopLayer2(note, channel, offset);
    post(KeyReleasedViaMIDI, {{"key", note}});
}

void Conductor::receivedMIDIController(std::uint8_t controller, std::uint8_t value, std::uint8_t channel, MIDIPortID,
                                       MIDITimeStamp) {
    if (!passes(channel)) return;
    std::lock_guard lock(control_);
    std::vector<InstrumentParameter*> learned;
    for (InstrumentParameter* p : allParameters())
        if (std::find(p->midiControllers.begin(), p->midiControllers.end(), controller) != p->midiControllers.end())
            learned.push_back(p);
    for (InstrumentParameter* p : learned) p->param->setValue(static_cast<float>(value) / 127.0f);
    if (controller == 1) {
        setModValue(value);
        post(ModWheelViaMIDI, {{"modwheel", value}});
    } else if (controller == 64) {
        sustainPedal(value > 63);
    }
}

void Conductor::receivedMIDIPitchWheel(std::uint16_t value, std::uint8_t, MIDIPortID, MIDITimeStamp) {
    // 16384, so the centre 8192 is exactly 0.5; any channel bends.
    const float x = static_cast<float>(value) / 16384.0f;
    setPitchWheel(x);
    post(PitchBendViaMIDI, {{"pitchBend", x}});
}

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
        if (listed) continue;
        midiInputs_.push_back({name, true});
        midi->openInputByName(name);
    }
}

std::vector<MIDIInput> Conductor::midiInputs() const {
    std::lock_guard lock(control_);
    return midiInputs_;
}

void Conductor::setMIDIInputOpen(const std::string& name, bool open) {
    std::lock_guard lock(control_);
    for (MIDIInput& input : midiInputs_) {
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
    for (InstrumentParameter* p : const_cast<Conductor*>(this)->allParameters()) all.push_back({p->fullKey(), p->midiControllers});
    return all;
}

void Conductor::setMIDIControllers(BaseParameter parameter, std::vector<std::uint8_t> controllers) {
    std::lock_guard lock(control_);
    control(parameter).midiControllers = std::move(controllers);
}
