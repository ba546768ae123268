/*
 * Keeps the process's MIDI clients, ports and endpoints in one table keyed by ref, and carries
 * packets and notifications between them. The API functions look objects up and change them under
 * `mutex`, then release it before queueing work, because setupChanged, propertyChanged and the
 * queued jobs take that lock themselves. Read and notify blocks run on a single receive thread, in
 * the order their jobs were queued. An external destination differs: MIDISend calls its sink
 * directly on the sender's thread. The receive thread starts with the first job, the system bridge
 * with the first client created while it is enabled.
 */
#include "platform/coremidi/MIDIServer.hpp"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/coremidi/MIDIPacketListBuffer.hpp"
#include "platform/coremidi/MIDISystemBridge.hpp"

namespace {
enum class Kind { client, inputPort, outputPort, source, destination };

// One table entry, whatever its kind; fields that belong to other kinds stay empty. `read` and
// `sink` are shared pointers so that a delivery can copy one under the lock and call it
// afterwards, even if the object has been removed in between.
struct Object {
    Kind kind = Kind::client;
    // The client that created a port or endpoint. It is 0 for clients themselves and for external
    // endpoints, which is how MIDIEndpointDispose tells the latter apart.
    MIDIClientRef owner = 0;
    std::map<std::string, std::int32_t> integers;
    std::map<std::string, std::string> strings;
    MIDINotifyBlock notify;                     // client
    std::shared_ptr<MIDIReadBlock> read;        // input port, virtual destination
    std::shared_ptr<MIDIServer::Sink> sink;     // external destination
    // Each connected source with the refCon its deliveries pass back; a source appears at most
    // once per port.
    std::vector<std::pair<MIDIEndpointRef, void*>> connections;  // input port
};

bool isEndpoint(Kind kind) { return kind == Kind::source || kind == Kind::destination; }
}  // namespace

// The state falls into three groups, each under the mutex that heads it. The bridge is started
// with `bridgeMutex` held, so startBridgeIfWanted must not be called by a holder of `mutex`.
struct MIDIServer::Impl {
    // Objects. Blocks are never called or destroyed while `mutex` is held: they may call back in.
    std::mutex mutex;
    // Ordered by ref, and refs count upwards, so iteration follows the order of creation.
    std::map<MIDIObjectRef, Object> objects;
    // Not wound back by reset, so a ref from before a reset does not come to name a new object.
    // Starting above 0 leaves 0 free to mean "none".
    MIDIObjectRef nextRef = 0x1000;
    std::vector<MIDIClientRef> keptThroughReset;
    std::mt19937 random{std::random_device{}()};

    // The receive thread.
    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::condition_variable idle;
    std::deque<std::function<void()>> queue;
    // True while a job runs with `queueMutex` released; an empty queue alone does not mean that
    // the work is done.
    bool busy = false;
    bool stopping = false;
    std::thread thread;
    std::thread::id threadID;

    // The bridge to the system's ports.
    std::mutex bridgeMutex;
    bool bridgeEnabled = true;
    std::unique_ptr<MIDISystemBridge> bridge;

    // At the process's exit: the bridge and the receive thread stop; the objects stay, so
    // clients disposed later still find them, and what they would be told is dropped.
    void close() {
        std::unique_ptr<MIDISystemBridge> stopped;
        {
            std::lock_guard lock(bridgeMutex);
            bridgeEnabled = false;
            stopped = std::move(bridge);
        }
        // Destroyed outside `bridgeMutex`, and before `stopping` is set, so whatever its teardown
        // queues is still accepted.
        stopped.reset();
        {
            std::lock_guard lock(queueMutex);
            stopping = true;
        }
        queueChanged.notify_all();
        // Once `stopping` is set, enqueue no longer touches `thread`, so it can be read here
        // without the lock. A thread cannot join itself, hence the check for an exit that begins
        // inside a block.
        if (thread.joinable() && std::this_thread::get_id() != threadID) thread.join();
    }

    // Appends a job for the receive thread and returns without waiting for it. After close the job
    // is silently dropped.
    void enqueue(std::function<void()> job) {
        {
            std::lock_guard lock(queueMutex);
            if (stopping) return;
            queue.push_back(std::move(job));
            // The thread is started under `queueMutex`, which run() must take first, so `threadID`
            // is set before any job can ask for it.
            if (!thread.joinable()) {
                thread = std::thread([this] { run(); });
                threadID = thread.get_id();
            }
        }
        queueChanged.notify_one();
    }

    // Runs one job at a time with the lock released, so a job may itself call enqueue.
    void run() {
        std::unique_lock lock(queueMutex);
        for (;;) {
            queueChanged.wait(lock, [this] { return stopping || !queue.empty(); });
            // Tested after the wait, so stopping still drains the queue: with two jobs left when
            // close is called, both run before the thread ends.
            if (queue.empty()) break;
            auto job = std::move(queue.front());
            queue.pop_front();
            busy = true;
            lock.unlock();
            job();
            // Destroys the job's captures while the lock is free and `busy` still set. They may
            // hold the last reference to a block, whose destructor could queue more work; flush
            // also waits for this step.
            job = nullptr;
            lock.lock();
            busy = false;
            if (queue.empty()) idle.notify_all();
        }
    }

    // Waits until the queue is empty and no job is running, including jobs queued by other jobs
    // meanwhile. On the receive thread it returns at once, since waiting there for the current job
    // to end would deadlock.
    void flush() {
        if (std::this_thread::get_id() == threadID) return;
        std::unique_lock lock(queueMutex);
        idle.wait(lock, [this] { return queue.empty() && !busy; });
    }

    // Stores the object under the next ref; the caller holds `mutex`. An endpoint without a unique
    // ID gets a random one here, while clients and ports get none unless one is set later.
    MIDIObjectRef insert(Object object) {
        MIDIObjectRef ref = nextRef++;
        if (isEndpoint(object.kind) && object.integers.count(kMIDIPropertyUniqueID) == 0) {
            object.integers[kMIDIPropertyUniqueID] = freshUniqueID();
        }
        objects.emplace(ref, std::move(object));
        return ref;
    }

    // Searches objects of all kinds, not just endpoints. `except` lets an object keep its own ID
    // when it is set again; 0 matches no ref and so excludes nothing.
    bool uniqueIDTaken(MIDIUniqueID id, MIDIObjectRef except) const {
        for (const auto& [ref, object] : objects) {
            if (ref == except) continue;
            auto it = object.integers.find(kMIDIPropertyUniqueID);
            if (it != object.integers.end() && it->second == id) return true;
        }
        return false;
    }

    // Draws from 1 to 0x7FFFFFFF until an ID is free. Zero is left out because addSource and
    // addDestination read it as "choose one for me".
    MIDIUniqueID freshUniqueID() {
        std::uniform_int_distribution<std::int32_t> pick(1, 0x7FFFFFFF);
        MIDIUniqueID id;
        do { id = pick(random); } while (uniqueIDTaken(id, 0));
        return id;
    }

    // Treats an object of another kind like a missing one. The pointer is good only while the
    // caller holds `mutex`, since another thread may erase the entry after that.
    Object* find(MIDIObjectRef ref, Kind kind) {
        auto it = objects.find(ref);
        return it == objects.end() || it->second.kind != kind ? nullptr : &it->second;
    }

    // Takes a snapshot of the refs in creation order. A nonzero private property hides an endpoint
    // from this listing only; calls that are given its ref still reach it.
    std::vector<MIDIEndpointRef> visible(Kind kind) {
        std::lock_guard lock(mutex);
        std::vector<MIDIEndpointRef> result;
        for (const auto& [ref, object] : objects) {
            if (object.kind != kind) continue;
            auto hidden = object.integers.find(kMIDIPropertyPrivate);
            if (hidden != object.integers.end() && hidden->second != 0) continue;
            result.push_back(ref);
        }
        return result;
    }

    // Queues a notification to every client; `make` fills it in on the receive thread.
    void notifyClients(std::function<void(const MIDINotifyBlock&)> call) {
        // The blocks are copied under the lock and called later by a single job, so a client added
        // after this point does not hear of the change.
        std::vector<MIDINotifyBlock> blocks;
        {
            std::lock_guard lock(mutex);
            for (const auto& [ref, object] : objects) {
                if (object.kind == Kind::client && object.notify) blocks.push_back(object.notify);
            }
        }
        // With nobody to tell, nothing is queued and the receive thread is not started for it.
        if (blocks.empty()) return;
        enqueue([blocks = std::move(blocks), call = std::move(call)] {
            for (const auto& block : blocks) call(block);
        });
    }

    void setupChanged() {
        notifyClients([](const MIDINotifyBlock& block) {
            MIDINotification message{kMIDIMsgSetupChanged, sizeof(MIDINotification)};
            block(&message);
        });
    }

    // Clients and ports are both reported as kMIDIObjectType_Other.
    void propertyChanged(MIDIObjectRef ref, Kind kind, const char* property) {
        MIDIObjectType type = kind == Kind::source        ? kMIDIObjectType_Source
                              : kind == Kind::destination ? kMIDIObjectType_Destination
                                                          : kMIDIObjectType_Other;
        // The name is copied because the caller's pointer may be gone when the job runs. The
        // message points into that copy, so a client must not keep the pointer after its block
        // returns.
        notifyClients([ref, type, name = std::string(property)](const MIDINotifyBlock& block) {
            MIDIObjectPropertyChangeNotification message{kMIDIMsgPropertyChanged,
                                                         sizeof(MIDIObjectPropertyChangeNotification), ref, type,
                                                         name.c_str()};
            block(reinterpret_cast<const MIDINotification*>(&message));
        });
    }

    // Hands a list from a source to every input port connected to it, on the receive thread.
    void deliverFromSource(MIDIEndpointRef source, const MIDIPacketList* list) {
        // The list is copied on the calling thread, so the caller may reuse its own as soon as
        // this returns. Connections are looked up when the job runs: a port connected after the
        // send but before the job still receives the list.
        enqueue([this, source, copy = MIDIPacketListBuffer::copyOf(list)] {
            std::vector<std::pair<std::shared_ptr<MIDIReadBlock>, void*>> targets;
            {
                std::lock_guard lock(mutex);
                for (const auto& [ref, object] : objects) {
                    if (object.kind != Kind::inputPort || !object.read) continue;
                    for (const auto& [endpoint, refCon] : object.connections) {
                        if (endpoint == source) targets.emplace_back(object.read, refCon);
                    }
                }
            }
            // Called with `mutex` free, so a block may send, connect or dispose, even its own
            // port; `targets` keeps the block alive until the job is done with it.
            for (const auto& [block, refCon] : targets) (*block)(copy.list(), refCon);
        });
    }

    // The destination is looked up again when the job runs, and if it has been removed by then the
    // list is dropped without an error. A virtual destination has no connection, so its refCon is
    // null.
    void deliverToDestination(MIDIEndpointRef destination, const MIDIPacketList* list) {
        enqueue([this, destination, copy = MIDIPacketListBuffer::copyOf(list)] {
            std::shared_ptr<MIDIReadBlock> block;
            {
                std::lock_guard lock(mutex);
                if (Object* object = find(destination, Kind::destination)) block = object->read;
            }
            if (block) (*block)(copy.list(), nullptr);
        });
    }

    // Removes an object and what it owns; the removed objects die after the lock is released.
    std::vector<Object> remove(MIDIObjectRef ref) {
        // The caller holds `mutex` and must let the returned objects die only after releasing it,
        // because their blocks die with them. Hence callers declare their `removed` vector outside
        // the locked scope.
        std::vector<Object> removed;
        auto it = objects.find(ref);
        if (it == objects.end()) return removed;
        if (it->second.kind == Kind::client) {
            for (auto owned = objects.begin(); owned != objects.end();) {
                // The client itself has owner 0, so this loop cannot erase it, and `it` can be
                // found again below.
                if (owned->second.owner == ref) {
                    removed.push_back(std::move(owned->second));
                    owned = objects.erase(owned);
                } else {
                    ++owned;
                }
            }
            it = objects.find(ref);
        }
        // When `ref` itself is an endpoint, the ports connected to it forget it, and a later
        // disconnect of that endpoint returns kMIDINoConnection.
        if (isEndpoint(it->second.kind)) {
            for (auto& [other, object] : objects) {
                std::erase_if(object.connections, [ref](const auto& c) { return c.first == ref; });
            }
        }
        removed.push_back(std::move(it->second));
        objects.erase(it);
        return removed;
    }

    // Does nothing if the bridge is disabled or already exists. Holding `bridgeMutex` throughout
    // keeps two clients created at once from starting two bridges.
    void startBridgeIfWanted() {
        std::lock_guard lock(bridgeMutex);
        if (!bridgeEnabled || bridge) return;
        bridge = std::make_unique<MIDISystemBridge>(MIDIServer::shared());
        bridge->start();
    }
};

MIDIServer::Impl& midiServerImpl() { return *MIDIServer::shared().impl_; }

MIDIServer& MIDIServer::shared() {
    // Never destroyed: a client may be disposed from another static's destructor (a host that
    // frees its plug-in instances at exit). Its threads stop at exit all the same.
    static MIDIServer* const server = new MIDIServer;
    static struct Closer {
        ~Closer() { server->impl_->close(); }
    } closer;
    return *server;
}

// Starts neither the thread nor the bridge; both wait until they are needed.
MIDIServer::MIDIServer() : impl_(new Impl) {}

// Publishes a source with no owning client, so only removeEndpoint or reset takes it away, not
// MIDIEndpointDispose.
MIDIEndpointRef MIDIServer::addSource(const std::string& name, MIDIUniqueID uniqueID) {
    MIDIEndpointRef ref;
    {
        std::lock_guard lock(impl_->mutex);
        Object object;
        object.kind = Kind::source;
        object.strings[kMIDIPropertyName] = name;
        // A requested ID that is already in use is not an error: the property is left unset and
        // insert picks a random ID instead.
        if (uniqueID != 0 && !impl_->uniqueIDTaken(uniqueID, 0)) object.integers[kMIDIPropertyUniqueID] = uniqueID;
        ref = impl_->insert(std::move(object));
    }
    impl_->setupChanged();
    return ref;
}

// Like addSource, but the endpoint carries a sink, and that makes MIDISend call it directly
// instead of queueing the list.
MIDIEndpointRef MIDIServer::addDestination(const std::string& name, Sink sink, MIDIUniqueID uniqueID) {
    MIDIEndpointRef ref;
    {
        std::lock_guard lock(impl_->mutex);
        Object object;
        object.kind = Kind::destination;
        object.strings[kMIDIPropertyName] = name;
        object.sink = std::make_shared<Sink>(std::move(sink));
        if (uniqueID != 0 && !impl_->uniqueIDTaken(uniqueID, 0)) object.integers[kMIDIPropertyUniqueID] = uniqueID;
        ref = impl_->insert(std::move(object));
    }
    impl_->setupChanged();
    return ref;
}

// Ignores a ref that is unknown or not an endpoint, and then sends no notification.
void MIDIServer::removeEndpoint(MIDIEndpointRef endpoint) {
    std::vector<Object> removed;
    {
        std::lock_guard lock(impl_->mutex);
        auto it = impl_->objects.find(endpoint);
        if (it == impl_->objects.end() || !isEndpoint(it->second.kind)) return;
        removed = impl_->remove(endpoint);
    }
    impl_->setupChanged();
}

// Checks the source now but delivers later, so noErr means that the list was accepted, not that a
// port has received it.
OSStatus MIDIServer::inject(MIDIEndpointRef source, const MIDIPacketList* list) {
    if (!list) return kMIDIUnknownError;
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->find(source, Kind::source)) return kMIDIObjectNotFound;
    }
    impl_->deliverFromSource(source, list);
    return noErr;
}

void MIDIServer::flush() { impl_->flush(); }

bool MIDIServer::isReceiveThread() const { return std::this_thread::get_id() == impl_->threadID; }

// Disabling moves the bridge out and destroys it on return, after `bridgeMutex` is released.
// Enabling only sets the flag: the bridge starts when the next client is created.
void MIDIServer::setSystemBridgeEnabled(bool enabled) {
    std::unique_ptr<MIDISystemBridge> stopped;
    {
        std::lock_guard lock(impl_->bridgeMutex);
        impl_->bridgeEnabled = enabled;
        if (!enabled) stopped = std::move(impl_->bridge);
    }
}

// Only records the ref; it is looked up at reset, and one that no longer exists by then is
// skipped.
void MIDIServer::keepThroughReset(MIDIClientRef client) {
    std::lock_guard lock(impl_->mutex);
    impl_->keptThroughReset.push_back(client);
}

// Returns to an empty table, apart from the kept clients, without notifying anyone. The bridge is
// dropped but not disabled, so the next client created starts a new one.
void MIDIServer::reset() {
    std::unique_ptr<MIDISystemBridge> stopped;
    {
        std::lock_guard lock(impl_->bridgeMutex);
        stopped = std::move(impl_->bridge);
    }
    stopped.reset();
    // Lets jobs already queued run while their objects still exist.
    impl_->flush();
    std::map<MIDIObjectRef, Object> removed;
    {
        std::lock_guard lock(impl_->mutex);
        removed.swap(impl_->objects);
        for (MIDIClientRef client : impl_->keptThroughReset) {
            // Moves the map node itself, so the client keeps its ref and its block. Only the
            // client's own entry returns; its ports and endpoints go with the rest.
            if (auto node = removed.extract(client)) impl_->objects.insert(std::move(node));
        }
    }
    // The blocks die here, outside `mutex`, and the second flush waits for anything queued in the
    // meantime.
    removed.clear();
    impl_->flush();
}

// The API.

OSStatus MIDIClientCreateWithBlock(const std::string& name, MIDIClientRef* outClient, MIDINotifyBlock notifyBlock) {
    if (!outClient) return kMIDIUnknownError;
    auto& impl = midiServerImpl();
    // Comes before taking `mutex`, so that endpoints can be added through addSource and
    // addDestination while the bridge starts.
    impl.startBridgeIfWanted();
    std::lock_guard lock(impl.mutex);
    Object object;
    object.kind = Kind::client;
    object.strings[kMIDIPropertyName] = name;
    object.notify = std::move(notifyBlock);
    *outClient = impl.insert(std::move(object));
    return noErr;
}

// Takes the client's ports and endpoints with it. The client is gone from the table before
// setupChanged collects the blocks, so it is not told of its own disposal.
OSStatus MIDIClientDispose(MIDIClientRef client) {
    auto& impl = midiServerImpl();
    std::vector<Object> removed;
    {
        std::lock_guard lock(impl.mutex);
        if (!impl.find(client, Kind::client)) return kMIDIInvalidClient;
        removed = impl.remove(client);
    }
    impl.setupChanged();
    return noErr;
}

namespace {
// Shared by ports and virtual endpoints: checks the client, records it as owner and stores the
// object in one locked step, so the client cannot be disposed halfway. On failure `*out` is left
// untouched.
OSStatus createOwned(MIDIClientRef client, Kind kind, const std::string& name, MIDIObjectRef* out,
                     std::shared_ptr<MIDIReadBlock> read) {
    if (!out) return kMIDIUnknownError;
    auto& impl = midiServerImpl();
    {
        std::lock_guard lock(impl.mutex);
        if (!impl.find(client, Kind::client)) return kMIDIInvalidClient;
        Object object;
        object.kind = kind;
        object.owner = client;
        object.strings[kMIDIPropertyName] = name;
        object.read = std::move(read);
        *out = impl.insert(std::move(object));
    }
    // Ports are private to their client, so only endpoints are announced.
    if (isEndpoint(kind)) impl.setupChanged();
    return noErr;
}
}  // namespace

OSStatus MIDIInputPortCreateWithBlock(MIDIClientRef client, const std::string& portName, MIDIPortRef* outPort,
                                      MIDIReadBlock readBlock) {
    return createOwned(client, Kind::inputPort, portName, outPort,
                       std::make_shared<MIDIReadBlock>(std::move(readBlock)));
}

OSStatus MIDIOutputPortCreate(MIDIClientRef client, const std::string& portName, MIDIPortRef* outPort) {
    return createOwned(client, Kind::outputPort, portName, outPort, nullptr);
}

OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* connRefCon) {
    auto& impl = midiServerImpl();
    std::lock_guard lock(impl.mutex);
    Object* input = impl.find(port, Kind::inputPort);
    if (!input) return kMIDIInvalidPort;
    if (!impl.find(source, Kind::source)) return kMIDIObjectNotFound;
    // Connecting the same source twice succeeds but keeps the first refCon; a new one takes effect
    // only after a disconnect.
    for (const auto& connection : input->connections) {
        if (connection.first == source) return noErr;
    }
    input->connections.emplace_back(source, connRefCon);
    return noErr;
}

OSStatus MIDIPortDisconnectSource(MIDIPortRef port, MIDIEndpointRef source) {
    auto& impl = midiServerImpl();
    std::lock_guard lock(impl.mutex);
    Object* input = impl.find(port, Kind::inputPort);
    if (!input) return kMIDIInvalidPort;
    auto removed = std::erase_if(input->connections, [source](const auto& c) { return c.first == source; });
    // `removed` is the number of entries erased: 1 if the source was connected, otherwise 0.
    return removed ? noErr : kMIDINoConnection;
}

// Accepts both kinds of port. An input port's connections are stored in it and vanish with it.
OSStatus MIDIPortDispose(MIDIPortRef port) {
    auto& impl = midiServerImpl();
    std::vector<Object> removed;
    {
        std::lock_guard lock(impl.mutex);
        if (!impl.find(port, Kind::inputPort) && !impl.find(port, Kind::outputPort)) return kMIDIInvalidPort;
        removed = impl.remove(port);
    }
    return noErr;
}

ItemCount MIDIGetNumberOfSources() { return midiServerImpl().visible(Kind::source).size(); }

// Takes a fresh snapshot on each call, so the list may have changed since the caller asked for the
// count. An index past the end gives 0.
MIDIEndpointRef MIDIGetSource(ItemCount index) {
    auto all = midiServerImpl().visible(Kind::source);
    return index < all.size() ? all[index] : 0;
}

ItemCount MIDIGetNumberOfDestinations() { return midiServerImpl().visible(Kind::destination).size(); }

MIDIEndpointRef MIDIGetDestination(ItemCount index) {
    auto all = midiServerImpl().visible(Kind::destination);
    return index < all.size() ? all[index] : 0;
}

OSStatus MIDIObjectGetIntegerProperty(MIDIObjectRef object, const char* propertyID, std::int32_t* outValue) {
    if (!propertyID || !outValue) return kMIDIUnknownError;
    auto& impl = midiServerImpl();
    std::lock_guard lock(impl.mutex);
    auto it = impl.objects.find(object);
    if (it == impl.objects.end()) return kMIDIObjectNotFound;
    // Integers and strings live in separate maps, so a name that was set only as a string is
    // unknown here.
    auto value = it->second.integers.find(propertyID);
    if (value == it->second.integers.end()) return kMIDIUnknownProperty;
    *outValue = value->second;
    return noErr;
}

// Accepts any property name and creates it if needed. Clients are notified even when the value is
// the same as before.
OSStatus MIDIObjectSetIntegerProperty(MIDIObjectRef object, const char* propertyID, std::int32_t value) {
    if (!propertyID) return kMIDIUnknownError;
    auto& impl = midiServerImpl();
    Kind kind;
    {
        std::lock_guard lock(impl.mutex);
        auto it = impl.objects.find(object);
        if (it == impl.objects.end()) return kMIDIObjectNotFound;
        // Compared as text, so any pointer to the same name matches. Check and store share one
        // lock, or two threads could both claim an ID.
        if (std::string(propertyID) == kMIDIPropertyUniqueID && impl.uniqueIDTaken(value, object)) {
            return kMIDIIDNotUnique;
        }
        it->second.integers[propertyID] = value;
        // Copied while the lock is held, because the object may be gone by the time
        // propertyChanged runs.
        kind = it->second.kind;
    }
    impl.propertyChanged(object, kind, propertyID);
    return noErr;
}

OSStatus MIDIObjectGetStringProperty(MIDIObjectRef object, const char* propertyID, std::string* outValue) {
    if (!propertyID || !outValue) return kMIDIUnknownError;
    auto& impl = midiServerImpl();
    std::lock_guard lock(impl.mutex);
    auto it = impl.objects.find(object);
    if (it == impl.objects.end()) return kMIDIObjectNotFound;
    auto value = it->second.strings.find(propertyID);
    if (value == it->second.strings.end()) return kMIDIUnknownProperty;
    *outValue = value->second;
    return noErr;
}

// Has no uniqueness rule: two objects may share a name, and refs tell them apart.
OSStatus MIDIObjectSetStringProperty(MIDIObjectRef object, const char* propertyID, const std::string& value) {
    if (!propertyID) return kMIDIUnknownError;
    auto& impl = midiServerImpl();
    Kind kind;
    {
        std::lock_guard lock(impl.mutex);
        auto it = impl.objects.find(object);
        if (it == impl.objects.end()) return kMIDIObjectNotFound;
        it->second.strings[propertyID] = value;
        kind = it->second.kind;
    }
    impl.propertyChanged(object, kind, propertyID);
    return noErr;
}

// Creates a destination with a read block and no sink, so lists sent to it go through the receive
// thread.
OSStatus MIDIDestinationCreateWithBlock(MIDIClientRef client, const std::string& name, MIDIEndpointRef* outDest,
                                        MIDIReadBlock readBlock) {
    return createOwned(client, Kind::destination, name, outDest,
                       std::make_shared<MIDIReadBlock>(std::move(readBlock)));
}

// A virtual source has no block of its own; its client feeds it through MIDIReceived.
OSStatus MIDISourceCreate(MIDIClientRef client, const std::string& name, MIDIEndpointRef* outSrc) {
    return createOwned(client, Kind::source, name, outSrc, nullptr);
}

OSStatus MIDIEndpointDispose(MIDIEndpointRef endpoint) {
    auto& impl = midiServerImpl();
    std::vector<Object> removed;
    {
        std::lock_guard lock(impl.mutex);
        auto it = impl.objects.find(endpoint);
        // Only a client's own endpoints; external ones belong to their driver.
        if (it == impl.objects.end() || !isEndpoint(it->second.kind) || it->second.owner == 0) {
            return kMIDIUnknownEndpoint;
        }
        removed = impl.remove(endpoint);
    }
    impl.setupChanged();
    return noErr;
}

// The port only has to exist and be an output port; it need not belong to the client that owns the
// destination.
OSStatus MIDISend(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList* list) {
    if (!list) return kMIDIUnknownError;
    auto& impl = midiServerImpl();
    std::shared_ptr<MIDIServer::Sink> sink;
    {
        std::lock_guard lock(impl.mutex);
        if (!impl.find(port, Kind::outputPort)) return kMIDIInvalidPort;
        auto it = impl.objects.find(destination);
        if (it == impl.objects.end()) return kMIDIObjectNotFound;
        if (it->second.kind != Kind::destination) return kMIDIWrongEndpointType;
        // Null for a client's own destination. The copy keeps the sink alive if the endpoint is
        // removed before the call below.
        sink = it->second.sink;
    }
    // Called with `mutex` released, so the sink may use the API. It gets the caller's list without
    // a copy, whereas the other branch copies it for the receive thread.
    if (sink) {
        (*sink)(list);
    } else {
        impl.deliverToDestination(destination, list);
    }
    return noErr;
}

// The counterpart of inject for clients: the list goes to the ports connected to the source, and
// the caller does not wait for them.
OSStatus MIDIReceived(MIDIEndpointRef source, const MIDIPacketList* list) {
    if (!list) return kMIDIUnknownError;
    auto& impl = midiServerImpl();
    {
        std::lock_guard lock(impl.mutex);
        if (!impl.find(source, Kind::source)) return kMIDIObjectNotFound;
    }
    impl.deliverFromSource(source, list);
    return noErr;
}
