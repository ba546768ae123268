/*
 * Renders silence while handing each three-byte MIDI event of a render call to a user callback,
 * and lets notes be sent to that callback directly. The control side swaps in a new heap copy
 * through the atomic current_ and parks the old one in retired_, so the render side needs no lock.
 * The rendering_ flag and the renders_ count tell when a parked copy can be freed.
 */
#include "brindle/sequencing/BRCallbackInstrumentAudioUnit.hpp"

BRCallbackInstrumentAudioUnit::BRCallbackInstrumentAudioUnit(const AudioComponentDescription& desc,
                                                             AudioComponentInstantiationOptions options)
    : BRAudioUnit(desc, options) {
    outputBusBuffer_.init(defaultFormat, 2);
    setParameterTree(AUParameterTree::createTree({}));
}

BRCallbackInstrumentAudioUnit::~BRCallbackInstrumentAudioUnit() { delete current_.exchange(nullptr); }

void BRCallbackInstrumentAudioUnit::setCallback(Callback callback) {
    std::lock_guard lock(control_);
    Callback* old = current_.exchange(new Callback(std::move(callback)));
    // The count is read after the exchange. A render still holding the old copy raises it when it
    // ends, so a later difference proves that render is over.
    if (old) retired_.push_back({std::unique_ptr<Callback>(old), renders_.load()});
    freeRetired();
}

// A render that may hold a retired copy has begun before the exchange; it is over once the
// render count has moved on or no render is running (a render that starts later reads the new
// copy).
void BRCallbackInstrumentAudioUnit::freeRetired() {
    const bool idle = !rendering_.load();
    const std::uint64_t renders = renders_.load();
    std::erase_if(retired_, [&](const Retired& r) { return idle || renders != r.renders; });
}

// Runs the callback with control_ held, so setCallback on another thread waits and cannot free the
// copy in use.
void BRCallbackInstrumentAudioUnit::call(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    std::lock_guard lock(control_);
    if (Callback* cb = current_.load(); cb && *cb) (*cb)(status, data1, data2);
}

void BRCallbackInstrumentAudioUnit::startNote(std::uint8_t note, std::uint8_t velocity) { call(0x90, note, velocity); }
void BRCallbackInstrumentAudioUnit::stopNote(std::uint8_t note) { call(0x80, note, 0); }

void BRCallbackInstrumentAudioUnit::allocateRenderResources() {
    // The base class goes first here and last in deallocateRenderResources, so the bus buffer
    // exists only within the base's allocated state.
    BRAudioUnit::allocateRenderResources();
    outputBusBuffer_.allocateRenderResources(maximumFramesToRender());
}

void BRCallbackInstrumentAudioUnit::deallocateRenderResources() {
    outputBusBuffer_.deallocateRenderResources();
    BRAudioUnit::deallocateRenderResources();
}

AUInternalRenderBlock BRCallbackInstrumentAudioUnit::internalRenderBlock() {
    return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount frameCount, NSInteger,
                  AudioBufferList* outputData, const AURenderEvent* events,
                  const AURenderPullInputBlock&) -> AUAudioUnitStatus {
        outputBusBuffer_.prepareOutputBufferList(outputData, frameCount, true);
        for (UInt32 c = 0; c < outputData->mNumberBuffers; ++c)
            std::fill_n(static_cast<float*>(outputData->mBuffers[c].mData), frameCount, 0.0f);
        // The flag must be raised before current_ is read. In the other order, setCallback could
        // see no render running and free the copy just picked up here.
        rendering_.store(true);
        Callback* cb = current_.load();
        for (const AURenderEvent* e = events; e; e = e->head.next) {
            if (e->head.eventType != AURenderEventMIDI || e->MIDI.length != 3 || !cb || !*cb) continue;
            (*cb)(e->MIDI.data[0], e->MIDI.data[1], e->MIDI.data[2]);
        }
        renders_.fetch_add(1);
        rendering_.store(false);
        return noErr;
    };
}
