#pragma once
// The MIDI services API over the in-process MIDI server (MIDIServer.hpp). Objects are 32-bit
// references; calls return an OSStatus (0 = no error). Read and destination blocks run on the
// server's one receive thread; client notifications are delivered there too.
//
// Packet lists keep the platform layout: a 4-byte `numPackets`, then packets of an 8-byte time
// stamp, a 2-byte length and the bytes, each next packet starting at the previous one's end
// rounded up to 4 bytes. A one-packet list of n bytes is 14 + n bytes long.
#include <cstdint>
#include <functional>
#include <string>

// `noErr` (0) is in platform/audiotoolbox/CoreAudioTypes.hpp; this header only names the MIDI codes.
using OSStatus = std::int32_t;
using MIDIObjectRef = std::uint32_t;
using MIDIClientRef = MIDIObjectRef;
using MIDIPortRef = MIDIObjectRef;
using MIDIEndpointRef = MIDIObjectRef;
using MIDIUniqueID = std::int32_t;
using MIDITimeStamp = std::uint64_t;
using ItemCount = unsigned long;
using ByteCount = unsigned long;
using Byte = std::uint8_t;

inline constexpr OSStatus kMIDIInvalidClient = -10830;
inline constexpr OSStatus kMIDIInvalidPort = -10831;
inline constexpr OSStatus kMIDIWrongEndpointType = -10832;
inline constexpr OSStatus kMIDINoConnection = -10833;
inline constexpr OSStatus kMIDIUnknownEndpoint = -10834;
inline constexpr OSStatus kMIDIUnknownProperty = -10835;
inline constexpr OSStatus kMIDIWrongPropertyType = -10836;
inline constexpr OSStatus kMIDINoCurrentSetup = -10837;
inline constexpr OSStatus kMIDIMessageSendErr = -10838;
inline constexpr OSStatus kMIDIServerStartErr = -10839;
inline constexpr OSStatus kMIDISetupFormatErr = -10840;
inline constexpr OSStatus kMIDIWrongThread = -10841;
inline constexpr OSStatus kMIDIObjectNotFound = -10842;
inline constexpr OSStatus kMIDIIDNotUnique = -10843;
inline constexpr OSStatus kMIDINotPermitted = -10844;
inline constexpr OSStatus kMIDIUnknownError = -10845;

#pragma pack(push, 4)
struct MIDIPacket {
    MIDITimeStamp timeStamp;
    std::uint16_t length;
    Byte data[256];  // a packet may hold more: `length` bytes follow `timeStamp` and `length`
};
struct MIDIPacketList {
    std::uint32_t numPackets;
    MIDIPacket packet[1];
};
#pragma pack(pop)

inline constexpr std::size_t kMIDIPacketHeaderSize = 10;    // time stamp and length
inline constexpr std::size_t kMIDIPacketListHeaderSize = 4;  // numPackets

// The packet after `packet`: its bytes' end rounded up to a multiple of 4.
const MIDIPacket* MIDIPacketNext(const MIDIPacket* packet);
MIDIPacket* MIDIPacketNext(MIDIPacket* packet);
// Empties the list and returns its first packet.
MIDIPacket* MIDIPacketListInit(MIDIPacketList* list);
// Adds one packet after `current` (in place of it while the list is empty). Returns the new
// packet, or null when it does not fit within `listSize` bytes.
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, ByteCount listSize, MIDIPacket* current,
                              MIDITimeStamp time, ByteCount nData, const Byte* data);
// The bytes the list occupies, walked packet by packet.
std::size_t MIDIPacketListSize(const MIDIPacketList* list);

// Notifications.
using MIDINotificationMessageID = std::int32_t;
inline constexpr MIDINotificationMessageID kMIDIMsgSetupChanged = 1;
inline constexpr MIDINotificationMessageID kMIDIMsgObjectAdded = 2;
inline constexpr MIDINotificationMessageID kMIDIMsgObjectRemoved = 3;
inline constexpr MIDINotificationMessageID kMIDIMsgPropertyChanged = 4;

using MIDIObjectType = std::int32_t;
inline constexpr MIDIObjectType kMIDIObjectType_Other = -1;
inline constexpr MIDIObjectType kMIDIObjectType_Device = 0;
inline constexpr MIDIObjectType kMIDIObjectType_Entity = 1;
inline constexpr MIDIObjectType kMIDIObjectType_Source = 2;
inline constexpr MIDIObjectType kMIDIObjectType_Destination = 3;

struct MIDINotification {
    MIDINotificationMessageID messageID;
    std::uint32_t messageSize;
};
struct MIDIObjectPropertyChangeNotification {
    MIDINotificationMessageID messageID;
    std::uint32_t messageSize;
    MIDIObjectRef object;
    MIDIObjectType objectType;
    const char* propertyName;
};

// Property keys.
inline constexpr const char* kMIDIPropertyName = "name";
inline constexpr const char* kMIDIPropertyDisplayName = "displayName";
inline constexpr const char* kMIDIPropertyModel = "model";
inline constexpr const char* kMIDIPropertyManufacturer = "manufacturer";
inline constexpr const char* kMIDIPropertyImage = "image";
inline constexpr const char* kMIDIPropertyDriverOwner = "driver";
inline constexpr const char* kMIDIPropertyUniqueID = "uniqueID";
inline constexpr const char* kMIDIPropertyPrivate = "private";

using MIDINotifyBlock = std::function<void(const MIDINotification* message)>;
using MIDIReadBlock = std::function<void(const MIDIPacketList* list, void* srcConnRefCon)>;

OSStatus MIDIClientCreateWithBlock(const std::string& name, MIDIClientRef* outClient, MIDINotifyBlock notifyBlock);
OSStatus MIDIClientDispose(MIDIClientRef client);

OSStatus MIDIInputPortCreateWithBlock(MIDIClientRef client, const std::string& portName, MIDIPortRef* outPort,
                                      MIDIReadBlock readBlock);
OSStatus MIDIOutputPortCreate(MIDIClientRef client, const std::string& portName, MIDIPortRef* outPort);
OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* connRefCon);
OSStatus MIDIPortDisconnectSource(MIDIPortRef port, MIDIEndpointRef source);
OSStatus MIDIPortDispose(MIDIPortRef port);

// Enumeration, re-read on every call; private endpoints are left out.
ItemCount MIDIGetNumberOfSources();
MIDIEndpointRef MIDIGetSource(ItemCount index);  // 0 past the end
ItemCount MIDIGetNumberOfDestinations();
MIDIEndpointRef MIDIGetDestination(ItemCount index);

OSStatus MIDIObjectGetIntegerProperty(MIDIObjectRef object, const char* propertyID, std::int32_t* outValue);
OSStatus MIDIObjectSetIntegerProperty(MIDIObjectRef object, const char* propertyID, std::int32_t value);
OSStatus MIDIObjectGetStringProperty(MIDIObjectRef object, const char* propertyID, std::string* outValue);
OSStatus MIDIObjectSetStringProperty(MIDIObjectRef object, const char* propertyID, const std::string& value);

// Virtual endpoints of a client: a destination delivers what is sent to it to its block; a
// source sends what the client hands to `MIDIReceived`.
OSStatus MIDIDestinationCreateWithBlock(MIDIClientRef client, const std::string& name, MIDIEndpointRef* outDest,
                                        MIDIReadBlock readBlock);
OSStatus MIDISourceCreate(MIDIClientRef client, const std::string& name, MIDIEndpointRef* outSrc);
OSStatus MIDIEndpointDispose(MIDIEndpointRef endpoint);

OSStatus MIDISend(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList* list);
OSStatus MIDIReceived(MIDIEndpointRef source, const MIDIPacketList* list);
