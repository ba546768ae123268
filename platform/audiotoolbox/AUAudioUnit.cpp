/*
 * Implements the base audio unit: creation through registered factories, the render path, change
 * notifications and saved state. A render checks the unit's state, marks the unit as rendering on
 * this thread, then goes straight to the internal block or, when observers exist, through a path
 * that calls them before and after it. Allocation must come first, as it stores the internal block
 * and raises the flag that render tests. Thread-local chains of stack objects tell nested code
 * which cycle and which units are in progress.
 */
#include "platform/audiotoolbox/AUAudioUnit.hpp"

#include <cmath>
#include <cstring>

#include "platform/audiotoolbox/AudioUnit.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/NSException.hpp"

namespace {
// Points into the innermost live AURenderCycleScope on this thread; the cycles around it are
// reached through `outer`.
thread_local const AURenderCycle* tCycle = nullptr;

}  // namespace

namespace au_render {
// constinit promises that no dynamic initialisation is needed, so the inline RenderingScope can
// use this from other files without a check on each access.
thread_local constinit const RenderingUnit* tRendering = nullptr;
}
using au_render::RenderingUnit;
using au_render::tRendering;

const AURenderCycle* AURenderCycle::current() { return tCycle; }

// The previous cycle is saved in `outer` before tCycle is replaced, and the destructor puts it
// back. Scopes on one thread must therefore end in the reverse order of their making.
AURenderCycleScope::AURenderCycleScope(const void* graph, const AudioTimeStamp& timestamp, AUAudioFrameCount frames)
    : cycle_{graph, timestamp, frames, tCycle} {
    tCycle = &cycle_;
}

AURenderCycleScope::~AURenderCycleScope() { tCycle = cycle_.outer; }

// Searches outwards from the innermost render, so a unit is still found while it pulls input from
// another unit. If it is rendering twice on this thread, the inner stamp is returned.
const AudioTimeStamp* AUAudioUnit::renderInProgressOnThisThread() const {
    for (const RenderingUnit* r = tRendering; r; r = r->outer)
        if (r->unit == this) return r->timestamp;
    return nullptr;
}

AUAudioUnit::AUAudioUnit(const AudioComponentDescription& desc, AudioComponentInstantiationOptions)
    : description_(desc),
      component_(AudioComponentFindNext(nullptr, &desc)),
      record_(std::make_shared<ComponentInstanceRecord>(ComponentInstanceRecord{this})),
      scheduler_(std::make_shared<AURenderEventScheduler>()) {
    // A bare pointer for the render path; scheduler_ keeps the object alive.
    render_.scheduler = scheduler_.get();
    emptyInputs_ = std::make_shared<AUAudioUnitBusArray>(this, AUAudioUnitBusType::Input);
    emptyOutputs_ = std::make_shared<AUAudioUnitBusArray>(this, AUAudioUnitBusType::Output);
    // The blocks hold the scheduler, not the unit, so a block kept longer than the unit stays safe.
    scheduleParameter_ = [s = scheduler_](AUEventSampleTime t, AUAudioFrameCount ramp, AUParameterAddress a, AUValue v) {
        s->scheduleParameter(t, ramp, a, v);
    };
    scheduleMIDI_ = [s = scheduler_](AUEventSampleTime t, std::uint8_t cable, NSInteger n, const std::uint8_t* b) {
        s->scheduleMIDI(t, cable, n, b);
    };
    // Captures the bare unit, as a strong reference held by its own member would keep the unit
    // alive for good.
    renderBlock_ = [this](AudioUnitRenderActionFlags* f, const AudioTimeStamp* ts, AUAudioFrameCount n, NSInteger bus,
                          AudioBufferList* out, const AURenderPullInputBlock& pull) {
        return render(f, ts, n, bus, out, pull);
    };
}

// Others may share the record and outlive the unit; the cleared pointer tells them it is gone.
AUAudioUnit::~AUAudioUnit() { record_->unit = nullptr; }

void AUAudioUnit::registerSubclass(AudioComponentFactory factory, const AudioComponentDescription& desc,
                                   const std::string& name, std::uint32_t version) {
    AudioComponentRegister(desc, name, version, std::move(factory));
}

namespace {
// Turns the outcome of the factory into one completion call. No factory gives
// kAudioComponentErr_UnsupportedType and a null unit gives kAudioUnitErr_FailedInitialization; a
// thrown NSError is passed on unchanged, while another std::exception becomes a failed
// initialisation carrying its text.
void makeUnit(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options,
              const std::function<void(std::shared_ptr<AUAudioUnit>, std::optional<NSError>)>& completion) {
    std::shared_ptr<AUAudioUnit> unit;
    std::optional<NSError> error;
    AudioComponent c = AudioComponentFindNext(nullptr, &desc);
    AudioComponentFactory factory = AudioComponentGetFactory(c);
    if (!factory) {
        error = NSError(NSOSStatusErrorDomain, kAudioComponentErr_UnsupportedType);
    } else {
        AudioComponentDescription found;
        AudioComponentGetDescription(c, &found);
        try {
            unit = factory(found, options);
            if (!unit) error = NSError(NSOSStatusErrorDomain, kAudioUnitErr_FailedInitialization);
        } catch (const NSError& e) {
            error = e;
        } catch (const std::exception& e) {
            error = NSError(NSOSStatusErrorDomain, kAudioUnitErr_FailedInitialization,
                            {{NSLocalizedDescriptionKey, std::string(e.what())}});
        }
    }
    // Outside the try, so an exception thrown by the completion is not mistaken for a failure of
    // the factory.
    if (completion) completion(unit, error);
}
}  // namespace

DispatchQueue& AUAudioUnit::instantiationQueue() {
    static DispatchQueue queue("io.brindle.platform.audiounit-instantiation");
    return queue;
}

void AUAudioUnit::instantiateWithComponentDescription(
    const AudioComponentDescription& desc, AudioComponentInstantiationOptions options,
    const std::function<void(std::shared_ptr<AUAudioUnit>, std::optional<NSError>)>& completion) {
    // The queued work copies the description, options and completion, because the caller's
    // references may be gone by the time it runs.
    if (options & kAudioComponentInstantiation_LoadOutOfProcess)
        instantiationQueue().async([desc, options, completion] { makeUnit(desc, options, completion); });
    else
        makeUnit(desc, options, completion);
}

// makeUnit calls the completion before it returns, so the lambda may write to these locals by
// reference.
std::shared_ptr<AUAudioUnit> AUAudioUnit::instantiate(const AudioComponentDescription& desc,
                                                      AudioComponentInstantiationOptions options) {
    std::shared_ptr<AUAudioUnit> result;
    std::optional<NSError> failure;
    // It returns the unit, so it is made here whatever the options ask.
    makeUnit(desc, options, [&](std::shared_ptr<AUAudioUnit> u, std::optional<NSError> e) {
        result = std::move(u);
        failure = std::move(e);
    });
    if (failure) throw *failure;
    return result;
}

std::string AUAudioUnit::componentName() const {
    std::string name;
    AudioComponentCopyName(component_, &name);
    return name;
}

// Cuts at the first ": " only: "Maker: Reverb" gives "Reverb", "Maker: Reverb: Large" gives
// "Reverb: Large", and a name without it is returned whole.
std::string AUAudioUnit::audioUnitName() const {
    std::string name = componentName();
    auto colon = name.find(": ");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string AUAudioUnit::manufacturerName() const {
    std::string name = componentName();
    auto colon = name.find(": ");
    return colon == std::string::npos ? std::string() : name.substr(0, colon);
}

std::uint32_t AUAudioUnit::componentVersion() const {
    std::uint32_t v = 0;
    AudioComponentGetVersion(component_, &v);
    return v;
}

std::shared_ptr<AUAudioUnitBusArray> AUAudioUnit::inputBusses() { return emptyInputs_; }
std::shared_ptr<AUAudioUnitBusArray> AUAudioUnit::outputBusses() { return emptyOutputs_; }
std::shared_ptr<AUParameterTree> AUAudioUnit::parameterTree() { return tree_; }
void AUAudioUnit::setParameterTree(std::shared_ptr<AUParameterTree> tree) { tree_ = std::move(tree); }

// The block is stored before the flag is raised with release order, so a render that sees the flag
// with its acquire load also sees the block.
void AUAudioUnit::allocateRenderResources() {
    render_.internal = internalRenderBlock();
    setRenderResourcesAllocated(true);
}

bool AUAudioUnit::allocateRenderResourcesAndReturnError(std::optional<NSError>* error) {
    try {
        allocateRenderResources();
        return true;
    } catch (const NSError& e) {
        // An override that called the base first may throw with the flag already raised; it is
        // lowered so that no render starts on half-made resources.
        setRenderResourcesAllocated(false);
        if (error) *error = e;
        return false;
    }
}

void AUAudioUnit::deallocateRenderResources() { setRenderResourcesAllocated(false); }

void AUAudioUnit::setMaximumFramesToRender(AUAudioFrameCount frames) {
    // Setting the current value again is allowed even while resources are allocated, and tells no
    // listener.
    if (frames == render_.maximumFrames) return;
    if (renderResourcesAllocated())
        NSException::raise(NSInternalInconsistencyException,
                           "maximumFramesToRender cannot change while render resources are allocated");
    render_.maximumFrames = frames;
    propertyChanged(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0);
}

void AUAudioUnit::reset() {}

AUInternalRenderBlock AUAudioUnit::internalRenderBlock() { return {}; }

void AUAudioUnit::setShouldBypassEffect(bool bypass) {
    // The exchange gives back the old value, so listeners hear only of real changes, and two
    // threads setting the same value cause one notification.
    if (bypass_.exchange(bypass) != bypass) propertyChanged(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0);
}

bool AUAudioUnit::shouldChangeToFormat(const std::shared_ptr<AVAudioFormat>&, AUAudioUnitBus*) { return true; }

// The allocated flag is read first, since its acquire load makes the other render fields visible.
// With the default maximum, 512 frames pass and 513 are refused. None of the refusals touches the
// output or calls an observer.
AUAudioUnitStatus AUAudioUnit::render(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* ts,
                                      AUAudioFrameCount frames, NSInteger bus, AudioBufferList* out,
                                      const AURenderPullInputBlock& pull) {
    RenderState& r = render_;
    if (!r.allocated.load(std::memory_order_acquire)) return kAudioUnitErr_Uninitialized;
    if (frames > r.maximumFrames) return kAudioUnitErr_TooManyFramesToProcess;
    if (!ts || !out) return kAudio_ParamError;
    // Outside a graph's cycle the graph noted earlier is kept.
    if (tCycle) noteGraph(tCycle->graph);
    // Opened before the observers run, so they too can ask for this render's time stamp.
    const au_render::RenderingScope rendering(this, ts);
    // The caller may pass no flags, so the work is done on a copy, written back only if there is
    // somewhere to put it.
    AudioUnitRenderActionFlags local = flags ? *flags : 0;
    const AUAudioUnitStatus status = r.observers.load(std::memory_order_acquire) != 0
                                         ? renderObserved(&local, ts, frames, bus, out, pull)
                                         : renderInternal(&local, ts, frames, bus, out, pull);
    if (flags) *flags = local;
    return status;
}

void AUAudioUnit::renderSilence(AudioBufferList* out) {
    for (UInt32 i = 0; i < out->mNumberBuffers; ++i)
        if (out->mBuffers[i].mData) std::memset(out->mBuffers[i].mData, 0, out->mBuffers[i].mDataByteSize);
}

// Apart from render, which most units run without observers.
__attribute__((noinline)) AUAudioUnitStatus AUAudioUnit::renderObserved(AudioUnitRenderActionFlags* flags,
                                                                        const AudioTimeStamp* ts, AUAudioFrameCount frames,
                                                                        NSInteger bus, AudioBufferList* out,
                                                                        const AURenderPullInputBlock& pull) {
    // A separate value: the pre-render bit reaches the observers but not the internal block or the
    // caller.
    const AudioUnitRenderActionFlags pre = *flags | kAudioUnitRenderAction_PreRender;
    renderNotify_.forEach([&](std::uint64_t, const RenderNotify& n) { n.fn(pre, ts, frames, bus, out); });
    // After the pre-render observers, so events they schedule for this cycle are in its list.
    const AUAudioUnitStatus status = renderInternal(flags, ts, frames, bus, out, pull);
    // Built from the flags as the internal block left them, so observers see what it set, plus the
    // error bit when it failed.
    AudioUnitRenderActionFlags post = *flags | kAudioUnitRenderAction_PostRender;
    if (status != noErr) post |= kAudioUnitRenderAction_PostRenderError;
    renderNotify_.forEach([&](std::uint64_t, const RenderNotify& n) { n.fn(post, ts, frames, bus, out); });
    return status;
}

NSInteger AUAudioUnit::tokenByAddingRenderObserver(AURenderObserver observer) {
    RenderNotify n;
    // AURenderObserver takes no buffer list, so this adapter drops it.
    n.fn = [o = std::move(observer)](AudioUnitRenderActionFlags f, const AudioTimeStamp* ts, AUAudioFrameCount frames,
                                     NSInteger bus, AudioBufferList*) { o(f, ts, frames, bus); };
    const auto token = renderNotify_.add(std::move(n));
    // Counted once in the list, uncounted once out of it: a render never skips one added before its cycle.
    render_.observers.fetch_add(1, std::memory_order_release);
    return static_cast<NSInteger>(token);
}

void AUAudioUnit::removeRenderObserver(NSInteger token) {
    // Counted down only if the token was found; an unknown token would otherwise wrap the unsigned
    // count below zero.
    if (renderNotify_.remove(static_cast<std::uint64_t>(token))) render_.observers.fetch_sub(1, std::memory_order_relaxed);
}

OSStatus AUAudioUnit::addRenderNotify(RenderNotifyProc proc, void* refCon) {
    if (!proc) return kAudio_ParamError;
    RenderNotify n;
    n.proc = proc;
    n.refCon = refCon;
    n.fn = [proc, refCon](AudioUnitRenderActionFlags f, const AudioTimeStamp* ts, AUAudioFrameCount frames,
                          NSInteger bus, AudioBufferList* data) {
        // The procedure gets a pointer to its own copy, so what it writes there reaches neither
        // the render nor the next observer.
        AudioUnitRenderActionFlags flags = f;
        proc(refCon, &flags, ts, static_cast<UInt32>(bus), frames, data);
    };
    renderNotify_.add(std::move(n));
    render_.observers.fetch_add(1, std::memory_order_release);
    return noErr;
}

OSStatus AUAudioUnit::removeRenderNotify(RenderNotifyProc proc, void* refCon) {
    // Takes out every registration with this pair, and the count falls by as many: a pair added
    // twice is gone after one call, which subtracts 2.
    auto n = renderNotify_.removeIf(
        [&](std::uint64_t, const RenderNotify& r) { return r.proc == proc && r.refCon == refCon; });
    render_.observers.fetch_sub(static_cast<std::uint32_t>(n), std::memory_order_relaxed);
    return n ? noErr : kAudio_ParamError;
}

void AUAudioUnit::addPropertyListener(AudioUnitPropertyID id, PropertyListenerProc proc, void* refCon) {
    std::lock_guard<std::mutex> lock(listenersMutex_);
    listeners_.push_back({id, proc, refCon});
}

// Removes the first match only, so a listener added twice needs two removals, unlike
// removeRenderNotify.
bool AUAudioUnit::removePropertyListener(AudioUnitPropertyID id, PropertyListenerProc proc, void* refCon) {
    std::lock_guard<std::mutex> lock(listenersMutex_);
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        if (it->id == id && it->proc == proc && it->refCon == refCon) {
            listeners_.erase(it);
            return true;
        }
    }
    return false;
}

void AUAudioUnit::propertyChanged(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element) {
    // Matches are copied under the lock and called after it is released, so a listener may add or
    // remove listeners without deadlocking on this mutex.
    std::vector<PropertyListener> matching;
    {
        std::lock_guard<std::mutex> lock(listenersMutex_);
        for (const auto& l : listeners_)
            if (l.id == id) matching.push_back(l);
    }
    for (const auto& l : matching) l.proc(l.refCon, audioUnit(), id, scope, element);
}

std::optional<AUAudioUnitState> AUAudioUnit::fullState() {
    AUAudioUnitState state = AUAudioUnitState::object();
    state["type"] = description_.componentType;
    state["subtype"] = description_.componentSubType;
    state["manufacturer"] = description_.componentManufacturer;
    state["version"] = componentVersion();
    AUAudioUnitState data = AUAudioUnitState::object();
    // Keys are decimal text, so address 4096 is stored as "4096", the form that setFullState
    // parses.
    if (auto tree = parameterTree())
        for (const auto& p : tree->allParameters()) data[std::to_string(p->address())] = p->value();
    state["data"] = data;
    return state;
}

// Reads only "data". A state without that object, or a unit without a parameter tree, changes
// nothing, and parameters the state doesn't mention keep their values.
void AUAudioUnit::setFullState(const std::optional<AUAudioUnitState>& state) {
    auto tree = parameterTree();
    if (!state || !tree || !state->is_object()) return;
    auto it = state->find("data");
    if (it == state->end() || !it->is_object()) return;
    for (auto& [key, value] : it->items()) {
        if (!value.is_number()) continue;
        char* end = nullptr;
        unsigned long long address = std::strtoull(key.c_str(), &end, 10);
        // The whole key must be a number: "12" is taken, "12x" and an empty key are skipped.
        if (end == key.c_str() || *end != '\0') continue;
        // A value no AUValue holds (1e300 becomes infinite) is damage, not a setting.
        const auto v = value.get<AUValue>();
        if (!std::isfinite(v)) continue;
        // An address the tree doesn't know is passed over, and the remaining entries are still
        // applied.
        if (auto p = tree->parameterWithAddress(address)) p->setValue(v);
    }
}

std::vector<std::shared_ptr<AUAudioUnitPreset>> AUAudioUnit::factoryPresets() { return {}; }
std::shared_ptr<AUAudioUnitPreset> AUAudioUnit::currentPreset() { return currentPreset_; }
// The base only remembers the preset; no parameter changes here.
void AUAudioUnit::setCurrentPreset(std::shared_ptr<AUAudioUnitPreset> preset) { currentPreset_ = std::move(preset); }
std::vector<AUParameterAddress> AUAudioUnit::parametersForOverview(NSInteger) { return {}; }

// Three configurations give {0, 1, 2}; an empty list gives an empty set.
std::set<NSUInteger> AUAudioUnit::supportedViewConfigurations(const std::vector<AUAudioUnitViewConfiguration>& available) {
    std::set<NSUInteger> all;
    for (NSUInteger i = 0; i < available.size(); ++i) all.insert(i);
    return all;
}
