/*
 * Mirrors the system's JACK MIDI ports as endpoints of the MIDI server. A rescan compares the
 * ports JACK lists with the live slots, retires those that are gone and publishes new ones, each
 * through a connected port of our own client. Incoming events go from the process callback through
 * one ring to a delivery thread, which injects them into the server; outgoing packets go from the
 * senders through a ring for each destination to the callback. A slot's `live` flag decides
 * whether the callback touches it, so it is set last and cleared first.
 */
#include "platform/coremidi/MIDIJackPorts.hpp"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <semaphore.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audiotoolbox/HostTime.hpp"
#include "platform/coremidi/MIDIPacketListBuffer.hpp"
#include "platform/coremidi/MIDIServer.hpp"
#include "platform/device/JackServer.hpp"

namespace {
constexpr std::size_t kMaxPorts = 64;
constexpr std::size_t kArrivalRing = 1 << 16;
constexpr std::size_t kSendRing = 1 << 14;

// A ring whose pages are touched here, not first on the process thread.
jack_ringbuffer_t* makeRing(std::size_t size) {
    jack_ringbuffer_t* ring = jack_ringbuffer_create(size);
    if (ring) {
        // Locking keeps the pages in memory, so the process thread does not wait for them to be
        // paged in.
        jack_ringbuffer_mlock(ring);
        std::memset(ring->buf, 0, ring->size);
    }
    return ring;
}

// One message that came in on a port of ours, followed by its bytes in the ring.
struct Arrival {
    MIDIEndpointRef source;
    std::uint32_t size;
    MIDITimeStamp stamp;
};
}  // namespace

struct MIDIJackPorts::Impl {
    // What is sent to a destination, on its way to the process callback.
    struct Sending {
        jack_ringbuffer_t* ring = makeRing(kSendRing);
        std::mutex writing;  // senders on several threads; the process callback only reads
        ~Sending() { jack_ringbuffer_free(ring); }
        void write(const MIDIPacketList* list) {
            std::lock_guard lock(writing);
            const MIDIPacket* packet = &list->packet[0];
            for (std::uint32_t p = 0; p < list->numPackets; ++p, packet = MIDIPacketNext(packet)) {
                const std::uint16_t length = packet->length;
                // A packet goes in whole or not at all: a 3-byte message needs 5 bytes of room.
                // Empty packets are skipped, and a shorter one later in the list may still fit.
                if (!length || jack_ringbuffer_write_space(ring) < sizeof length + length) continue;
                jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&length), sizeof length);
                jack_ringbuffer_write(ring, reinterpret_cast<const char*>(packet->data), length);
            }
        }
    };
    struct Slot {
        std::atomic<bool> live{false};  // the process callback reads the port only while set
        jack_port_t* port = nullptr;
        std::atomic<MIDIEndpointRef> endpoint{0};
        std::string name;                  // the system port's
        std::shared_ptr<Sending> sending;  // destinations only
    };

    MIDIServer& server;
    const std::string clientName;
    const std::function<bool(const std::string&)> ours;
    jack_client_t* client = nullptr;
    bool active = false;
    // Once set, ports are no longer unregistered nor the client deactivated; it is only closed.
    std::atomic<bool> gone{false};  // the server shut the client down
    std::atomic<std::uint64_t> cycles{0};
    double ticksPerFrame = 0;
    std::array<Slot, kMaxPorts> inputs, outputs;

    // Written by the process callback alone and read by the delivery thread alone, which is what a
    // JACK ring allows without a lock.
    jack_ringbuffer_t* arrivals = makeRing(kArrivalRing);
    sem_t arrived;
    std::atomic<bool> stopping{false};
    std::thread delivery;

    Impl(MIDIServer& server, std::string name, std::function<bool(const std::string&)> ours)
        : server(server), clientName(std::move(name)), ours(std::move(ours)) {
        sem_init(&arrived, 0, 0);
        // Started in the constructor's body, when all the members the thread uses are initialised.
        delivery = std::thread([this] { deliver(); });
    }

    ~Impl() {
        // The client goes first, so the callback no longer writes to the ring or posts the
        // semaphore. The post then wakes the thread to see `stopping`, and only after the join are
        // the ring and semaphore destroyed.
        closeClient();
        stopping.store(true);
        sem_post(&arrived);
        delivery.join();
        jack_ringbuffer_free(arrivals);
        sem_destroy(&arrived);
    }

    // Runs on JACK's process thread, so it takes no lock, allocates nothing and does not wait.
    int process(jack_nframes_t frames) {
        const MIDITimeStamp now = mach_absolute_time();
        bool any = false;
        for (Slot& slot : inputs) {
            // Pairs with the release store in publish(), so the port, endpoint and ring written
            // before it are visible here.
            if (!slot.live.load(std::memory_order_acquire)) continue;
            void* buffer = jack_port_get_buffer(slot.port, frames);
            const MIDIEndpointRef source = slot.endpoint.load(std::memory_order_relaxed);
            const std::uint32_t count = jack_midi_get_event_count(buffer);
            for (std::uint32_t e = 0; e < count; ++e) {
                jack_midi_event_t event;
                if (jack_midi_event_get(&event, buffer, e) != 0 || event.size == 0) continue;
                // The cycle's messages came in over the period before it, in their order.
                const auto back = static_cast<MIDITimeStamp>((frames - std::min(event.time, frames)) * ticksPerFrame);
                const Arrival arrival{source, static_cast<std::uint32_t>(event.size), now > back ? now - back : 0};
                // Room is checked for the header and the bytes together. Leaving the loop gives up
                // the rest of this port's events for the cycle; the next port still gets its try.
                if (jack_ringbuffer_write_space(arrivals) < sizeof arrival + event.size) break;  // dropped
                jack_ringbuffer_write(arrivals, reinterpret_cast<const char*>(&arrival), sizeof arrival);
                jack_ringbuffer_write(arrivals, reinterpret_cast<const char*>(event.buffer), event.size);
                any = true;
            }
        }
        for (Slot& slot : outputs) {
            if (!slot.live.load(std::memory_order_acquire)) continue;
            void* buffer = jack_port_get_buffer(slot.port, frames);
            // JACK requires an output buffer to be cleared each cycle before events are reserved
            // in it.
            jack_midi_clear_buffer(buffer);
            jack_ringbuffer_t* ring = slot.sending->ring;
            std::uint16_t length = 0;
            while (jack_ringbuffer_read_space(ring) >= sizeof length) {
                // Only peeked at, since a sender may be between its two writes: the length stays
                // in the ring until all its bytes are there, and the message goes out in a later
                // cycle.
                jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&length), sizeof length);
                if (jack_ringbuffer_read_space(ring) < sizeof length + length) break;
                jack_ringbuffer_read_advance(ring, sizeof length);
                // Frame 0 for everything: messages leave at the start of the cycle in the order
                // they were sent. When there is no room the bytes are still skipped, so the ring
                // stays at the start of a message.
                if (jack_midi_data_t* data = jack_midi_event_reserve(buffer, 0, length))
                    jack_ringbuffer_read(ring, reinterpret_cast<char*>(data), length);
                else
                    jack_ringbuffer_read_advance(ring, length);  // the cycle is full
            }
        }
        cycles.fetch_add(1, std::memory_order_release);
        // One post a cycle is enough, as the delivery thread empties the ring each time it wakes.
        if (any) sem_post(&arrived);
        return 0;
    }

    // Injects what came in, off the server's cycle.
    void deliver() {
        std::vector<std::uint8_t> bytes;
        while (!stopping.load()) {
            timespec until{};
            clock_gettime(CLOCK_REALTIME, &until);
            // sem_timedwait takes an absolute real-time deadline, with nanoseconds below one
            // second: 950,000,000 plus 100 ms carries over to the next second and 50,000,000.
            until.tv_nsec += 100'000'000;
            if (until.tv_nsec >= 1'000'000'000) {
                until.tv_sec += 1;
                until.tv_nsec -= 1'000'000'000;
            }
            // The result does not matter: after a post, a timeout or an interruption alike, the
            // ring is looked at.
            sem_timedwait(&arrived, &until);
            Arrival arrival{};
            while (jack_ringbuffer_read_space(arrivals) >= sizeof arrival) {
                jack_ringbuffer_read(arrivals, reinterpret_cast<char*>(&arrival), sizeof arrival);
                bytes.resize(arrival.size);
                jack_ringbuffer_read(arrivals, reinterpret_cast<char*>(bytes.data()), arrival.size);
                // A long system-exclusive message goes out as consecutive packets of at most 256 bytes.
                MIDIPacketListBuffer list(kMIDIPacketListHeaderSize + (bytes.size() / 256 + 1) * (kMIDIPacketHeaderSize + 259));
                for (std::size_t at = 0; at < bytes.size(); at += 256)
                    list.add(arrival.stamp, bytes.data() + at, std::min<std::size_t>(256, bytes.size() - at));
                server.inject(arrival.source, list.list());
            }
        }
    }

    bool open() {
        jack_status_t status{};
        chooseJackServer();
        // Only attaches to a server that is already running; otherwise there is no client and the
        // next rescan tries again.
        client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
        if (!client) return false;
        // Cleared before the shutdown callback is installed, so a notice from the new client is
        // not wiped out.
        gone.store(false);
        // Only raises the flag; the client is closed later, by rescan() or the destructor.
        jack_on_shutdown(client, [](void* self) { static_cast<Impl*>(self)->gone.store(true); }, this);
        jack_set_process_callback(
            client, [](jack_nframes_t frames, void* self) { return static_cast<Impl*>(self)->process(frames); }, this);
        // Set before the client is activated, so the callback does not see the initial zero.
        ticksPerFrame = static_cast<double>(AudioConvertNanosToHostTime(1'000'000'000)) / jack_get_sample_rate(client);
        return true;
    }

    // Until the process callback has run twice, so none still reads a port just left.
    void waitCycles() {
        if (!active || gone.load()) return;
        // Two cycles, because the one under way may have read `live` before it was cleared. From a
        // count of 10 it waits for 12, when a whole later cycle has run; the 500 ms limit covers a
        // server that has stalled.
        const std::uint64_t from = cycles.load(std::memory_order_acquire);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (cycles.load(std::memory_order_acquire) < from + 2 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // The order matters: the callback is told to leave the port, the endpoint is withdrawn, and
    // only after the wait are the port unregistered and the slot's share of the ring dropped.
    void retire(Slot& slot) {
        slot.live.store(false, std::memory_order_release);
        server.removeEndpoint(slot.endpoint.exchange(0));
        waitCycles();
        if (!gone.load()) jack_port_unregister(client, slot.port);
        slot.port = nullptr;
        slot.name.clear();
        slot.sending.reset();
    }

    void closeClient() {
        if (!client) return;
        // Slots are retired while the client is still active, since waitCycles() relies on the
        // callback running.
        for (Slot& slot : inputs)
            if (slot.live.load()) retire(slot);
        for (Slot& slot : outputs)
            if (slot.live.load()) retire(slot);
        if (active && !gone.load()) jack_deactivate(client);
        jack_client_close(client);
        client = nullptr;
        active = false;
    }

    // Lists ports by full name, leaving out those `ours` accepts. JACK returns null when nothing
    // matches, and the array it does return must be given back with jack_free.
    std::vector<std::string> midiPorts(unsigned long flags) const {
        std::vector<std::string> names;
        if (const char** list = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
            for (const char** name = list; *name; ++name)
                if (!ours(*name)) names.emplace_back(*name);
            jack_free(list);
        }
        return names;
    }

    // A port of ours connected to the system port `name`; null when it cannot be made.
    jack_port_t* connectedPort(const std::string& name, bool input) {
        std::string shortName = std::string(input ? "in " : "out ") + name;
        // The full name is the client name, a colon and the short name, and has to fit JACK's
        // limit with its terminator; 8 bytes are set aside for that.
        const std::size_t room = jack_port_name_size() - clientName.size() - 8;
        if (shortName.size() > room) shortName.resize(room);
        jack_port_t* port = jack_port_register(client, shortName.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                               input ? JackPortIsInput : JackPortIsOutput, 0);
        if (!port) return nullptr;
        // Activated with the first port, because JACK connects only the ports of an active client.
        if (!active) active = jack_activate(client) == 0;
        const int connected = !active ? -1
                              : input ? jack_connect(client, name.c_str(), jack_port_name(port))
                                      : jack_connect(client, jack_port_name(port), name.c_str());
        // EEXIST means the two ports are already connected, which is just as good.
        if (connected != 0 && connected != EEXIST) {
            jack_port_unregister(client, port);
            return nullptr;
        }
        return port;
    }

    void publish(const std::string& name, bool input) {
        auto& slots = input ? inputs : outputs;
        auto free = std::find_if(slots.begin(), slots.end(), [](const Slot& slot) { return !slot.live.load(); });
        // With all 64 slots taken the port stays unpublished; a later rescan tries it again, as it
        // does after a failed connection.
        if (free == slots.end()) return;
        jack_port_t* port = connectedPort(name, input);
        if (!port) return;
        free->port = port;
        free->name = name;
        if (input) {
            free->endpoint.store(server.addSource(name));
        } else {
            free->sending = std::make_shared<Sending>();
            // The block holds its own share of the ring, so the ring lasts as long as the server
            // keeps the block, even after the slot is retired.
            free->endpoint.store(server.addDestination(
                name, [sending = free->sending](const MIDIPacketList* list) { sending->write(list); }));
        }
        // Last, so the callback does not find a half-filled slot.
        free->live.store(true, std::memory_order_release);
    }

    void rescan(bool serverRunning) {
        if (client && (gone.load() || !serverRunning)) closeClient();
        if (!serverRunning || (!client && !open())) return;
        // Directions are the system's: a port that outputs is a source for us and is read through
        // one of our inputs.
        const auto sources = midiPorts(JackPortIsOutput);
        const auto destinations = midiPorts(JackPortIsInput);
        auto update = [this](std::array<Slot, kMaxPorts>& slots, const std::vector<std::string>& names, bool input) {
            // Departed ports go first, which frees their slots for the new ones. Ports already
            // live under the same name are left alone, so repeating a rescan changes nothing.
            for (Slot& slot : slots)
                if (slot.live.load() && std::find(names.begin(), names.end(), slot.name) == names.end()) retire(slot);
            for (const auto& name : names) {
                auto known = [&](const Slot& slot) { return slot.live.load() && slot.name == name; };
                if (std::none_of(slots.begin(), slots.end(), known)) publish(name, input);
            }
        };
        update(inputs, sources, true);
        update(outputs, destinations, false);
        if (count() == 0) closeClient();  // a client without ports is woken every cycle all the same
    }

    std::size_t count() const {
        auto live = [](const Slot& slot) { return slot.live.load(); };
        return static_cast<std::size_t>(std::count_if(inputs.begin(), inputs.end(), live) +
                                        std::count_if(outputs.begin(), outputs.end(), live));
    }
};

MIDIJackPorts::MIDIJackPorts(MIDIServer& server, std::string clientName, std::function<bool(const std::string&)> ours)
    : impl_(std::make_unique<Impl>(server, std::move(clientName), std::move(ours))) {}

MIDIJackPorts::~MIDIJackPorts() = default;

void MIDIJackPorts::rescan(bool serverRunning) { impl_->rescan(serverRunning); }

std::size_t MIDIJackPorts::publishedCount() const { return impl_->count(); }
