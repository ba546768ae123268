#pragma once
// The MIDI hub: a CoreMIDI client with its input ports, output port, virtual endpoints and the
// lists of listeners and transformers.
//
// Input ports deliver on the MIDI receive thread: each packet's events pass the transformers and
// go to a snapshot of the listener list taken when each event's delivery starts; lists are
// replaced whole, never changed under a running delivery. Each port (and the virtual input)
// gathers system-exclusive data on its own.
//
// A hub owns its CoreMIDI objects: destroying it disposes its client, ports and virtual endpoints.
// Blocks refer to the hub weakly, so a port never keeps its hub alive.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "brindle/midi/BRMIDIEvent.hpp"
#include "brindle/midi/BRMIDIListener.hpp"
#include "brindle/midi/BRMIDITransformer.hpp"
#include "platform/coremidi/CoreMIDI.hpp"

struct EndpointInfo;
class BRMIDIPacketDecoder;

class BRMIDI : public std::enable_shared_from_this<BRMIDI> {
public:
    static constexpr MIDIUniqueID kVirtualInputUniqueID = 2000000;
    static constexpr MIDIUniqueID kVirtualOutputUniqueID = 2000001;

    // Logs "Initializing MIDI", enables the network session and creates the client.
    static std::shared_ptr<BRMIDI> create();
    virtual ~BRMIDI();
    BRMIDI(const BRMIDI&) = delete;
    BRMIDI& operator=(const BRMIDI&) = delete;

    const std::string clientName = "MIDI Client";
    const std::string inputPortName = "MIDI In Port";

    MIDIClientRef client() const;
    // Input ports by the unique identifier of the source each is connected to.
    std::map<MIDIUniqueID, MIDIPortRef> inputPorts() const;
    // The sources the input ports are connected to.
    std::map<MIDIUniqueID, MIDIEndpointRef> inputEndpoints() const;
    MIDIEndpointRef virtualInput() const;
    MIDIPortRef outputPort() const;
    MIDIEndpointRef virtualOutput() const;
    std::string outputPortName() const;
    void setOutputPortName(std::string name);
    // The destinations messages are sent to.
    std::map<MIDIUniqueID, MIDIEndpointRef> endpoints() const;

    // Listeners and transformers; the same listener may be added more than once.
    std::vector<std::shared_ptr<BRMIDIListener>> listeners() const;
    void addListener(std::shared_ptr<BRMIDIListener> listener);
    void removeListener(const BRMIDIListener& listener);
    void clearListeners();
    std::vector<std::shared_ptr<BRMIDITransformer>> transformers() const;
    void addTransformer(std::shared_ptr<BRMIDITransformer> transformer);
    void removeTransformer(const BRMIDITransformer& transformer);
    void clearTransformers();

    // Sources, read from CoreMIDI on every call.
    std::vector<std::string> inputNames() const;
    std::vector<MIDIUniqueID> inputUIDs() const;
    std::optional<std::string> inputName(MIDIUniqueID uid) const;
    MIDIUniqueID uidForInputAtIndex(int index) const;

    // Opens the source with that unique identifier, or every source for 0. A source that is open
    // already is left as it is. Its events reach the listeners under the identifier given here.
    void openInput(MIDIUniqueID uid);
    // A name no source has is logged and opens nothing.
    void openInputByName(const std::string& name);
    void openInputByIndex(int index);
    // Closes the port of that source, or every input port for 0.
    void closeInput(MIDIUniqueID uid);
    void closeInput() { closeInput(0); }
    void closeInputByName(const std::string& name);
    void closeInputByIndex(int index);
    void closeAllInputs();

    // Delivers one event to every listener; a note-on with velocity 0 arrives as a note-off.
    void handleMIDIMessage(const BRMIDIEvent& event, MIDIPortID fromInput);

    // Destinations, read from CoreMIDI on every call.
    std::vector<MIDIUniqueID> destinationUIDs() const;
    std::vector<std::string> destinationNames() const;
    // "Unknown" when no destination has the identifier.
    std::string destinationName(MIDIUniqueID uid) const;
    MIDIUniqueID uidForDestinationAtIndex(int index) const;

    void openOutput(MIDIUniqueID uid);
    void openOutput() { openOutput(0); }
    // A name no destination has is logged and opens nothing.
    void openOutputByName(const std::string& name);
    void openOutputByIndex(int index);
    void closeOutput(MIDIUniqueID uid);
    void closeOutputByName(const std::string& name);
    void closeOutputByIndex(int index);
    void clearEndpoints();

    // One packet to every destination in `endpoints()` and out of the virtual output.
    void sendMessage(const std::vector<std::uint8_t>& data, MIDITimeStamp offset = 0);
    void sendEvent(const BRMIDIEvent& event);
    // As `sendMessage`, for messages of at most 258 bytes.
    void sendMessageWithTime(const std::vector<std::uint8_t>& data, MIDITimeStamp time);
    // The builders keep the channel to 0-15 and the data bytes to 7 bits.
    void sendNoteOnMessage(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel = 0);
    void sendNoteOffMessage(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel = 0);
    void sendControllerMessage(std::uint8_t control, std::uint8_t value, std::uint8_t channel = 0);
    void sendPitchBendMessage(std::uint16_t value, std::uint8_t channel = 0);
    void sendNoteOnMessageWithTime(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel,
                                   MIDITimeStamp time);
    void sendNoteOffMessageWithTime(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel,
                                    MIDITimeStamp time);

    // A public destination whose messages reach the listeners, and a public source every sent
    // message also leaves through.
    void createVirtualPorts(const std::optional<std::string>& name = std::nullopt);
    void createVirtualInputPort(MIDIUniqueID uniqueID, const std::optional<std::string>& name = std::nullopt);
    void createVirtualOutputPort(MIDIUniqueID uniqueID, const std::optional<std::string>& name = std::nullopt);
    void destroyVirtualPorts();
    bool destroyVirtualInputPort();
    bool destroyVirtualOutputPort();

    std::vector<EndpointInfo> destinationInfos() const;
    std::vector<EndpointInfo> inputInfos() const;

protected:
    BRMIDI() = default;
    // Creates the client; runs once, from `create()`.
    virtual void init();

private:
    void receive(const MIDIPacketList* list, BRMIDIPacketDecoder& decoder, MIDIUniqueID uid);
    void notify(const MIDINotification* message);
    MIDIReadBlock readBlock(MIDIUniqueID uid, bool transform);
    void closeInputPort(MIDIUniqueID key);
    void send(const MIDIPacketList* list);
    bool disposeEndpoint(MIDIEndpointRef& endpoint);

    mutable std::recursive_mutex mutex_;
    MIDIClientRef client_ = 0;
    std::map<MIDIUniqueID, MIDIPortRef> inputPorts_;
    std::map<MIDIUniqueID, MIDIEndpointRef> inputEndpoints_;
    MIDIEndpointRef virtualInput_ = 0;
    MIDIPortRef outputPort_ = 0;
    MIDIEndpointRef virtualOutput_ = 0;
    std::string outputPortName_ = "MIDI Out Port";
    std::map<MIDIUniqueID, MIDIEndpointRef> endpoints_;

    mutable std::mutex listsMutex_;
    std::shared_ptr<const std::vector<std::shared_ptr<BRMIDIListener>>> listeners_ =
        std::make_shared<const std::vector<std::shared_ptr<BRMIDIListener>>>();
    std::shared_ptr<const std::vector<std::shared_ptr<BRMIDITransformer>>> transformers_ =
        std::make_shared<const std::vector<std::shared_ptr<BRMIDITransformer>>>();
};
