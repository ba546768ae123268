#pragma once
// The version-3 audio unit, for subclassing. Decided here, where callers expect no more:
// - Instantiation completes before it returns, on the caller's thread, unless the out-of-process
//   option is given: then the unit is made and the completion called on `instantiationQueue()`.
//   Every unit is still hosted in this process.
// - `renderBlock` checks that render resources are allocated (-10867) and that the frame count is
//   within `maximumFramesToRender` (-10874), calls the pre-render observers, builds the cycle's
//   event list (AURenderEventScheduler; events a pre-render observer schedules are in it), runs the
//   internal block, calls the post-render observers and returns the block's status. The
//   internal render block is taken once, when render resources are allocated; a unit without one
//   renders silence.
// - `shouldBypassEffect` is only stored by the base: a unit that bypasses does so in its own
//   render block.
// - The base's full state holds "type", "subtype", "manufacturer", "version" and, under "data",
//   every parameter's value keyed by its address; restoring sets the values found there.
// - `maximumFramesToRender` (512 by default) can only change while resources are not allocated.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audiotoolbox/AUAudioUnitBusArray.hpp"
#include "platform/audiotoolbox/AUAudioUnitPreset.hpp"
#include "platform/audiotoolbox/AUAudioUnitViewConfiguration.hpp"
#include "platform/audiotoolbox/AUParameterTree.hpp"
#include "platform/audiotoolbox/AURenderEvent.hpp"
#include "platform/audiotoolbox/AURenderEventScheduler.hpp"
#include "platform/audiotoolbox/AudioComponent.hpp"
#include "platform/audiotoolbox/ObserverList.hpp"
#include "platform/foundation/NSError.hpp"

struct ComponentInstanceRecord;
using AudioComponentInstance = ComponentInstanceRecord*;
using AudioUnit = AudioComponentInstance;

using AUAudioUnitState = nlohmann::json;

// The render cycle a graph runs on this thread: set by the graph's renderer around each cycle so
// that the units it renders, and code called from their renders, know the cycle in progress.
struct AURenderCycle {
    const void* graph = nullptr;
    AudioTimeStamp timestamp{};
    AUAudioFrameCount frames = 0;
    const AURenderCycle* outer = nullptr;

    // The innermost cycle on this thread, or null.
    static const AURenderCycle* current();
};

class AURenderCycleScope {
public:
    AURenderCycleScope(const void* graph, const AudioTimeStamp& timestamp, AUAudioFrameCount frames);
    ~AURenderCycleScope();
    AURenderCycleScope(const AURenderCycleScope&) = delete;
    AURenderCycleScope& operator=(const AURenderCycleScope&) = delete;

private:
    AURenderCycle cycle_;
};

namespace au_render {
// The units whose renders run on this thread, innermost first.
struct RenderingUnit {
    const AUAudioUnit* unit;
    const AudioTimeStamp* timestamp;
    const RenderingUnit* outer;
};
extern thread_local constinit const RenderingUnit* tRendering;

// Marks a unit's render on this thread for as long as it lives.
class RenderingScope {
public:
    RenderingScope(const AUAudioUnit* unit, const AudioTimeStamp* timestamp) : rendering_{unit, timestamp, tRendering} {
        tRendering = &rendering_;
    }
    ~RenderingScope() { tRendering = rendering_.outer; }
    RenderingScope(const RenderingScope&) = delete;
    RenderingScope& operator=(const RenderingScope&) = delete;

private:
    RenderingUnit rendering_;
};
}  // namespace au_render

class AUAudioUnit : public std::enable_shared_from_this<AUAudioUnit> {
public:
    // Throws NSError when the unit cannot be made.
    explicit AUAudioUnit(const AudioComponentDescription& componentDescription,
                         AudioComponentInstantiationOptions options = 0);
    virtual ~AUAudioUnit();
    AUAudioUnit(const AUAudioUnit&) = delete;
    AUAudioUnit& operator=(const AUAudioUnit&) = delete;

    // Registration in this process; T is made with (description, options).
    template <class T>
    static void registerSubclass(const AudioComponentDescription& desc, const std::string& name, std::uint32_t version) {
        registerSubclass(
            [](const AudioComponentDescription& d, AudioComponentInstantiationOptions o) -> std::shared_ptr<AUAudioUnit> {
                return std::make_shared<T>(d, o);
            },
            desc, name, version);
    }
    static void registerSubclass(AudioComponentFactory factory, const AudioComponentDescription& desc,
                                 const std::string& name, std::uint32_t version);
    // The completion gets the unit or the error (see above for the thread).
    static void instantiateWithComponentDescription(
        const AudioComponentDescription& desc, AudioComponentInstantiationOptions options,
        const std::function<void(std::shared_ptr<AUAudioUnit>, std::optional<NSError>)>& completionHandler);
    // The same, made on the caller's thread whatever the options, throwing the error.
    static std::shared_ptr<AUAudioUnit> instantiate(const AudioComponentDescription& desc,
                                                    AudioComponentInstantiationOptions options = 0);

    static class DispatchQueue& instantiationQueue();

    const AudioComponentDescription& componentDescription() const { return description_; }
    AudioComponent component() const { return component_; }
    // The registered name, "Manufacturer: Name" or just "Name".
    std::string componentName() const;
    std::string audioUnitName() const;
    std::string manufacturerName() const;
    std::uint32_t componentVersion() const;

    virtual std::shared_ptr<AUAudioUnitBusArray> inputBusses();
    virtual std::shared_ptr<AUAudioUnitBusArray> outputBusses();
    virtual std::shared_ptr<AUParameterTree> parameterTree();
    virtual void setParameterTree(std::shared_ptr<AUParameterTree> tree);

    // Render resources. allocateRenderResources throws NSError; overrides call the base first.
    virtual void allocateRenderResources();
    bool allocateRenderResourcesAndReturnError(std::optional<NSError>* error);
    virtual void deallocateRenderResources();
    bool renderResourcesAllocated() const { return render_.allocated.load(std::memory_order_acquire); }
    AUAudioFrameCount maximumFramesToRender() const { return render_.maximumFrames; }
    void setMaximumFramesToRender(AUAudioFrameCount frames);  // raises while allocated
    virtual void reset();

    virtual AUInternalRenderBlock internalRenderBlock();
    // Valid while the unit lives; may be called on any one render thread at a time.
    const AURenderBlock& renderBlock() const { return renderBlock_; }

    virtual bool canProcessInPlace() const { return false; }
    virtual bool shouldBypassEffect() const { return bypass_.load(std::memory_order_relaxed); }
    virtual void setShouldBypassEffect(bool bypass);
    bool isRenderingOffline() const { return renderingOffline_.load(std::memory_order_relaxed); }
    void setRenderingOffline(bool offline) { renderingOffline_.store(offline, std::memory_order_relaxed); }
    virtual double latency() const { return 0; }
    virtual double tailTime() const { return 0; }
    // Asked before a bus takes a new format.
    virtual bool shouldChangeToFormat(const std::shared_ptr<AVAudioFormat>& format, AUAudioUnitBus* bus);

    // State and presets.
    virtual std::optional<AUAudioUnitState> fullState();
    virtual void setFullState(const std::optional<AUAudioUnitState>& state);
    virtual std::vector<std::shared_ptr<AUAudioUnitPreset>> factoryPresets();
    virtual std::shared_ptr<AUAudioUnitPreset> currentPreset();
    virtual void setCurrentPreset(std::shared_ptr<AUAudioUnitPreset> preset);
    virtual bool supportsUserPresets() const { return false; }
    virtual std::vector<AUParameterAddress> parametersForOverview(NSInteger count);
    // Indices of the configurations the unit can show; the base accepts all.
    virtual std::set<NSUInteger> supportedViewConfigurations(const std::vector<AUAudioUnitViewConfiguration>& available);
    virtual void selectViewConfiguration(const AUAudioUnitViewConfiguration&) {}

    // Blocks the host gives; set them before rendering starts.
    const AUHostMusicalContextBlock& musicalContextBlock() const { return musicalContext_; }
    void setMusicalContextBlock(AUHostMusicalContextBlock b) { musicalContext_ = std::move(b); }
    const AUHostTransportStateBlock& transportStateBlock() const { return transportState_; }
    void setTransportStateBlock(AUHostTransportStateBlock b) { transportState_ = std::move(b); }
    const AUMIDIOutputEventBlock& MIDIOutputEventBlock() const { return midiOutput_; }
    void setMIDIOutputEventBlock(AUMIDIOutputEventBlock b) { midiOutput_ = std::move(b); }

    // Callable from any thread, the render thread included; they stay usable after the unit is gone.
    const AUScheduleParameterBlock& scheduleParameterBlock() const { return scheduleParameter_; }
    const AUScheduleMIDIEventBlock& scheduleMIDIEventBlock() const { return scheduleMIDI_; }
    // Events lost to full queues.
    std::uint64_t droppedEventCount() const { return scheduler_->droppedCount(); }
    // A MIDI event that, scheduled at AUEventSampleTimeImmediate + an offset past the next cycle,
    // waits for the cycle holding that frame instead of landing on the next cycle's last frame.
    bool scheduleMIDIEventHeldPastCycle(AUEventSampleTime when, NSInteger length, const std::uint8_t* bytes) {
        return scheduler_->scheduleMIDI(when, 0, length, bytes, true);
    }
    // A parameter event (no ramp) that waits for its frame the same way.
    bool scheduleParameterHeldPastCycle(AUEventSampleTime when, AUParameterAddress address, AUValue value) {
        return scheduler_->scheduleParameter(when, 0, address, value, true);
    }

    // The stamp of this unit's render when one runs on the calling thread (its render block or
    // its render notifications), else null.
    const AudioTimeStamp* renderInProgressOnThisThread() const;
    // The graph that renders this unit: set when the unit joins one (null outside any), and by
    // every render inside a graph's cycle.
    const void* renderGraph() const { return render_.graph.load(std::memory_order_acquire); }
    void setRenderGraph(const void* graph) { render_.graph.store(graph, std::memory_order_release); }

    // For a host that renders many units in turn: starts loading what the next render reads first.
    void prefetchRenderState() const {
        __builtin_prefetch(&render_);
        __builtin_prefetch(reinterpret_cast<const char*>(&render_) + 64);
    }

    NSInteger tokenByAddingRenderObserver(AURenderObserver observer);
    void removeRenderObserver(NSInteger token);

    // The C handle of this unit (AudioUnit* functions), valid while the unit lives.
    AudioUnit audioUnit() const { return record_.get(); }
    const std::shared_ptr<ComponentInstanceRecord>& instanceRecord() const { return record_; }
    // Tells the unit's property listeners; called by buses and by units that change a property.
    void propertyChanged(AudioUnitPropertyID property, AudioUnitScope scope, AudioUnitElement element);

    // Render notifications of the C interface, kept with the render observers.
    using RenderNotifyProc = OSStatus (*)(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* ts,
                                          UInt32 bus, UInt32 frames, AudioBufferList* data);
    OSStatus addRenderNotify(RenderNotifyProc proc, void* refCon);
    OSStatus removeRenderNotify(RenderNotifyProc proc, void* refCon);

    using PropertyListenerProc = void (*)(void* refCon, AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                          AudioUnitElement element);
    void addPropertyListener(AudioUnitPropertyID id, PropertyListenerProc proc, void* refCon);
    bool removePropertyListener(AudioUnitPropertyID id, PropertyListenerProc proc, void* refCon);

protected:
    void setRenderResourcesAllocated(bool allocated) { render_.allocated.store(allocated, std::memory_order_release); }

private:
    // The engine's unit node calls render directly: its cycle needs no std::function hop per unit.
    friend class AVAudioUnit;
    AUAudioUnitStatus render(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* ts, AUAudioFrameCount frames,
                             NSInteger bus, AudioBufferList* out, const AURenderPullInputBlock& pull);
    // What render does, inline in the graph's per-node step for the usual unit (allocated, within
    // its maximum, no observers); anything else takes render. The graph passes itself (null
    // outside a cycle) and its cycle's time stamp.
    __attribute__((always_inline)) AUAudioUnitStatus renderInGraph(const void* graph, const AudioTimeStamp& ts,
                                                                   AUAudioFrameCount frames, NSInteger bus,
                                                                   AudioBufferList* out,
                                                                   const AURenderPullInputBlock& pull) {
        const RenderState& r = render_;
        AudioUnitRenderActionFlags flags = 0;
        if (!r.allocated.load(std::memory_order_acquire) || frames > r.maximumFrames ||
            r.observers.load(std::memory_order_acquire) != 0 || !out) [[unlikely]]
            return render(&flags, &ts, frames, bus, out, pull);
        noteGraph(graph);
        const au_render::RenderingScope rendering(this, &ts);
        return renderInternal(&flags, &ts, frames, bus, out, pull);
    }
    // The graph rendering this unit now (null: none known).
    void noteGraph(const void* graph) {
        if (graph && render_.graph.load(std::memory_order_relaxed) != graph)
            render_.graph.store(graph, std::memory_order_release);
    }
    // The cycle's events and the internal block (silence without one), once the checks have passed.
    AUAudioUnitStatus renderInternal(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* ts, AUAudioFrameCount frames,
                                     NSInteger bus, AudioBufferList* out, const AURenderPullInputBlock& pull) {
        const AURenderEvent* events = render_.scheduler->pending() ? render_.scheduler->collect(*ts, frames) : nullptr;
        if (render_.internal) return render_.internal(flags, ts, frames, bus, out, events, pull);
        renderSilence(out);
        return noErr;
    }
    static void renderSilence(AudioBufferList* out);
    AUAudioUnitStatus renderObserved(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* ts, AUAudioFrameCount frames,
                                     NSInteger bus, AudioBufferList* out, const AURenderPullInputBlock& pull);

    struct RenderNotify {
        std::function<void(AudioUnitRenderActionFlags, const AudioTimeStamp*, AUAudioFrameCount, NSInteger,
                           AudioBufferList*)> fn;
        RenderNotifyProc proc = nullptr;
        void* refCon = nullptr;
    };
    struct PropertyListener {
        AudioUnitPropertyID id;
        PropertyListenerProc proc;
        void* refCon;
    };

    // What every render reads, side by side in two cache lines: in a graph of many units the rest
    // of each unit stays cold while it renders. The block last, so that its invoker and a callable
    // of up to 16 bytes share the first line with the other fields.
    struct alignas(64) RenderState {
        AURenderEventScheduler* scheduler = nullptr;
        std::atomic<const void*> graph{nullptr};  // the graph that renders this unit
        AUAudioFrameCount maximumFrames = 512;
        std::atomic<std::uint32_t> observers{0};  // render observers and notifications (never more than there are)
        std::atomic<bool> allocated{false};
        AUInternalRenderBlock internal;
    };
    RenderState render_;
    AudioComponentDescription description_;
    AudioComponent component_ = nullptr;
    std::shared_ptr<ComponentInstanceRecord> record_;
    std::shared_ptr<AUAudioUnitBusArray> emptyInputs_, emptyOutputs_;
    std::shared_ptr<AUParameterTree> tree_;
    std::atomic<bool> bypass_{false};
    std::atomic<bool> renderingOffline_{false};
    std::shared_ptr<AUAudioUnitPreset> currentPreset_;
    AUHostMusicalContextBlock musicalContext_;
    AUHostTransportStateBlock transportState_;
    AUMIDIOutputEventBlock midiOutput_;
    std::shared_ptr<AURenderEventScheduler> scheduler_;
    AUScheduleParameterBlock scheduleParameter_;
    AUScheduleMIDIEventBlock scheduleMIDI_;
    AURenderBlock renderBlock_;
    ObserverList<RenderNotify> renderNotify_;
    std::mutex listenersMutex_;
    std::vector<PropertyListener> listeners_;
};
