/*
 * Turns MIDI bytes arriving at the sampler's own destination into calls on the sampler unit.
 * create() builds the sampler, opens the destination through enableMIDI() and marks it private.
 * From then on the destination's block runs each packet through a decoder and passes the events to
 * handle(), which picks play(), stop() or midiCC(). These are virtual, so a subclass can take the
 * messages over.
 */
#include "brindle/midi/BRMIDISampler.hpp"

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRTry.hpp"
#include "brindle/midi/BRMIDI.hpp"
#include "brindle/midi/BRMIDIPacketDecoder.hpp"

std::shared_ptr<BRMIDISampler> BRMIDISampler::create(const std::optional<std::string>& midiOutputName) {
    std::shared_ptr<BRMIDISampler> sampler(new BRMIDISampler());
    // enableMIDI() calls shared_from_this(), so a shared_ptr must own the sampler by now; the
    // property below needs the endpoint this call stores.
    sampler->enableMIDI(BRManager::midi()->client(), midiOutputName.value_or(sampler->name_));
    MIDIObjectSetIntegerProperty(sampler->midiIn_, kMIDIPropertyPrivate, 1);
    return sampler;
}

void BRMIDISampler::enableMIDI(MIDIClientRef client, const std::string& name) {
    // The block keeps this decoder between calls, so a system-exclusive message split over packets
    // is still gathered whole.
    auto decoder = std::make_shared<BRMIDIPacketDecoder>();
    CheckError(MIDIDestinationCreateWithBlock(client, name, &midiIn_,
                                              [self = std::static_pointer_cast<BRMIDISampler>(shared_from_this()), decoder](const MIDIPacketList* list, void*) {
                                                  BRMIDIPacketDecoder::forEachPacket(list, [&](const MIDIPacket& p) {
                                                      for (const auto& event : decoder->events(p)) self->handle(event);
                                                  });
                                              }));
}

void BRMIDISampler::handle(const BRMIDIEvent& event) {
    // Two-byte program changes end here; pitch bend has three bytes and falls to the default
    // below.
    if (event.data.size() != 3) return;
    // 0x93 gives kind 0x9 on channel 3.
    const std::uint8_t status = event.data[0], channel = status & 0x0F;
    try {
        switch (status >> 4) {
            case 0x9:
                if (event.data[2] > 0)
                    play(event.data[1], event.data[2], channel);
                else
                    stop(event.data[1], channel);
                break;
            case 0x8: stop(event.data[1], channel); break;
            case 0xB: midiCC(event.data[1], event.data[2], channel); break;
            default: break;
        }
    } catch (const NSError& error) {
        BRLog("Exception handling MIDI event: " + error.description(), BRLogHandle::midi(), OSLogType::error);
    }
}

void BRMIDISampler::receivedMIDINoteOn(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel) {
    if (velocity > 0)
        play(noteNumber, velocity, channel);
    else
        stop(noteNumber, channel);
}

void BRMIDISampler::midiCC(std::uint8_t controller, std::uint8_t value, std::uint8_t channel) {
    samplerUnit()->sendController(controller, value, channel);
}

void BRMIDISampler::destroyEndpoint() {
    // 0 means no endpoint, so a repeated call does nothing.
    if (midiIn_ == 0) return;
    MIDIEndpointDispose(midiIn_);
    midiIn_ = 0;
}

void BRMIDISampler::play(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel) {
    BRTry([&] { samplerUnit()->startNote(noteNumber, velocity, channel); });
}

void BRMIDISampler::stop(std::uint8_t noteNumber, std::uint8_t channel) {
    BRTry([&] { samplerUnit()->stopNote(noteNumber, channel); });
}
