#include "platform/coremidi/MIDISystemBridge.hpp"

#include <RtMidi.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/audiotoolbox/HostTime.hpp"
#include "platform/coremidi/MIDIPacketListBuffer.hpp"
#include "platform/coremidi/MIDIServer.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {
const char* kClientName = "Brindle";

const os_log_t& bridgeLog() {
    static const os_log_t log = os_log_create("Brindle", "coremidi");
    return log;
}

void reportError(RtMidiError::Type type, const std::string& text, void*) {
    if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
    os_log_with_type(bridgeLog(), OSLogType::error, "MIDI bridge: " + text);
}


bool jackServerRunning() {
    // Probing JACK without a server prints warnings, so look for the server's files first.
    std::error_code error;
    const std::string uid = std::to_string(getuid());
    if (std::filesystem::exists("/dev/shm/jack-" + uid, error)) return true;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("jack_", 0) == 0 && name.find("_" + uid + "_") != std::string::npos) return true;
    }
    return false;
}

std::optional<RtMidi::Api> systemApi() {
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    auto has = [&](RtMidi::Api api) { return std::find(compiled.begin(), compiled.end(), api) != compiled.end(); };
    if (has(RtMidi::LINUX_ALSA) && access("/dev/snd/seq", R_OK | W_OK) == 0) return RtMidi::LINUX_ALSA;
    if (has(RtMidi::UNIX_JACK) && jackServerRunning()) return RtMidi::UNIX_JACK;
    return std::nullopt;
}
}  // namespace

struct MIDISystemBridge::Impl {
    struct Input {
        MIDIServer* server = nullptr;
        MIDIEndpointRef source = 0;
        std::unique_ptr<RtMidiIn> port;
    };
    struct Output {
        MIDIEndpointRef destination = 0;
        std::shared_ptr<RtMidiOut> port;
    };

    MIDIServer& server;
    std::vector<std::unique_ptr<Input>> inputs;
    std::vector<Output> outputs;
    bool started = false;

    explicit Impl(MIDIServer& server) : server(server) {}

    template <class Port>
    static std::vector<std::string> portNames(RtMidi::Api api) {
        std::vector<std::string> names;
        try {
            Port probe(api, kClientName);
            probe.setErrorCallback(reportError);
            for (unsigned i = 0; i < probe.getPortCount(); ++i) names.push_back(probe.getPortName(i));
        } catch (const RtMidiError& error) {
            reportError(error.getType(), error.getMessage(), nullptr);
        }
        return names;
    }

    static void received(double, std::vector<unsigned char>* message, void* userData) {
        auto* input = static_cast<Input*>(userData);
        if (!message || message->empty() || input->source == 0) return;
        // A long system-exclusive message goes out as consecutive packets of at most 256 bytes.
        const std::size_t count = message->size();
        MIDIPacketListBuffer buffer(kMIDIPacketListHeaderSize + (count / 256 + 1) * (kMIDIPacketHeaderSize + 259));
        MIDITimeStamp now = mach_absolute_time();
        for (std::size_t at = 0; at < count; at += 256) {
            buffer.add(now, message->data() + at, std::min<std::size_t>(256, count - at));
        }
        input->server->inject(input->source, buffer.list());
    }

    void publishInputs(RtMidi::Api api, const std::vector<std::string>& names) {
        for (unsigned i = 0; i < names.size(); ++i) {
            try {
                auto input = std::make_unique<Input>();
                input->server = &server;
                input->port = std::make_unique<RtMidiIn>(api, kClientName);
                input->port->setErrorCallback(reportError);
                input->port->ignoreTypes(false, false, false);
                input->port->setCallback(&Impl::received, input.get());
                input->port->openPort(i, "Brindle In");
                input->source = server.addSource(names[i]);
                inputs.push_back(std::move(input));
            } catch (const RtMidiError& error) {
                reportError(error.getType(), error.getMessage(), nullptr);
            }
        }
    }

    void publishOutputs(RtMidi::Api api, const std::vector<std::string>& names) {
        for (unsigned i = 0; i < names.size(); ++i) {
            try {
                auto port = std::make_shared<RtMidiOut>(api, kClientName);
                port->setErrorCallback(reportError);
                port->openPort(i, "Brindle Out");
                auto sink = [port](const MIDIPacketList* list) {
                    const MIDIPacket* packet = &list->packet[0];
                    for (std::uint32_t p = 0; p < list->numPackets; ++p, packet = MIDIPacketNext(packet)) {
                        if (packet->length) port->sendMessage(packet->data, packet->length);
                    }
                };
                outputs.push_back({server.addDestination(names[i], sink), port});
            } catch (const RtMidiError& error) {
                reportError(error.getType(), error.getMessage(), nullptr);
            }
        }
    }
};

MIDISystemBridge::MIDISystemBridge(MIDIServer& server) : impl_(std::make_unique<Impl>(server)) {}

MIDISystemBridge::~MIDISystemBridge() {
    for (auto& input : impl_->inputs) {
        input->port.reset();  // no more callbacks
        impl_->server.removeEndpoint(input->source);
    }
    for (auto& output : impl_->outputs) impl_->server.removeEndpoint(output.destination);
}

void MIDISystemBridge::start() {
    if (impl_->started) return;
    impl_->started = true;
    auto api = systemApi();
    if (!api) return;
    // Both lists are read before any port of ours opens, so our own ports are not published.
    auto inputNames = Impl::portNames<RtMidiIn>(*api);
    auto outputNames = Impl::portNames<RtMidiOut>(*api);
    impl_->publishInputs(*api, inputNames);
    impl_->publishOutputs(*api, outputNames);
}

std::size_t MIDISystemBridge::publishedCount() const { return impl_->inputs.size() + impl_->outputs.size(); }

bool MIDISystemBridge::systemAvailable() { return systemApi().has_value(); }
