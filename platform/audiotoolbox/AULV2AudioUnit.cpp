/*
 * Hosts an LV2 plug-in, through lilv, as an audio unit. The constructor sorts the plug-in's ports,
 * builds buses and a parameter tree from them and instantiates the plug-in;
 * allocateRenderResources then sizes the memory, connects the ports and activates it. A render
 * pulls input into the unit's own buffer, runs the plug-in in pieces cut at parameter events, and
 * hands the output on. Control values cross between the tree and the render code through atomics.
 * A registry of live units lets invalidateUnitsOf silence those whose plug-in has gone.
 */
#include "platform/audiotoolbox/AULV2AudioUnit.hpp"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/audiotoolbox/AUParameterTree.hpp"
#include "platform/avfoundation/AVAudioFormat.hpp"
#include "platform/foundation/NSNotificationCenter.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {
// Size of each of the two event buffers, also used as the capacity limit when events are written
// and read.
constexpr std::size_t kMIDIBufferBytes = 16384;

struct URIDs {
    LV2_URID sequence = LV2URIDMap(LV2_ATOM__Sequence);
    LV2_URID chunk = LV2URIDMap(LV2_ATOM__Chunk);
    LV2_URID midiEvent = LV2URIDMap(LV2_MIDI__MidiEvent);
    LV2_URID atomInt = LV2URIDMap(LV2_ATOM__Int);
    LV2_URID atomFloat = LV2URIDMap(LV2_ATOM__Float);
    LV2_URID sampleRate = LV2URIDMap(LV2_PARAMETERS__sampleRate);
    LV2_URID minBlock = LV2URIDMap(LV2_BUF_SIZE__minBlockLength);
    LV2_URID maxBlock = LV2URIDMap(LV2_BUF_SIZE__maxBlockLength);
    LV2_URID nominalBlock = LV2URIDMap(LV2_BUF_SIZE__nominalBlockLength);
};
// Mapped once, on first use. The constructor calls this ahead of any render, so rendering finds
// the numbers ready and maps no strings.
const URIDs& urids() {
    static const URIDs u;
    return u;
}

LV2_URID mapURI(LV2_URID_Map_Handle, const char* uri) { return LV2URIDMap(uri); }
const char* unmapURID(LV2_URID_Unmap_Handle, LV2_URID urid) { return LV2URIDUnmap(urid); }

// Holds plain pointers, so a unit must take itself out before it dies; the mutex guards both the
// list and the use of its entries.
struct LiveUnits {
    std::mutex mutex;
    std::vector<AULV2AudioUnit*> units;
};
LiveUnits& liveUnits() {
    static LiveUnits l;
    return l;
}

const os_log_t& lv2Log() {
    static const os_log_t& log = os_log_create_lasting("io.brindle.platform", "lv2");
    return log;
}

// Logs the reason, then throws. Callers rely on it not returning.
[[noreturn]] void failCreation(const std::string& why) {
    os_log_with_type(lv2Log(), OSLogType::error, why);
    throw NSError(NSOSStatusErrorDomain, kAudioUnitErr_FailedInitialization, {{NSLocalizedDescriptionKey, why}});
}
}  // namespace

// The lilv instance with the features it was made with (they must outlive it).
struct AULV2AudioUnit::Instance {
    LilvInstance* lilv = nullptr;
    double sampleRate = 0;
    AUAudioFrameCount maxFrames = 0;
    bool active = false;
    float rate = 0;
    // A minimum of 0 is announced because parameter events can cut a cycle into pieces of any
    // length.
    std::int32_t minBlock = 0, maxBlock = 0;
    LV2_URID_Map map{nullptr, mapURI};
    LV2_URID_Unmap unmap{nullptr, unmapURID};
    // The options and features point at fields of this same object, so it must not be copied or
    // moved; it lives behind a unique_ptr.
    LV2_Options_Option options[5]{};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    LV2_Feature unmapFeature{LV2_URID__unmap, &unmap};
    LV2_Feature optionsFeature{LV2_OPTIONS__options, options};
    LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    const LV2_Feature* features[5]{&mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr};

    Instance(double sr, AUAudioFrameCount frames) : sampleRate(sr), maxFrames(frames) {
        const auto& u = urids();
        rate = static_cast<float>(sr);
        maxBlock = static_cast<std::int32_t>(frames);
        options[0] = {LV2_OPTIONS_INSTANCE, 0, u.sampleRate, sizeof(float), u.atomFloat, &rate};
        options[1] = {LV2_OPTIONS_INSTANCE, 0, u.minBlock, sizeof(std::int32_t), u.atomInt, &minBlock};
        options[2] = {LV2_OPTIONS_INSTANCE, 0, u.maxBlock, sizeof(std::int32_t), u.atomInt, &maxBlock};
        // The nominal length is given as the maximum too.
        options[3] = {LV2_OPTIONS_INSTANCE, 0, u.nominalBlock, sizeof(std::int32_t), u.atomInt, &maxBlock};
        // An all-zero entry ends the option list, as the null pointer ends the feature list.
        options[4] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    }
    ~Instance() {
        if (!lilv) return;
        // LV2 wants an activated plug-in to be deactivated before it is freed.
        if (active) lilv_instance_deactivate(lilv);
        lilv_instance_free(lilv);
    }
};

AULV2AudioUnit::AULV2AudioUnit(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options,
                               std::shared_ptr<LV2Scan> scan, std::string uri)
    : AUAudioUnit(desc, options), scan_(std::move(scan)), uri_(std::move(uri)) {
    info_ = scan_ ? scan_->find(uri_) : nullptr;
    if (!info_) failCreation("LV2 plug-in " + uri_ + " is not installed");
    (void)urids();
    using K = LV2PortInfo::Kind;
    // One more than the highest port index, because portValues_ is indexed by port index: ports 0,
    // 1 and 4 need five entries.
    std::uint32_t highest = 0;
    for (const auto& p : info_->ports) {
        highest = std::max(highest, p.index + 1);
        // These lists keep pointers into info_->ports, so that vector must not change while the
        // unit lives.
        if (p.kind == K::AudioIn) audioIn_.push_back(&p);
        if (p.kind == K::AudioOut) audioOut_.push_back(&p);
        if (p.kind == K::ControlIn) controls_.push_back(&p);
        // The first MIDI port in each direction is used; further ones stay connected to null.
        if (p.kind == K::MIDIIn && !midiIn_) midiIn_ = &p;
        if (p.kind == K::MIDIOut && !midiOut_) midiOut_ = &p;
    }
    portValues_.assign(highest, 0.0f);
    for (const auto& p : info_->ports) portValues_[p.index] = p.defaultValue;
    // All audio ports of one direction form the channels of a single bus; with no such ports there
    // is no bus.
    auto busesOf = [](std::size_t channels) {
        std::vector<std::shared_ptr<AUAudioUnitBus>> buses;
        if (channels) {
            auto bus = AUAudioUnitBus::create(AVAudioFormat::standard(44100, static_cast<AVAudioChannelCount>(channels)));
            bus->setMaximumChannelCount(static_cast<AUAudioChannelCount>(channels));
            buses.push_back(bus);
        }
        return buses;
    };
    inputs_ = std::make_shared<AUAudioUnitBusArray>(this, AUAudioUnitBusType::Input, busesOf(audioIn_.size()));
    outputs_ = std::make_shared<AUAudioUnitBusArray>(this, AUAudioUnitBusType::Output, busesOf(audioOut_.size()));

    // Written by the tree's observer and by parameter events, read by the provider and by render,
    // hence atomic. Entry i belongs to controls_[i].
    values_ = std::make_unique<std::atomic<float>[]>(controls_.size());
    std::vector<std::shared_ptr<AUParameterNode>> children;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const auto* p = controls_[i];
        values_[i].store(p->defaultValue, std::memory_order_relaxed);
        children.push_back(AUParameterTree::createParameter(
            p->symbol, p->name, p->index, p->minValue, p->maxValue, AudioUnitParameterUnit::Generic, std::nullopt,
            kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable));
    }
    auto tree = AUParameterTree::createTree(std::move(children));
    // Parameter addresses are port indices, which may have gaps, so they are searched for. The
    // result controls_.size() means not found.
    auto position = [this](AUParameterAddress address) {
        for (std::size_t i = 0; i < controls_.size(); ++i)
            if (controls_[i]->index == address) return i;
        return controls_.size();
    };
    tree->setImplementorValueObserver([this, position](AUParameter* p, AUValue v) {
        const std::size_t i = position(p->address());
        if (i < controls_.size()) values_[i].store(clamped(i, v), std::memory_order_relaxed);
    });
    tree->setImplementorValueProvider([this, position](AUParameter* p) {
        const std::size_t i = position(p->address());
        return i < controls_.size() ? values_[i].load(std::memory_order_relaxed) : 0.0f;
    });
    setParameterTree(tree);

    // Stored as 64-bit words, 2048 of them, since LV2 atoms need 8-byte alignment.
    midiInBuffer_.assign(kMIDIBufferBytes / sizeof(std::uint64_t), 0);
    midiOutBuffer_.assign(kMIDIBufferBytes / sizeof(std::uint64_t), 0);
    // The output bus sets the rate, then the input bus; a plug-in without audio ports falls back
    // to 44100.
    const auto& bus = audioOut_.empty() ? (audioIn_.empty() ? nullptr : (*inputs_)[0]) : (*outputs_)[0];
    instantiate(bus ? bus->format()->sampleRate() : 44100, maximumFramesToRender());
    // Registration comes last: if instantiate throws, the destructor doesn't run, and an earlier
    // entry would be left dangling.
    std::lock_guard<std::mutex> lock(liveUnits().mutex);
    liveUnits().units.push_back(this);
}

AULV2AudioUnit::~AULV2AudioUnit() {
    {
        // Leaving the list comes first, so invalidateUnitsOf can no longer find a unit that is
        // being torn down.
        std::lock_guard<std::mutex> lock(liveUnits().mutex);
        auto& units = liveUnits().units;
        units.erase(std::remove(units.begin(), units.end(), this), units.end());
    }
    // Freed here, while the port buffers and the scan are still alive.
    instance_.reset();
}

// Works in two steps: units are marked and collected under the lock, and notified after it is
// released. An observer may then create or destroy units, which takes the same mutex.
void AULV2AudioUnit::invalidateUnitsOf(const std::vector<std::string>& uris) {
    std::vector<std::shared_ptr<AUAudioUnit>> hit;
    {
        std::lock_guard<std::mutex> lock(liveUnits().mutex);
        for (AULV2AudioUnit* u : liveUnits().units) {
            if (std::find(uris.begin(), uris.end(), u->uri_) == uris.end()) continue;
            // The exchange lets one call alone win, so a unit is announced at most once.
            if (u->invalidated_.exchange(true, std::memory_order_acq_rel)) continue;
            // The lock yields null for a unit already being destroyed, which is then skipped.
            // Otherwise the reference keeps it alive until its notification is posted.
            if (auto held = u->weak_from_this().lock()) hit.push_back(std::move(held));
        }
    }
    for (const auto& u : hit) {
        os_log_with_type(lv2Log(), OSLogType::info,
                         "LV2 plug-in " + static_cast<AULV2AudioUnit*>(u.get())->uri_ + " left the system; its unit is silent");
        NSNotificationCenter::defaultCenter().post(kAudioComponentInstanceInvalidationNotification, u.get(),
                                                   {{kAudioComponentInstanceInvalidationUnitKey, u}});
    }
}

float AULV2AudioUnit::clamped(std::size_t i, float v) const {
    const auto* p = controls_[i];
    // A comparison with NaN is false, so the negated test sends NaN to the minimum, where v <
    // minValue would let it through.
    if (!(v >= p->minValue)) v = p->minValue;  // NaN too
    if (v > p->maxValue) v = p->maxValue;
    return v;
}

// Builds the new instance completely before storing it, so instance_ is unchanged if this throws.
// The scan's mutex is held for the plug-in lookup and the lilv call.
void AULV2AudioUnit::instantiate(double sampleRate, AUAudioFrameCount maxFrames) {
    auto made = std::make_unique<Instance>(sampleRate, maxFrames);
    {
        std::lock_guard<std::mutex> lock(scan_->mutex());
        const auto* plugin = static_cast<const LilvPlugin*>(scan_->lilvPlugin(uri_));
        if (plugin) made->lilv = lilv_plugin_instantiate(plugin, sampleRate, made->features);
    }
    if (!made->lilv) failCreation("LV2 plug-in " + uri_ + " could not be instantiated");
    instance_ = std::move(made);
}

void AULV2AudioUnit::connectPorts() {
    LilvInstance* lilv = instance_->lilv;
    // Starts from null everywhere, so ports of a kind not handled below don't keep an old or
    // undefined address.
    for (const auto& p : info_->ports) lilv_instance_connect_port(lilv, p.index, nullptr);
    connectAudio(0);
    for (const auto& p : info_->ports)
        if (p.kind == LV2PortInfo::Kind::ControlIn || p.kind == LV2PortInfo::Kind::ControlOut)
            lilv_instance_connect_port(lilv, p.index, &portValues_[p.index]);
    if (midiIn_) lilv_instance_connect_port(lilv, midiIn_->index, midiInBuffer_.data());
    if (midiOut_) lilv_instance_connect_port(lilv, midiOut_->index, midiOutBuffer_.data());
}

// The audio ports at `offset` frames into their memory (connecting a port is real-time safe).
void AULV2AudioUnit::connectAudio(AUAudioFrameCount offset) {
    LilvInstance* lilv = instance_->lilv;
    std::size_t slot = 0;
    // audio_ holds one block of maxFrames_ per port, inputs first. With two inputs and 512 frames,
    // the first output is slot 2 and starts at 1024; an offset of 100 makes it 1124.
    for (const auto* p : audioIn_) lilv_instance_connect_port(lilv, p->index, audio_.data() + maxFrames_ * slot++ + offset);
    for (const auto* p : audioOut_) lilv_instance_connect_port(lilv, p->index, audio_.data() + maxFrames_ * slot++ + offset);
}

// Runs frames [from, to) of a cycle of `frames` that starts at `start`.
void AULV2AudioUnit::runPiece(AUEventSampleTime start, AUAudioFrameCount from, AUAudioFrameCount to,
                              AUAudioFrameCount frames, const AURenderEvent* events) {
    const auto& u = urids();
    // A piece starting at 0 expects the ports at the start of their blocks, as connectPorts or the
    // end of the previous render left them.
    if (from != 0) connectAudio(from);
    if (midiIn_) {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(midiInBuffer_.data());
        seq->atom.type = u.sequence;
        // An empty sequence counts just its body header; appending events makes the size grow.
        seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
        seq->body.unit = 0;
        seq->body.pad = 0;
        for (const AURenderEvent* e = events; e; e = e->head.next) {
            if (e->head.eventType != AURenderEventMIDI) continue;
            // Late events move to frame 0 and those past the end to the last frame, so none is
            // lost for its time stamp.
            const auto offset = std::clamp<AUEventSampleTime>(e->head.eventSampleTime - start, 0,
                                                              static_cast<AUEventSampleTime>(frames ? frames - 1 : 0));
            // Pieces are half-open. With pieces [0, 200) and [200, 512), an event at 200 belongs
            // to the second and gets time 0 there. The test on the last piece lets an event
            // through when the cycle has no frames.
            if (offset < from || (offset >= to && to != frames)) continue;
            // The bytes must follow the event header directly, because the append copies header
            // and data as one block.
            struct {
                LV2_Atom_Event event;
                std::uint8_t bytes[3];
            } m{};
            m.event.time.frames = offset - from;
            m.event.body.type = u.midiEvent;
            m.event.body.size = std::min<std::uint32_t>(e->MIDI.length, 3);
            std::memcpy(m.bytes, e->MIDI.data, 3);
            // A null result means the buffer is full; the remaining events of this piece are
            // dropped.
            if (!lv2_atom_sequence_append_event(seq, kMIDIBufferBytes, &m.event)) break;
        }
    }
    if (midiOut_) {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(midiOutBuffer_.data());
        // Before a run, an output atom port carries its capacity as the size of a chunk. The
        // plug-in overwrites this with its sequence, so it must be set again for every piece.
        seq->atom.type = u.chunk;
        seq->atom.size = kMIDIBufferBytes - sizeof(LV2_Atom);
    }
    lilv_instance_run(instance_->lilv, to - from);
    if (midiOut_ && MIDIOutputEventBlock()) {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(midiOutBuffer_.data());
        // If the plug-in wrote nothing, the type is still chunk and there is nothing to forward.
        // The size test keeps the loop inside the buffer.
        if (seq->atom.type == u.sequence && seq->atom.size <= kMIDIBufferBytes - sizeof(LV2_Atom)) {
            LV2_ATOM_SEQUENCE_FOREACH (seq, ev) {
                if (ev->body.type != u.midiEvent) continue;
                // Event times count from the start of the piece, so both the cycle start and the
                // piece offset are added.
                MIDIOutputEventBlock()(start + from + ev->time.frames, 0, ev->body.size,
                                       reinterpret_cast<const std::uint8_t*>(ev + 1));
            }
        }
    }
}

void AULV2AudioUnit::allocateRenderResources() {
    const auto& bus = audioOut_.empty() ? (audioIn_.empty() ? nullptr : (*inputs_)[0]) : (*outputs_)[0];
    const double rate = bus ? bus->format()->sampleRate() : instance_->sampleRate;
    const AUAudioFrameCount frames = maximumFramesToRender();
    // LV2 fixes the rate at instantiation, and the block length was passed as an option, so a
    // change in either needs a new instance.
    if (rate != instance_->sampleRate || frames != instance_->maxFrames) {
        instance_.reset();
        instantiate(rate, frames);
    }
    maxFrames_ = frames;
    // Assigning can move the memory, so connectPorts has to come afterwards, and activation after
    // that.
    audio_.assign(static_cast<std::size_t>(maxFrames_) * (audioIn_.size() + audioOut_.size()), 0.0f);
    inputList_ = AudioBufferListCreate(static_cast<std::uint32_t>(audioIn_.size()));
    connectPorts();
    if (!instance_->active) {
        lilv_instance_activate(instance_->lilv);
        instance_->active = true;
    }
    AUAudioUnit::allocateRenderResources();
}

void AULV2AudioUnit::deallocateRenderResources() {
    // Mirrors allocation: the base class, set up last, is taken down first. The instance itself is
    // kept for the next allocation.
    AUAudioUnit::deallocateRenderResources();
    if (instance_ && instance_->active) {
        lilv_instance_deactivate(instance_->lilv);
        instance_->active = false;
    }
}

void AULV2AudioUnit::reset() {
    // Deactivating and activating again is how an LV2 plug-in forgets its state.
    if (instance_ && instance_->active) {
        lilv_instance_deactivate(instance_->lilv);
        lilv_instance_activate(instance_->lilv);
    }
}

// The plug-in reports frames: 480 at 48000 Hz is 0.01 s. The number is refreshed by render, so it
// can lag behind a setting until the next cycle.
double AULV2AudioUnit::latency() const {
    return static_cast<double>(latencyFrames_.load(std::memory_order_relaxed)) / instance_->sampleRate;
}

AUInternalRenderBlock AULV2AudioUnit::internalRenderBlock() {
    // Captures a plain this, so the block must not be called after the unit is gone.
    return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp* ts, AUAudioFrameCount frames, NSInteger,
                  AudioBufferList* out, const AURenderEvent* events, const AURenderPullInputBlock& pull) {
        return render(ts, frames, out, events, pull);
    };
}

AUAudioUnitStatus AULV2AudioUnit::render(const AudioTimeStamp* ts, AUAudioFrameCount frames, AudioBufferList* out,
                                         const AURenderEvent* events, const AURenderPullInputBlock& pull) {
    // The blocks in audio_ hold maxFrames_ frames; a longer cycle would run into the next channel.
    if (frames > maxFrames_) return kAudioUnitErr_TooManyFramesToProcess;
    const std::size_t ins = audioIn_.size(), outs = audioOut_.size();
    float* const outBase = audio_.data() + maxFrames_ * ins;
    if (ins) {
        if (!pull) return kAudioUnitErr_NoConnection;
        // Set again for each cycle, because an earlier pull may have redirected the buffers.
        for (std::uint32_t c = 0; c < ins; ++c)
            inputList_->mBuffers[c] = {1, frames * static_cast<UInt32>(sizeof(float)), audio_.data() + maxFrames_ * c};
        AudioUnitRenderActionFlags flags = 0;
        const AUAudioUnitStatus status = pull(&flags, ts, frames, 0, inputList_.get());
        if (status != noErr) return status;
        // The pull may point the list at other memory; the plug-in reads ours.
        for (std::uint32_t c = 0; c < ins; ++c) {
            float* own = audio_.data() + maxFrames_ * c;
            const float* got = AudioBufferListChannel(inputList_.get(), c);
            // A channel without data becomes silence instead of replaying the previous cycle.
            if (!got) std::memset(own, 0, frames * sizeof(float));
            else if (got != own) std::memcpy(own, got, frames * sizeof(float));
        }
    }
    if (isInvalidated()) {
        // The plug-in is not run, but the input was still pulled, so the units upstream keep
        // advancing.
        std::memset(outBase, 0, outs * maxFrames_ * sizeof(float));
    } else {
        for (std::size_t i = 0; i < controls_.size(); ++i)
            portValues_[controls_[i]->index] = values_[i].load(std::memory_order_relaxed);
        const auto start = static_cast<AUEventSampleTime>(ts ? ts->mSampleTime : 0);
        // A parameter change splits the run at its frame, so the plug-in hears it there; each
        // MIDI event goes to the piece it falls in.
        AUAudioFrameCount at = 0;
        for (const AURenderEvent* e = events; e; e = e->head.next)
            if (e->head.eventType == AURenderEventParameter || e->head.eventType == AURenderEventParameterRamp) {
                // The lower bound is the current position, so a late or out-of-order event acts at
                // once and the run doesn't go back. Changes at 100 and 300 in 512 frames give the
                // pieces [0, 100), [100, 300) and [300, 512).
                const auto offset = static_cast<AUAudioFrameCount>(
                    std::clamp<AUEventSampleTime>(e->head.eventSampleTime - start, at, frames));
                if (offset > at) {
                    runPiece(start, at, offset, frames, events);
                    at = offset;
                }
                const auto address = e->parameter.parameterAddress;
                for (std::size_t i = 0; i < controls_.size(); ++i)
                    if (controls_[i]->index == address) {
                        // A ramp is handled like a plain change: its value is taken in one step.
                        const float v = clamped(i, e->parameter.value);
                        // Stored in both places: the atomic keeps the value for the tree and the
                        // next cycle, the port value reaches the next piece.
                        values_[i].store(v, std::memory_order_relaxed);
                        portValues_[address] = v;
                    }
            }
        // A cycle of zero frames still runs the plug-in once. A change that lands exactly at the
        // end leaves no frames here and is heard from the next cycle on.
        if (at < frames || frames == 0) runPiece(start, at, frames, frames, events);
        if (at != 0) connectAudio(0);  // later pieces moved the audio ports
        for (const auto& p : info_->ports)
            if (p.reportsLatency) latencyFrames_.store(portValues_[p.index], std::memory_order_relaxed);
    }
    // Buffers beyond the plug-in's outputs are left as they were.
    const std::uint32_t n = std::min<std::uint32_t>(out ? out->mNumberBuffers : 0, static_cast<std::uint32_t>(outs));
    for (std::uint32_t c = 0; c < n; ++c) {
        float* result = outBase + maxFrames_ * c;
        // Without a destination the caller is lent the unit's own memory, which the next render
        // overwrites.
        if (out->mBuffers[c].mData) std::memcpy(out->mBuffers[c].mData, result, frames * sizeof(float));
        else out->mBuffers[c].mData = result;
        out->mBuffers[c].mDataByteSize = frames * static_cast<UInt32>(sizeof(float));
    }
    return noErr;
}
