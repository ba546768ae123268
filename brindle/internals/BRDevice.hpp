#pragma once
// One audio input or output of the session: a port, or one data source of a port. `deviceID` is
// the port's UID, followed by a blank and the data source's name when the device stands for one.
// Equal devices have equal names and identifiers; the channel counts are not compared.
#include <memory>
#include <optional>
#include <string>

#include "platform/avfoundation/AVAudioSession.hpp"

class BRDevice {
public:
    BRDevice() = delete;
    BRDevice(std::string name, std::string deviceID, const std::string& dataSource = "");
    // The port's UID, and its selected data source when it has one.
    explicit BRDevice(const AVAudioSessionPortDescription& port);

    const std::string& name() const { return name_; }
    const std::string& deviceID() const { return deviceID_; }
    std::optional<int> nInputChannels() const { return nInputChannels_; }
    std::optional<int> nOutputChannels() const { return nOutputChannels_; }

    // Read from the session on every call: the first available input named like the device, and
    // the first of its data sources this device stands for (its UID, a blank and the source's
    // name make the whole identifier).
    AVAudioSessionPortPtr matchingPort() const;
    AVAudioSessionDataSourcePtr matchingDataSource() const;

    // "<Device: name (deviceID)>"
    std::string description() const;
    friend bool operator==(const BRDevice& a, const BRDevice& b) {
        return a.name_ == b.name_ && a.deviceID_ == b.deviceID_;
    }

private:
    std::string name_;
    std::string deviceID_;
    std::optional<int> nInputChannels_;
    std::optional<int> nOutputChannels_;
};

// The identifier of a port's data source.
std::string BRDeviceID(const AVAudioSessionPortDescription& port, const AVAudioSessionDataSourceDescription& source);
