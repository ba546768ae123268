/*
 * Renders one cycle by pulling backwards from the plan's output node: a bus that is asked for
 * renders its node, which pulls its own inputs in turn, until every list needed is filled. The
 * cycle number stamped on a bus decides whether it is rendered, handed out again or silenced as
 * part of a loop. A thread-local context links the pull blocks held by units to the cycle running
 * on their thread. Plans are swapped by an atomic pointer, and a count of running readers decides
 * when replaced ones may be freed. Pulls of another length or time run as nested cycles with a
 * number of their own.
 */
#include "platform/avfoundation/AVAudioRenderPlan.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/audiotoolbox/AUAudioUnit.hpp"
#include "platform/audiotoolbox/ScopedFlushToZero.hpp"
#include "platform/avfoundation/AVAudioChannelMapping.hpp"
#include "platform/avfoundation/AVAudioMixerNode.hpp"
#include "platform/avfoundation/AVAudioNode.hpp"
#include "platform/avfoundation/AVAudioNodeTap.hpp"
#include "platform/avfoundation/AVAudioUnit.hpp"

namespace {
// The innermost cycle running on this thread, null outside of one. It points at a context on the
// stack, so whoever sets it must put the former value back before that context goes.
thread_local AVAudioRenderContext* tContext = nullptr;

// Makes `list` share the samples of `memory`, without copying them. `list` needs room for as many
// buffers; the size is four bytes a frame, one float channel to a buffer.
void pointAt(AudioBufferList* list, const AudioBufferList* memory, AUAudioFrameCount frames) {
    list->mNumberBuffers = memory->mNumberBuffers;
    for (UInt32 c = 0; c < memory->mNumberBuffers; ++c)
        list->mBuffers[c] = {1, frames * 4u, memory->mBuffers[c].mData};
}

// Renders one bus and always returns a list with readable memory: a node that fails, cannot render
// or leaves a data pointer null yields silence instead of an error. Kept out of line, so that the
// stamp check in the inline callers stays small.
__attribute__((noinline)) const AudioBufferList* renderBus(AVAudioRenderContext& ctx, AVAudioPlanNode& n,
                                                          std::int32_t index, AVAudioPlanBus& bus, std::uint32_t busIndex) {
    // The stamp is left as it is here, since the outer render of this bus is still running and
    // sets it when done.
    if (bus.stamp == AVAudioPlanBus::rendering(ctx.cycle)) {  // pulled again while it renders: a loop, which reads silence
        pointAt(bus.result, bus.storage, ctx.frames);
        AVAudioSilence(bus.storage, ctx.frames);
        return bus.storage;
    }
    // Must be set before the node runs, or a loop would recurse without end. Stamps start at 0 and
    // cycles at 1, so a fresh bus never passes for rendered.
    bus.stamp = AVAudioPlanBus::rendering(ctx.cycle);
    // Stays an error if neither branch below runs, which leads a node that is not renderable to
    // the silence further down.
    OSStatus status = kAudioUnitErr_Uninitialized;
    if (n.unit && n.renderable) {
        // A unit renders into memory of its own: its list comes with null data pointers.
        bus.result->mNumberBuffers = bus.storage->mNumberBuffers;
        for (UInt32 c = 0; c < bus.result->mNumberBuffers; ++c) bus.result->mBuffers[c] = {1, ctx.frames * 4u, nullptr};
        status = AVAudioUnit::renderUnit(*n.unit, ctx.graph, n.pullBlock, busIndex, ctx.timestamp, ctx.frames, bus.result);
    } else if (n.renderable) {
        // Pointed back at the bus's own storage for each render, because the last one may have
        // left `result` on another node's memory.
        pointAt(bus.result, bus.storage, ctx.frames);
        AVAudioRenderPull pull(ctx, index);
        status = n.node->renderBus(pull, busIndex, ctx.timestamp, ctx.frames, bus.result);
    }
    bool valid = status == noErr;
    // A status of noErr is not enough: readers copy from these pointers without checking them.
    for (UInt32 c = 0; valid && c < bus.result->mNumberBuffers; ++c) valid = bus.result->mBuffers[c].mData != nullptr;
    if (!valid) {
        pointAt(bus.result, bus.storage, ctx.frames);
        AVAudioSilence(bus.storage, ctx.frames);
    }
    // Set after failures too, so that a failing node is tried once in a cycle and its other
    // readers get the same silence.
    bus.stamp = ctx.cycle;
    if (bus.tap) bus.tap->push(bus.result, ctx.frames, ctx.timestamp);
    n.node->noteRendered(ctx.timestamp);
    return bus.result;
}

// Inline, the common case of fan-out: a bus this cycle has rendered already.
inline const AudioBufferList* renderOutput(AVAudioRenderContext& ctx, std::int32_t index, std::uint32_t busIndex) {
    AVAudioPlanNode& n = ctx.plan->nodes[index];
    // The output bus is not checked when the plan starts its cycle, so a node without it gives
    // null here, which callers turn into silence.
    if (busIndex >= n.outputs.size()) return nullptr;
    AVAudioPlanBus& bus = n.outputs[busIndex];
    if (bus.stamp == ctx.cycle) return bus.result;
    return renderBus(ctx, n, index, bus, busIndex);
}

// The same for what feeds an input.
inline const AudioBufferList* renderInput(AVAudioRenderContext& ctx, const AVAudioPlanInput& in) {
    AVAudioPlanBus* bus = in.sourceOutput;
    if (!bus) return nullptr;
    if (bus->stamp == ctx.cycle) return bus->result;
    return renderBus(ctx, *in.sourceNode, in.source, *bus, in.sourceBus);
}

// The gains of the mixers folded in front of an input, multiplied as each would apply its own
// (a balance law on stereo lists only); they count as rendered, as they would have been.
inline bool foldedGains(const AVAudioRenderContext& ctx, const AVAudioPlanFold& fold, float (&g)[2]) {
    // Pan only lowers the far side: volume 0.5 with pan 0.5 gives 0.5 * 0.5 = 0.25 on the left and
    // 0.5 on the right. On lists that are not stereo, pan is ignored and both gains stay equal.
    const bool stereo = fold.channels == 2;
    g[0] = g[1] = 1.0f;
    for (std::uint32_t i = 0; i < fold.count; ++i) {
        AVAudioMixerNode* m = fold.mixers[i];
        const float v = m->outputVolume(), p = m->pan();
        g[0] *= stereo && p > 0 ? v * (1.0f - p) : v;
        g[1] *= stereo && p < 0 ? v * (1.0f + p) : v;
        m->noteRendered(ctx.timestamp);
    }
    // True means that the folded mixers change nothing, so a caller can use the list behind them
    // as it is.
    return g[0] == 1.0f && g[1] == 1.0f;
}

// What the folded mixers in front of an input read.
inline const AudioBufferList* renderThrough(AVAudioRenderContext& ctx, const AVAudioPlanFold& fold) {
    // Goes past the folded mixers straight to the node behind them. Their own buses are neither
    // rendered nor stamped, so a caller must apply the gains itself unless they are all 1.
    AVAudioPlanBus* bus = fold.throughOutput;
    if (bus->stamp == ctx.cycle) return bus->result;
    return renderBus(ctx, *fold.throughNode, fold.through, *bus, fold.throughBus);
}

// Gives `into` memory where it brings none, and its sizes; then what `src` holds, channel for
// channel (scaled by `gains` if given) or mapped.
__attribute__((always_inline)) inline void fillInto(AVAudioRenderContext& ctx, const AVAudioPlanInput& in,
                                                    const AudioBufferList* src, AudioBufferList* into,
                                                    const float* gains = nullptr) {
    // The first pointer speaks for the whole list: a caller brings memory for every buffer or for
    // none.
    if (into->mBuffers[0].mData == nullptr) {
        for (UInt32 c = 0; c < into->mNumberBuffers; ++c) {
            // Channels beyond the scratch memory wrap around the spare one. With two buffers in
            // each, channels 3 and 5 both land in spare buffer 1, so nothing may rely on what is
            // read back from there.
            void* memory = c < in.scratch->mNumberBuffers ? in.scratch->mBuffers[c].mData
                                                          : ctx.plan->spare->mBuffers[c % ctx.plan->spare->mNumberBuffers].mData;
            into->mBuffers[c].mData = memory;
        }
    }
    for (UInt32 c = 0; c < into->mNumberBuffers; ++c) {
        into->mBuffers[c].mNumberChannels = 1;
        into->mBuffers[c].mDataByteSize = ctx.frames * 4u;
    }
    // Gains arrive only when the list has the fold's channel count. A stereo list takes the pair,
    // any other list gains[0] on every channel.
    if (gains && src) {  // the folded mixers' gains on the way, channel for channel
        AVAudioChannelMap(src, into, ctx.frames, false, in.fold->channels == 2 ? gains : nullptr, gains[0]);
    } else if (src && src->mNumberBuffers == into->mNumberBuffers) {  // the usual case: channel for channel
        // A buffer that already points at the source's samples is skipped, since memcpy must not
        // be given overlapping memory.
        for (UInt32 c = 0; c < into->mNumberBuffers; ++c)
            if (into->mBuffers[c].mData != src->mBuffers[c].mData)
                std::memcpy(into->mBuffers[c].mData, src->mBuffers[c].mData, ctx.frames * sizeof(float));
    } else if (src) {
        AVAudioChannelMap(src, into, ctx.frames, false);
    } else {
        AVAudioSilence(into, ctx.frames);
    }
}

// A pull through folded mixers: their gains applied on the way where the lists match.
__attribute__((noinline)) OSStatus pullFolded(AVAudioRenderContext& ctx, const AVAudioPlanInput& in,
                                              AudioBufferList* into) {
    const AVAudioPlanFold& fold = *in.fold;
    float gains[2];
    // Gains belong to the fold's channels, so they can be applied on the way only if `into` has
    // the same number. A unity result passes null, which leaves a plain copy.
    if (into->mNumberBuffers == fold.channels) {
        const bool unity = foldedGains(ctx, fold, gains);
        fillInto(ctx, in, renderThrough(ctx, fold), into, unity ? nullptr : gains);
    } else {
        // With other channel counts the mixers can be passed over only when they change nothing;
        // otherwise the last of them renders as usual and its output is mapped.
        fillInto(ctx, in, foldedGains(ctx, fold, gains) ? renderThrough(ctx, fold) : renderInput(ctx, in), into);
    }
    return noErr;
}

__attribute__((always_inline)) inline OSStatus pullInto(AVAudioRenderContext& ctx, AVAudioPlanNode& n,
                                                        std::uint64_t inputBus, AudioBufferList* into) {
    if (!into || into->mNumberBuffers == 0) return kAudio_ParamError;
    // The bus is checked against the size before it is used as an index. A source of -1 marks an
    // input with nothing connected, which is reported rather than filled with silence.
    if (inputBus >= n.inputs.size() || n.inputs[inputBus].source < 0) return kAudioUnitErr_NoConnection;
    AVAudioPlanInput& in = n.inputs[inputBus];
    if (in.fold) return pullFolded(ctx, in, into);
    fillInto(ctx, in, renderInput(ctx, in), into);
    return noErr;
}

// For callers that hold only a node's index; the index must belong to the context's own plan.
OSStatus pullInto(AVAudioRenderContext& ctx, std::int32_t index, std::uint64_t inputBus, AudioBufferList* into) {
    return pullInto(ctx, ctx.plan->nodes[index], inputBus, into);
}
}  // namespace

AudioBufferList* AVAudioRenderPlan::header(std::uint32_t buffers, const AudioBufferList* memory) {
    const std::size_t size = AudioBufferListByteSize(buffers);
    auto* list = static_cast<AudioBufferList*>(records.allocate(size, alignof(AudioBufferList)));
    // Copies the header with its data pointers, so the new list shares the samples of `memory`,
    // which must live as long as the plan. The list itself is never freed alone: it goes with
    // `records`.
    if (memory) std::memcpy(static_cast<void*>(list), memory, size);
    else {
        std::memset(static_cast<void*>(list), 0, size);
        list->mNumberBuffers = buffers;
        for (std::uint32_t c = 0; c < buffers; ++c) list->mBuffers[c].mNumberChannels = 1;
    }
    return list;
}

std::int32_t AVAudioRenderPlan::indexOf(const AVAudioNode* node) const {
    // Binary search, which holds only while `byNode` is sorted by node pointer. A node that is not
    // in the plan gives -1.
    auto it = std::lower_bound(byNode.begin(), byNode.end(), node,
                               [](const auto& e, const AVAudioNode* n) { return e.first < n; });
    return it != byNode.end() && it->first == node ? it->second : -1;
}

namespace {
// A mixer reads its inputs in turn, so what the next sources' renders read loads while this one
// renders: the records two inputs ahead, and what the records one ahead (loaded by now) point to.
// No load here waits for memory.
inline void prefetchAhead(const std::pmr::vector<AVAudioPlanInput>& inputs, std::uint64_t inputBus) {
    // Where mixers are folded, the node behind them is the one likely to render.
    auto node = [](const AVAudioPlanInput& in) { return in.fold ? in.fold->throughNode : in.sourceNode; };
    // While input 0 renders, this asks for the record of input 2's node in steps of 64 bytes. By
    // the time input 1 is pulled, that record is the one ahead, and the pointers in it can be
    // followed.
    if (inputBus + 2 < inputs.size())
        if (const char* record = reinterpret_cast<const char*>(node(inputs[inputBus + 2])))
            for (std::size_t at = 0; at < sizeof(AVAudioPlanNode); at += 64) __builtin_prefetch(record + at);
    if (inputBus + 1 < inputs.size())
        if (const AVAudioPlanNode* next = node(inputs[inputBus + 1])) {
            const AVAudioPlanInput& in = inputs[inputBus + 1];
            __builtin_prefetch(in.fold ? in.fold->throughOutput : in.sourceOutput);
            __builtin_prefetch(next->node);
            if (next->unit) next->unit->prefetchRenderState();
        }
}
}  // namespace

const AudioBufferList* AVAudioRenderPull::source(std::uint64_t inputBus) const {
    const auto& inputs = record_->inputs;
    if (inputBus >= inputs.size()) return nullptr;
    prefetchAhead(inputs, inputBus);
    const AVAudioPlanInput& in = inputs[inputBus];
    // This caller applies no gains, so the fold can be skipped only at unity; otherwise the mixers
    // render and their output already holds the scaling.
    if (in.fold) {
        float gains[2];
        if (foldedGains(ctx_, *in.fold, gains)) return renderThrough(ctx_, *in.fold);
    }
    return renderInput(ctx_, in);
}

const AudioBufferList* AVAudioRenderPull::source(std::uint64_t inputBus, UInt32 channels, float (&gains)[2],
                                                 bool& scaled) const {
    const auto& inputs = record_->inputs;
    // Cleared first, so that every return but the folded one leaves it false.
    scaled = false;
    if (inputBus >= inputs.size()) return nullptr;
    prefetchAhead(inputs, inputBus);
    const AVAudioPlanInput& in = inputs[inputBus];
    if (const AVAudioPlanFold* fold = in.fold) {
        // The caller multiplies by `gains` itself, even when they come out as 1; the list returned
        // is the unscaled one from behind the mixers.
        if (channels == fold->channels) {
            scaled = true;
            foldedGains(ctx_, *fold, gains);
            return renderThrough(ctx_, *fold);
        }
        // The gains go to a local here, because `gains` must stay untouched when `scaled` is
        // false.
        float unity[2];
        if (foldedGains(ctx_, *fold, unity)) return renderThrough(ctx_, *fold);
    }
    return renderInput(ctx_, in);
}

OSStatus AVAudioRenderPull::pullInput(std::uint64_t inputBus, AudioBufferList* into) const {
    return pullInto(ctx_, *record_, inputBus, into);
}

namespace {
OSStatus pullSubCycle(AVAudioRenderContext& ctx, std::int32_t index, std::uint64_t inputBus, AUAudioFrameCount frames,
                      const AudioTimeStamp& ts, AudioBufferList* into) {
    // The plan's buffers hold at most maxFrames, so a longer pull must be refused before anything
    // renders.
    if (frames > ctx.plan->maxFrames) return kAudioUnitErr_TooManyFramesToProcess;
    // The copy keeps the plan and the graph, so the nested cycle reads the same records even if a
    // newer plan has been published meanwhile.
    AVAudioRenderContext sub = ctx;
    // With a new number no bus counts as rendered, so the sources run again for this length and
    // time. Under the outer number they would hand back the outer cycle's samples.
    sub.cycle = ctx.plan->nodes[index].node->renderer()->nextCycle();
    sub.frames = frames;
    sub.timestamp = ts;
    AVAudioRenderContext* outer = tContext;
    // Pull blocks called further down look here for their frame count and time, so they must find
    // the nested cycle and not the outer one.
    tContext = &sub;
    const OSStatus status = pullInto(sub, index, inputBus, into);
    tContext = outer;
    // `sub` is a copy, so a shortage noted in it would be lost without this.
    ctx.insufficientInput = ctx.insufficientInput || sub.insufficientInput;
    return status;
}
}  // namespace

OSStatus AVAudioRenderPull::pullInput(std::uint64_t inputBus, AUAudioFrameCount frames, const AudioTimeStamp& ts,
                                      AudioBufferList* into) const {
    // Same length and same sample time: the pull joins the running cycle and shares buses already
    // rendered in it.
    if (frames == ctx_.frames && ts.mSampleTime == ctx_.timestamp.mSampleTime) return pullInto(ctx_, *record_, inputBus, into);
    return pullSubCycle(ctx_, node_, inputBus, frames, ts, into);
}

// Counts a cycle in for as long as it may use a plan. It must exist before `current_` is loaded:
// in the single order of the seq_cst operations, either the control side sees the count and keeps
// the old plan, or the reader's load comes after the swap and gets the new one.
struct AVAudioEngineRenderer::Reader {
    explicit Reader(std::atomic<int>& c) : count(c) { count.fetch_add(1, std::memory_order_seq_cst); }
    ~Reader() { count.fetch_sub(1, std::memory_order_seq_cst); }
    std::atomic<int>& count;
};

// Gives a running cycle up to five seconds to finish before the members, and the plans with them,
// are destroyed.
AVAudioEngineRenderer::~AVAudioEngineRenderer() { waitIdle(5.0); }

void AVAudioEngineRenderer::publish(std::unique_ptr<AVAudioRenderPlan> plan) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The swap comes before the count is read. The other way round, a cycle could start in
    // between, take the old plan and have it freed under it.
    current_.store(plan.get(), std::memory_order_seq_cst);
    if (owned_) retired_.push_back(std::move(owned_));
    owned_ = std::move(plan);
    // If a cycle is running, the replaced plans wait in `retired_` for a later publish or collect.
    // The render side never frees them.
    if (inFlight_.load(std::memory_order_seq_cst) == 0) retired_.clear();
}

void AVAudioEngineRenderer::collect() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (inFlight_.load(std::memory_order_seq_cst) == 0) retired_.clear();
}

// Polls every 100 microseconds, so the cycle has nobody to wake. After a timeout nothing is freed;
// on success the retired plans go through `collect`, which counts again because another cycle may
// have begun.
bool AVAudioEngineRenderer::waitIdle(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (inFlight_.load(std::memory_order_seq_cst) != 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    collect();
    return true;
}

OSStatus AVAudioEngineRenderer::renderCycle(AUAudioFrameCount frames, AudioBufferList* out, const AudioTimeStamp& ts,
                                            bool* insufficientInput) {
    ScopedFlushToZero ftz;
    // Declared before the load below, and it lasts until return, so the plan stays alive for every
    // exit from here.
    Reader reader(inFlight_);
    AVAudioRenderPlan* plan = current_.load(std::memory_order_seq_cst);
    // No plan or no output node is a normal state and gives silence with noErr; only too many
    // frames is an error. Lists without memory of their own are left alone.
    if (!plan || plan->output < 0 || frames > plan->maxFrames) {
        if (out && out->mBuffers[0].mData) AVAudioSilence(out, frames);
        return plan && frames > plan->maxFrames ? kAudioUnitErr_TooManyFramesToProcess : noErr;
    }
    AVAudioRenderContext ctx;
    ctx.plan = plan;
    ctx.graph = this;
    // fetch_add returns the old value, so the first cycle is 1 and differs from the 0 of a fresh
    // stamp.
    ctx.cycle = cycle_.fetch_add(1, std::memory_order_relaxed) + 1;
    ctx.timestamp = ts;
    ctx.frames = frames;
    // Kept and restored because a cycle can start on a thread that is already inside one.
    AVAudioRenderContext* outer = tContext;
    tContext = &ctx;
    const AudioBufferList* result;
    {
        AURenderCycleScope cycleScope(this, ts, frames);
        result = renderOutput(ctx, plan->output, 0);
    }
    tContext = outer;
    // Signalled once the output is rendered, so the tap thread wakes to buffers already pushed.
    if (plan->hasTaps) {
        tapSignal.fetch_add(1, std::memory_order_release);
        tapSignal.notify_one();
    }
    if (insufficientInput) *insufficientInput = ctx.insufficientInput;
    if (!out) return noErr;
    // No copy in this case: the caller gets pointers into the plan's memory, which later cycles
    // overwrite and which goes with the plan.
    if (out->mNumberBuffers && out->mBuffers[0].mData == nullptr && result) {
        UInt32 n = std::min(out->mNumberBuffers, result->mNumberBuffers);
        for (UInt32 c = 0; c < n; ++c) out->mBuffers[c] = {1, frames * 4u, result->mBuffers[c].mData};
        return noErr;
    }
    for (UInt32 c = 0; c < out->mNumberBuffers; ++c) out->mBuffers[c].mDataByteSize = frames * 4u;
    if (result) AVAudioChannelMap(result, out, frames, false);
    else AVAudioSilence(out, frames);
    return noErr;
}

std::int32_t AVAudioRenderPlan::indexOf(const AVAudioNode* node, std::int32_t hint) const {
    // The hint is only a guess once the plan has changed, so it counts only if the same node still
    // sits there. Otherwise the search decides.
    if (hint >= 0 && static_cast<std::size_t>(hint) < nodes.size() && nodes[hint].node == node) return hint;
    return indexOf(node);
}

std::uint32_t AVAudioRenderPlan::nextSerial() {
    // Shared by the whole process and starting at 1. Relaxed order is enough, since only the
    // uniqueness of the numbers matters.
    static std::atomic<std::uint32_t> serials{0};
    return serials.fetch_add(1, std::memory_order_relaxed) + 1;
}

AURenderPullInputBlock AVAudioEngineRenderer::makePullBlock(AVAudioNode* node, std::int32_t index,
                                                            const AVAudioRenderPlan& plan) {
    // Captures the plan's serial, not the plan, because a unit may keep the block after that plan
    // is freed.
    return [node, index, serial = plan.serial](AudioUnitRenderActionFlags*, const AudioTimeStamp* ts,
                                                AUAudioFrameCount frames, NSInteger bus, AudioBufferList* data) {
        // The common case inline: a pull of the cycle in progress, of the plan this block was made for.
        AVAudioRenderContext* ctx = tContext;
        // The index may be used unchecked only because equal serials mean the very plan it was
        // made for. A null time stands for the cycle's own; all else takes the slower path below.
        if (ctx && ctx->plan->serial == serial && bus >= 0 && frames == ctx->frames &&
            (!ts || ts->mSampleTime == ctx->timestamp.mSampleTime))
            return pullInto(*ctx, ctx->plan->nodes[index], static_cast<std::uint64_t>(bus), data);
        return pullFromBlock(node, bus, ts, frames, data, index);
    };
}

OSStatus AVAudioEngineRenderer::pullFromBlock(AVAudioNode* node, NSInteger inputBus, const AudioTimeStamp* ts,
                                              AUAudioFrameCount frames, AudioBufferList* into, std::int32_t hint) {
    if (inputBus < 0) return kAudioUnitErr_InvalidElement;
    if (AVAudioRenderContext* ctx = tContext) {
        // The block may stem from an older plan, so the node is looked up again in the running
        // one. If it has left the graph, the pull reports no connection.
        std::int32_t index = ctx->plan->indexOf(node, hint);
        if (index < 0) return kAudioUnitErr_NoConnection;
        // Another length or time than its own render's (a unit reading at another rate): a cycle of its own.
        if (frames != ctx->frames || (ts && ts->mSampleTime != ctx->timestamp.mSampleTime))
            return pullSubCycle(*ctx, index, static_cast<std::uint64_t>(inputBus), frames, ts ? *ts : ctx->timestamp, into);
        return pullInto(*ctx, index, static_cast<std::uint64_t>(inputBus), into);
    }
    // A block kept from an earlier cycle, called on another thread: a cycle of its own.
    AVAudioEngineRenderer* r = node->renderer();
    // A node without a renderer has no plan to read from.
    if (!r) return kAudioUnitErr_NoConnection;
    ScopedFlushToZero ftz;
    // Outside a cycle nothing else holds the plan, so this call counts itself in before loading
    // it, as `renderCycle` does.
    Reader reader(r->inFlight_);
    AVAudioRenderPlan* plan = r->current_.load(std::memory_order_seq_cst);
    if (!plan) return kAudioUnitErr_NoConnection;
    std::int32_t index = plan->indexOf(node, hint);
    if (index < 0) return kAudioUnitErr_NoConnection;
    if (frames > plan->maxFrames) return kAudioUnitErr_TooManyFramesToProcess;
    AVAudioRenderContext ctx;
    ctx.plan = plan;
    ctx.cycle = r->cycle_.fetch_add(1, std::memory_order_relaxed) + 1;
    if (ts) ctx.timestamp = *ts;
    ctx.frames = frames;
    // Lets blocks called further down join this cycle. Null is the right value to put back,
    // because this path is reached only when no context was set.
    tContext = &ctx;
    OSStatus s = pullInto(ctx, index, static_cast<std::uint64_t>(inputBus), into);
    tContext = nullptr;
    return s;
}
