/*
 * Mirrors the system's MIDI ports into the server by comparing, on each scan, the names the system
 * lists with the names already published. On ALSA every port gets its own RtMidi object, kept in
 * `inputs` or `outputs` under its system name; on JACK the scan is handed to MIDIJackPorts and
 * both maps stay empty. Incoming messages travel from RtMidi's callback through `received` to
 * MIDIServer::inject, and outgoing lists reach the port through the sink given to addDestination.
 * One mutex serialises scans, counting and teardown, and the scanning thread has to be joined
 * before that mutex is taken for teardown.
 */
#include "platform/coremidi/MIDISystemBridge.hpp"

#include <RtMidi.h>
#include <dlfcn.h>
#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audiotoolbox/HostTime.hpp"
#include "platform/coremidi/MIDIArrivalStamps.hpp"
#include "platform/coremidi/MIDIJackPorts.hpp"
#include "platform/coremidi/MIDIPacketListBuffer.hpp"
#include "platform/coremidi/MIDIServer.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {
// Apart from the audio device's JACK client ("Brindle"), so each is found by its name.
const char* kClientName = "Brindle MIDI";

const os_log_t& bridgeLog() {
    static const os_log_t& log = os_log_create_lasting("Brindle", "coremidi");
    return log;
}

// Serves both as RtMidi's error callback and as the handler in the catch blocks below. Warnings
// are dropped, so that scans repeated every second do not fill the log.
void reportError(RtMidiError::Type type, const std::string& text, void*) {
    if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
    os_log_with_type(bridgeLog(), OSLogType::error, "MIDI bridge: " + text);
}


// PipeWire's JACK layer (pw-jack, or its libjack in the system's place) leaves no JACK server
// files: there, PipeWire's socket stands for the server.
bool pipewireJackRunning() {
    // Which libjack is loaded does not change while the program runs.
    static const bool pipewires = [] {
        // dladdr tells which shared library file holds jack_client_open; a path containing
        // "pipewire" means that PipeWire's replacement was loaded.
        Dl_info info{};
        return dladdr(reinterpret_cast<void*>(&jack_client_open), &info) && info.dli_fname &&
               std::strstr(info.dli_fname, "pipewire");
    }();
    if (!pipewires) return false;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* remote = std::getenv("PIPEWIRE_REMOTE");
    // Without a runtime directory there is no socket path to test, so the answer is no and the
    // caller goes on to look for JACK's own files.
    if (!runtime || !*runtime) return false;
    std::error_code error;
    // With XDG_RUNTIME_DIR at /run/user/1000 and PIPEWIRE_REMOTE unset or empty, this tests
    // /run/user/1000/pipewire-0. The error code overload gives false on failure instead of
    // throwing.
    return std::filesystem::exists(std::string(runtime) + "/" + (remote && *remote ? remote : "pipewire-0"), error);
}

bool jackServerRunning() {
    if (pipewireJackRunning()) return true;
    // Probing JACK without a server prints warnings, so look for the server's files first.
    std::error_code error;
    const std::string uid = std::to_string(getuid());
    if (std::filesystem::exists("/dev/shm/jack-" + uid, error)) return true;
    // If the directory cannot be opened, `error` is set and the loop has no entries to visit.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
        const std::string name = entry.path().filename().string();
        // For user 1000, "jack_default_1000_0" matches, and so does "jack_1000_0", since the
        // underscore of the prefix may also begin "_1000_". The underscores on both sides keep
        // user 100 from matching files of user 1000.
        if (name.rfind("jack_", 0) == 0 && name.find("_" + uid + "_") != std::string::npos) return true;
    }
    return false;
}

// ALSA wins over JACK when both are usable. An API counts only if RtMidi was compiled with it and
// its service can be reached now, so the result may change from one call to the next.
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
    // The port's callback holds a raw pointer to its Input, so each one lives on the heap behind a
    // unique_ptr and keeps its address when it moves into the map.
    struct Input {
        MIDIServer* server = nullptr;
        // Set once the port is open, while its callback may already run.
        std::atomic<MIDIEndpointRef> source{0};
        std::unique_ptr<RtMidiIn> port;
        MIDIArrivalStamps stamps;  // on RtMidi's thread only
    };
    struct Output {
        MIDIEndpointRef destination = 0;
        // Shared with the sink that the server holds, so the port stays open until both this entry
        // and every copy of the sink have gone.
        std::shared_ptr<RtMidiOut> port;
    };

    MIDIServer& server;
    mutable std::mutex mutex;  // the published ports; one scan at a time
    std::map<std::string, std::unique_ptr<Input>> inputs;
    std::map<std::string, Output> outputs;
    std::optional<RtMidi::Api> api;
    std::unique_ptr<RtMidiIn> inputProbe;
    std::unique_ptr<RtMidiOut> outputProbe;
    // On JACK, RtMidi would open a client for each port and probe, each woken every cycle.
    std::unique_ptr<MIDIJackPorts> jack;

    std::thread thread;
    // Guards only `stopping`. It is separate from `mutex` so that a stop can be requested while a
    // scan is running.
    std::mutex waitMutex;
    std::condition_variable wake;
    bool stopping = false;

    explicit Impl(MIDIServer& server) : server(server) {}

    // JACK and ALSA port names start with the client name and a colon, and JACK adds a number to a
    // client name already in use. So "Brindle MIDI:x" and "Brindle MIDI-01:x" are ours, while
    // "Brindle MIDIs:x" is not.
    static bool ours(const std::string& name) {
        const std::size_t n = std::strlen(kClientName);
        return name.compare(0, n, kClientName) == 0 && name.size() > n && (name[n] == ':' || name[n] == '-');
    }

    template <class Port>
    static std::vector<std::string> portNames(Port& probe) {
        std::vector<std::string> names;
        try {
            const unsigned count = probe.getPortCount();
            for (unsigned i = 0; i < count; ++i) {
                std::string name = probe.getPortName(i);
                if (!name.empty() && !ours(name)) names.push_back(std::move(name));
            }
        } catch (const RtMidiError& error) {
            reportError(error.getType(), error.getMessage(), nullptr);
        }
        return names;
    }

    // Opens the port of `port` now called `name`; false when it has gone meanwhile.
    template <class Port>
    static bool openByName(Port& port, const std::string& name, const std::string& ourName) {
        // Port numbers shift as devices come and go, so the index is looked up again by name here
        // instead of being carried over from the scan.
        const unsigned count = port.getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            if (port.getPortName(i) != name) continue;
            port.openPort(i, ourName);
            // With an error callback set, RtMidi reports a failed open through it and returns, so
            // success has to be asked for.
            return port.isPortOpen();
        }
        return false;
    }

    static void received(double sinceLast, std::vector<unsigned char>* message, void* userData) {
        auto* input = static_cast<Input*>(userData);
        const MIDIEndpointRef source = input->source.load(std::memory_order_acquire);
        // A message that arrives after the port opened but before its endpoint was stored finds
        // source 0 and is dropped.
        if (!message || message->empty() || source == 0) return;
        // A long system-exclusive message goes out as consecutive packets of at most 256 bytes.
        const std::size_t count = message->size();
        // Room for every chunk, at 259 bytes of data each. A message of 600 bytes gets 600 / 256 +
        // 1 = 3 slots and fills them with 256, 256 and 88 bytes; one of exactly 256 gets two and
        // uses one.
        MIDIPacketListBuffer buffer(kMIDIPacketListHeaderSize + (count / 256 + 1) * (kMIDIPacketHeaderSize + 259));
        // Taken once for the whole message, so all its chunks carry the same time stamp.
        const MIDITimeStamp now = input->stamps.next(sinceLast, mach_absolute_time());
        for (std::size_t at = 0; at < count; at += 256) {
            buffer.add(now, message->data() + at, std::min<std::size_t>(256, count - at));
        }
        input->server->inject(source, buffer.list());
    }

    void publishInput(const std::string& name) {
        try {
            auto input = std::make_unique<Input>();
            input->server = &server;
            input->port = std::make_unique<RtMidiIn>(*api, kClientName);
            input->port->setErrorCallback(reportError);
            // RtMidi filters out system-exclusive, timing and active sensing messages by default;
            // this lets all three through.
            input->port->ignoreTypes(false, false, false);
            // Set before the port opens, so no message lands in RtMidi's own queue, which nothing
            // here reads.
            input->port->setCallback(&Impl::received, input.get());
            if (!openByName(*input->port, name, "Brindle In")) return;
            // The release store pairs with the acquire load in `received`. The endpoint is created
            // only after the open succeeded, so a failed port leaves nothing in the server, and
            // the next scan tries it again.
            input->source.store(server.addSource(name), std::memory_order_release);
            inputs.emplace(name, std::move(input));
        } catch (const RtMidiError& error) {
            reportError(error.getType(), error.getMessage(), nullptr);
        }
    }

    void publishOutput(const std::string& name) {
        try {
            auto port = std::make_shared<RtMidiOut>(*api, kClientName);
            port->setErrorCallback(reportError);
            if (!openByName(*port, name, "Brindle Out")) return;
            // The sink owns a share of the port, so a send under way on another thread keeps it
            // open even when a scan erases the map entry.
            auto sink = [port](const MIDIPacketList* list) {
                const MIDIPacket* packet = &list->packet[0];
                for (std::uint32_t p = 0; p < list->numPackets; ++p, packet = MIDIPacketNext(packet)) {
                    if (packet->length) port->sendMessage(packet->data, packet->length);
                }
            };
            outputs.emplace(name, Output{server.addDestination(name, sink), port});
        } catch (const RtMidiError& error) {
            reportError(error.getType(), error.getMessage(), nullptr);
        }
    }

    void retireInput(std::unique_ptr<Input>& input) {
        // The port has to close first: its callback uses the Input and injects into the endpoint
        // removed next.
        input->port.reset();  // no more callbacks
        server.removeEndpoint(input->source.load());
    }

    bool openProbes() {
        // The probes are kept between scans and exist as a pair. A failure drops both, so the next
        // scan starts over.
        if (inputProbe && outputProbe) return true;
        try {
            inputProbe = std::make_unique<RtMidiIn>(*api, kClientName);
            inputProbe->setErrorCallback(reportError);
            outputProbe = std::make_unique<RtMidiOut>(*api, kClientName);
            outputProbe->setErrorCallback(reportError);
            return true;
        } catch (const RtMidiError& error) {
            reportError(error.getType(), error.getMessage(), nullptr);
            inputProbe.reset();
            outputProbe.reset();
            return false;
        }
    }

    void rescan() {
        // Held for the whole scan, whether it comes from start(), the thread or a direct call.
        // `received` never takes this mutex, so closing a port here cannot wait on a callback that
        // is blocked by it.
        std::lock_guard lock(mutex);
        // The search repeats on each scan until a service turns up; from then on the choice is
        // kept.
        if (!api) api = systemApi();
        if (!api) return;
        if (*api == RtMidi::UNIX_JACK) {
            if (!jack) jack = std::make_unique<MIDIJackPorts>(server, kClientName, &Impl::ours);
            jack->rescan(jackServerRunning());
            return;
        }
        if (!openProbes()) return;
        // Both lists are read before any port opens.
        const auto inputNames = portNames(*inputProbe);
        const auto outputNames = portNames(*outputProbe);
        auto listed = [](const std::vector<std::string>& names, const std::string& name) {
            return std::find(names.begin(), names.end(), name) != names.end();
        };
        // Vanished ports go before new ones are opened. A port that closed and came back under the
        // same name between two scans looks unchanged and keeps its endpoint.
        for (auto it = inputs.begin(); it != inputs.end();) {
            if (listed(inputNames, it->first)) {
                ++it;
                continue;
            }
            retireInput(it->second);
            it = inputs.erase(it);
        }
        for (auto it = outputs.begin(); it != outputs.end();) {
            if (listed(outputNames, it->first)) {
                ++it;
                continue;
            }
            server.removeEndpoint(it->second.destination);
            it = outputs.erase(it);
        }
        // The map is checked for each name in turn, so a name that the system lists twice is
        // published once.
        for (const auto& name : inputNames)
            if (!inputs.count(name)) publishInput(name);
        for (const auto& name : outputNames)
            if (!outputs.count(name)) publishOutput(name);
    }

    void run() {
        std::unique_lock lock(waitMutex);
        // wait_for returns false when the second has passed without a stop, which leads to a scan,
        // and true as soon as `stopping` is set. The first scan here comes a second after the one
        // in start().
        while (!wake.wait_for(lock, std::chrono::seconds(1), [this] { return stopping; })) {
            // Released during the scan so that stop() can set the flag without waiting for it.
            lock.unlock();
            rescan();
            lock.lock();
        }
    }

    void stop() {
        {
            // Setting the flag under the mutex keeps the wake-up from falling between the thread's
            // test of `stopping` and its wait.
            std::lock_guard lock(waitMutex);
            stopping = true;
        }
        wake.notify_all();
        // Joined before `mutex` is taken: a scan still running needs that mutex, and waiting for
        // the thread while holding it would deadlock.
        if (thread.joinable()) thread.join();
        std::lock_guard lock(mutex);
        for (auto& [name, input] : inputs) retireInput(input);
        inputs.clear();
        for (auto& [name, output] : outputs) server.removeEndpoint(output.destination);
        outputs.clear();
        inputProbe.reset();
        outputProbe.reset();
        jack.reset();
    }
};

MIDISystemBridge::MIDISystemBridge(MIDIServer& server) : impl_(std::make_unique<Impl>(server)) {}

MIDISystemBridge::~MIDISystemBridge() { impl_->stop(); }

void MIDISystemBridge::start() {
    // A second call does nothing. The first scan runs on the caller's thread, so the ports already
    // present are published when start() returns.
    if (impl_->thread.joinable()) return;
    impl_->rescan();
    impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

void MIDISystemBridge::rescan() { impl_->rescan(); }

std::size_t MIDISystemBridge::publishedCount() const {
    std::lock_guard lock(impl_->mutex);
    // The maps cover ALSA and `jack` covers JACK; as one bridge uses a single API, only one side
    // adds to the sum.
    return impl_->inputs.size() + impl_->outputs.size() + (impl_->jack ? impl_->jack->publishedCount() : 0);
}

bool MIDISystemBridge::systemAvailable() { return systemApi().has_value(); }
