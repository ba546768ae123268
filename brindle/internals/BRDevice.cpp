/*
 * Translates session ports and data sources into a name with an identifier, and finds the port and
 * source again from those two strings. Both directions depend on the same identifier format, a
 * UID, a blank and a source name.
 */
#include "brindle/internals/BRDevice.hpp"

std::string BRDeviceID(const AVAudioSessionPortDescription& port, const AVAudioSessionDataSourceDescription& source) {
    return port.UID() + " " + source.dataSourceName();
}

BRDevice::BRDevice(std::string name, std::string deviceID, const std::string& dataSource)
    : name_(std::move(name)), deviceID_(std::move(deviceID)) {
    // Must join exactly as BRDeviceID does, or matchingDataSource would find nothing for devices
    // made this way.
    if (!dataSource.empty()) deviceID_ += " " + dataSource;
}

namespace {
std::string portDeviceID(const AVAudioSessionPortDescription& port) {
    auto selected = port.selectedDataSource();
    return selected ? BRDeviceID(port, *selected) : port.UID();
}
}  // namespace

// The identifier already includes the selected source, so no third argument is passed; it would be
// appended twice.
BRDevice::BRDevice(const AVAudioSessionPortDescription& port) : BRDevice(port.portName(), portDeviceID(port)) {}

AVAudioSessionPortPtr BRDevice::matchingPort() const {
    auto inputs = AVAudioSession::sharedInstance()->availableInputs();
    if (!inputs) return nullptr;
    for (const auto& port : *inputs) {
        if (port && port->portName() == name_) return port;
    }
    return nullptr;
}

AVAudioSessionDataSourcePtr BRDevice::matchingDataSource() const {
    auto port = matchingPort();
    if (!port) return nullptr;
    // A whole comparison: a source whose name is part of another's must not match it.
    for (const auto& source : port->dataSources()) {
        // A device made from a bare UID matches no source here, because the joined identifier is
        // longer.
        if (source && BRDeviceID(*port, *source) == deviceID_) return source;
    }
    return nullptr;
}

std::string BRDevice::description() const { return "<Device: " + name_ + " (" + deviceID_ + ")>"; }
