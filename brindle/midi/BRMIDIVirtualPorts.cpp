// The hub's public virtual destination and source.
#include "brindle/midi/BRMIDI.hpp"
#include "brindle/internals/BRLog.hpp"

// Destroys any existing pair first, so calling it again replaces the ports instead of adding more.
// Each step takes the lock for itself, so the whole sequence isn't atomic.
void BRMIDI::createVirtualPorts(const std::optional<std::string>& name) {
    BRLog("Creating virtual input and output ports", BRLogHandle::midi());
    destroyVirtualPorts();
    createVirtualInputPort(kVirtualInputUniqueID, name);
    createVirtualOutputPort(kVirtualOutputUniqueID, name);
}

// Creates a CoreMIDI destination, which other programs see as somewhere to send; what they send
// arrives through the block from readBlock. The given identifier goes to that block and also
// becomes the endpoint's unique ID.
void BRMIDI::createVirtualInputPort(MIDIUniqueID uniqueID, const std::optional<std::string>& name) {
    std::lock_guard lock(mutex_);
    if (virtualInput_ != 0) disposeEndpoint(virtualInput_);
    std::string endpointName = name.value_or(clientName);
    OSStatus status = MIDIDestinationCreateWithBlock(client_, endpointName, &virtualInput_, readBlock(uniqueID, false));
    if (status == noErr) {
        MIDIObjectSetIntegerProperty(virtualInput_, kMIDIPropertyUniqueID, uniqueID);
        return;
    }
    BRLog("Error " + std::to_string(status) + " Creating Virtual Input Port: " + endpointName + " -- " +
                std::to_string(virtualInput_), BRLogHandle::midi(), OSLogType::error);
    CheckError(status);
}

// Creates a CoreMIDI source, which other programs can listen to. Once virtualOutput_ is set,
// send() passes each message to it.
void BRMIDI::createVirtualOutputPort(MIDIUniqueID uniqueID, const std::optional<std::string>& name) {
    std::lock_guard lock(mutex_);
    if (virtualOutput_ != 0) disposeEndpoint(virtualOutput_);
    std::string endpointName = name.value_or(clientName);
    OSStatus status = MIDISourceCreate(client_, endpointName, &virtualOutput_);
    if (status == noErr) {
        MIDIObjectSetIntegerProperty(virtualOutput_, kMIDIPropertyUniqueID, uniqueID);
        return;
    }
    BRLog("Error " + std::to_string(status) + " Creating Virtual Output Port: " + endpointName + " -- " +
                std::to_string(virtualOutput_), BRLogHandle::midi(), OSLogType::error);
    CheckError(status);
}

// Clears the reference only after a successful disposal, so a failed one can be tried again. The
// callers here hold mutex_.
bool BRMIDI::disposeEndpoint(MIDIEndpointRef& endpoint) {
    if (endpoint == 0 || MIDIEndpointDispose(endpoint) != noErr) return false;
    endpoint = 0;
    return true;
}

// Ignores both results, so a missing input port doesn't keep the output port from being destroyed.
void BRMIDI::destroyVirtualPorts() {
    destroyVirtualInputPort();
    destroyVirtualOutputPort();
}

// True only if a port existed and was disposed of; a second call in a row returns false.
bool BRMIDI::destroyVirtualInputPort() {
    std::lock_guard lock(mutex_);
    return disposeEndpoint(virtualInput_);
}

bool BRMIDI::destroyVirtualOutputPort() {
    std::lock_guard lock(mutex_);
    return disposeEndpoint(virtualOutput_);
}
