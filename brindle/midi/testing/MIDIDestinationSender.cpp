/*
 * Builds one packet list from the given byte vectors and sends it through an output port of the
 * sender's own client.
 */
#include "brindle/midi/testing/MIDIDestinationSender.hpp"

#include "platform/coremidi/MIDIPacketListBuffer.hpp"
#include "platform/coremidi/MIDIServer.hpp"

MIDIDestinationSender::MIDIDestinationSender() {
    MIDIClientCreateWithBlock("Sender", &client_, nullptr);
    MIDIOutputPortCreate(client_, "Sender Out", &port_);
}

// Disposing of the client also disposes of its port.
MIDIDestinationSender::~MIDIDestinationSender() { MIDIClientDispose(client_); }

void MIDIDestinationSender::send(MIDIEndpointRef destination,
                                 const std::vector<std::vector<std::uint8_t>>& packets) const {
    MIDIPacketListBuffer buffer;
    // Time stamp 0 means now, so nothing is scheduled for later.
    for (const auto& bytes : packets) buffer.add(0, bytes);
    MIDISend(port_, destination, buffer.list());
    MIDIServer::shared().flush();
}
