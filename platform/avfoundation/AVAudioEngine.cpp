/*
 * Keeps an audio graph of nodes and connections and turns it into render plans that the renderer
 * reads while it makes sound. Edits to the graph take the recursive mutex, change nodes_ and
 * connections_, and end in compile(), which builds a whole new plan and publishes it in place of
 * the old one. Cycles are driven by the device callback or, in manual mode, by the caller through
 * manualCycle; both end in renderer_->renderCycle. A separate thread hands tapped audio to the tap
 * blocks. Before a unit's resources are released, the plan using them is withdrawn or replaced and
 * the running cycle waited for.
 */
#include "platform/avfoundation/AVAudioEngine.hpp"

#include <algorithm>
#include <chrono>
#include <new>
#include <typeinfo>
#include <utility>

#include "platform/audiotoolbox/HostTime.hpp"
#include "platform/avfoundation/AVAudioNodeTap.hpp"
#include "platform/avfoundation/AVAudioRenderPlan.hpp"
#include "platform/avfoundation/AVAudioUnit.hpp"
#include "platform/foundation/NSException.hpp"
#include "platform/foundation/NSNotificationCenter.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {
const os_log_t& engineLog() {
    static const os_log_t& log = os_log_create_lasting("platform.avfoundation", "engine");
    return log;
}
// Wrong calls by the user of the engine raise an NSException, while failures with a status code
// are thrown as NSError through statusError. startAndReturnError catches only the second kind.
[[noreturn]] void misuse(const std::string& why) { NSException::raise(NSInvalidArgumentException, why); }
NSError statusError(OSStatus status, const std::string& text = {}) {
    NSUserInfo info;
    if (!text.empty()) info[NSLocalizedDescriptionKey] = text;
    return NSError(NSOSStatusErrorDomain, status, info);
}
}  // namespace

// The block captures the bare engine pointer, so it must not be called once the engine is gone.
// The output node is not made here because attaching it needs shared_from_this, which works only
// after a shared_ptr owns the engine.
AVAudioEngine::AVAudioEngine() : renderer_(std::make_shared<AVAudioEngineRenderer>()) {
    manualBlock_ = [this](AVAudioFrameCount frames, AudioBufferList* out, OSStatus* error) {
        return manualCycle(frames, out, error);
    };
}

AVAudioEngine::~AVAudioEngine() {
    // Cleared first, since the handler holds a bare pointer to this engine and would otherwise
    // call into it during teardown.
    if (device_) device_->setConfigurationChangeHandler(nullptr);
    stop();
    // The flag is set before the signal is raised: the thread sleeps until tapSignal changes and
    // then tests tapStop_, so in the other order it could wake, see no stop and sleep again.
    if (tapThread_.joinable()) {
        tapStop_.store(true);
        renderer_->tapSignal.fetch_add(1);
        renderer_->tapSignal.notify_all();
        if (tapThread_.get_id() == std::this_thread::get_id()) tapThread_.detach();
        else tapThread_.join();
    }
    // With no plan published no new cycle can reach the nodes; the running one is given time to
    // end before nodes are detached and their units released.
    renderer_->publish(nullptr);
    renderer_->waitIdle(5.0);
    for (auto& n : nodes_) n->detached();
    releaseUnits(nodes_);
}

// Makes the device on first use, so an engine that is never asked for it never opens one. Being
// const, it reaches the non-const handler through const_cast.
AVAudioIODevice& AVAudioEngine::device() const {
    if (!device_) {
        device_ = AVAudioIODevice::factory()();
        auto* self = const_cast<AVAudioEngine*>(this);
        device_->setConfigurationChangeHandler([self] { self->deviceConfigurationChanged(); });
    }
    return *device_;
}

// In manual mode the manual format stands in for the hardware, so the device is not created just
// to answer this.
std::shared_ptr<AVAudioFormat> AVAudioEngine::outputHardwareFormat() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (manual_) return manualFormat_;
    return device().outputFormat();
}

std::shared_ptr<AVAudioFormat> AVAudioEngine::inputHardwareFormat() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto f = device().inputFormat();
    // A device without an input format is reported as stereo at the output's sample rate, so
    // callers get a format either way.
    return f ? f : AVAudioFormat::standard(device().outputFormat()->sampleRate(), 2);
}

std::shared_ptr<AVAudioFormat> AVAudioEngine::manualRenderingFormat() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return manualFormat_;
}

// The largest cycle a plan must hold. Outside manual mode this asks the device and so may create
// it, which means that even a first attach can.
AUAudioFrameCount AVAudioEngine::renderMaxFrames() const {
    return manual_ ? manualMax_.load() : device().framesPerCycle();
}

// Called at the start of each entry point that needs the output node. It does not compile; the
// callers do so when they change the graph. The engine must already be owned by a shared_ptr, or
// shared_from_this throws.
void AVAudioEngine::ensureOutput() {
    if (output_) return;
    output_ = std::make_shared<AVAudioOutputNode>();
    nodes_.push_back(output_);
    output_->attached(shared_from_this(), renderer_.get());
}

void AVAudioEngine::attach(const std::shared_ptr<AVAudioNode>& node) {
    if (!node) misuse("attach: no node");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureOutput();
    auto owner = node->engine();
    // Attaching a node twice to the same engine does nothing; a node of another engine has to be
    // detached there first.
    if (owner.get() == this) return;
    if (owner) misuse("attach: the node belongs to another engine");
    nodes_.push_back(node);
    node->attached(shared_from_this(), renderer_.get());
    compile();
}

void AVAudioEngine::detach(const std::shared_ptr<AVAudioNode>& node) {
    if (!node) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (node->engine().get() != this) return;
    // start's device callback uses the input node through a bare pointer, and compile looks for
    // output_ among nodes_, so neither may leave.
    if (node == output_ || node == input_) misuse("detach: the input and output nodes stay with their engine");
    removeConnections([&](const Connection& c) { return c.src == node || c.dst == node; });
    nodes_.erase(std::remove(nodes_.begin(), nodes_.end(), node), nodes_.end());
    // Forgetting the mixer lets the next mainMixerNode() call make a fresh one and connect it to
    // the output.
    if (node == mainMixer_) mainMixer_.reset();
    node->detached();
    compile();
    // The node is out of every new cycle; once the running one is done its unit can go.
    if (renderer_->waitIdle(1.0)) releaseUnits({node});
}

std::vector<std::shared_ptr<AVAudioNode>> AVAudioEngine::attachedNodes() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return nodes_;
}

void AVAudioEngine::requireAttached(const std::shared_ptr<AVAudioNode>& node) const {
    if (!node) misuse("connect: no node");
    if (node->engine().get() != this) misuse("connect: the node is not attached to this engine");
}

// Raises on the first bad end and changes nothing, so callers run it before touching formats or
// connections.
void AVAudioEngine::checkEnds(const std::shared_ptr<AVAudioNode>& src, AVAudioNodeBus fromBus,
                              const std::shared_ptr<AVAudioNode>& dst, AVAudioNodeBus toBus) const {
    requireAttached(src);
    requireAttached(dst);
    if (src == output_) misuse("connect: the output node has no output to connect");
    if (dst == input_) misuse("connect: the input node takes no connections");
    if (fromBus >= src->numberOfOutputs()) misuse("connect: no such output bus");
    // A mixer takes input buses up to its fixed limit even where it has fewer at the moment; other
    // nodes accept only the buses they already have.
    const bool mixer = dynamic_cast<AVAudioMixerNode*>(dst.get()) != nullptr;
    if (toBus >= (mixer ? AVAudioMixerNode::kMaximumInputs : dst->numberOfInputs())) misuse("connect: no such input bus");
}

std::shared_ptr<AVAudioFormat> AVAudioEngine::connectionFormat(const std::shared_ptr<AVAudioNode>& src,
                                                               AVAudioNodeBus fromBus,
                                                               std::shared_ptr<AVAudioFormat> format) const {
    // No format given means the source bus's own output format, which must pass the same
    // deinterleaved float32 test.
    if (!format) format = src->outputFormat(fromBus);
    if (!format || !format->isStandard()) misuse("connect: the engine connects deinterleaved float32 formats only");
    return format;
}

// Sets one end of a connection to its format. It may withdraw the plan to do so, so a caller must
// go on to compile(), or nothing is published for the next cycles.
void AVAudioEngine::applyFormat(const std::shared_ptr<AVAudioNode>& node, AVAudioNodeBus bus, bool input,
                                const std::shared_ptr<AVAudioFormat>& format) {
    if (node == input_ && !input) return;   // fixed by the device or the manual input
    if (node == output_ && input) {
        node->setInputFormat(bus, format);
        return;
    }
    auto current = input ? node->inputFormat(bus) : node->outputFormat(bus);
    auto unit = node->auAudioUnit();
    // Only a real change of format on a unit holding render resources pays for the interruption;
    // connecting again with the same format leaves the running plan in place. The order is
    // withdraw, wait, release, since a cycle could otherwise still be inside the unit.
    if (unit && unit->renderResourcesAllocated() && !sameFormat(current, format)) {
        // Its buses change only while it is out of rendering.
        renderer_->publish(nullptr);
        renderer_->waitIdle(1.0);
        node->releaseRenderResources();
    }
    if (input) node->setInputFormat(bus, format);
    else node->setOutputFormat(bus, format);
}

// Changes only the list. The running plan keeps the old wiring until the caller compiles.
void AVAudioEngine::removeConnections(const std::function<bool(const Connection&)>& pick) {
    connections_.erase(std::remove_if(connections_.begin(), connections_.end(), pick), connections_.end());
}

void AVAudioEngine::connect(const std::shared_ptr<AVAudioNode>& node1, const std::shared_ptr<AVAudioNode>& node2,
                            AVAudioNodeBus fromBus, AVAudioNodeBus toBus, std::shared_ptr<AVAudioFormat> format) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureOutput();
    // Both checks come before any format or connection is changed, so a refused connect leaves the
    // existing graph as it was.
    checkEnds(node1, fromBus, node2, toBus);
    auto f = connectionFormat(node1, fromBus, std::move(format));
    applyFormat(node1, fromBus, false, f);
    applyFormat(node2, toBus, true, f);
    // An output bus and an input bus each carry one connection here, so whatever used either end
    // is replaced. With A to M bus 0 and B to M bus 1 in place, connecting A to M bus 1 drops both
    // and leaves B unconnected.
    removeConnections([&](const Connection& c) {
        return (c.src == node1 && c.srcBus == fromBus) || (c.dst == node2 && c.dstBus == toBus);
    });
    connections_.push_back({node1, fromBus, node2, toBus});
    compile();
}

void AVAudioEngine::connect(const std::shared_ptr<AVAudioNode>& node1, const std::shared_ptr<AVAudioNode>& node2,
                            std::shared_ptr<AVAudioFormat> format) {
    AVAudioNodeBus toBus = 0;
    // A mixer gets its next available input bus, so repeated calls add sources to it. For other
    // nodes bus 0 is used and its earlier source replaced.
    if (auto* mixer = dynamic_cast<AVAudioMixerNode*>(node2.get())) toBus = mixer->nextAvailableInputBus();
    connect(node1, node2, 0, toBus, std::move(format));
}

// Connects one output bus to several inputs at once, which the single form cannot do because it
// drops the source bus's earlier connections. The points replace all of those; an empty list, or
// one whose nodes are all gone, just disconnects the bus.
void AVAudioEngine::connect(const std::shared_ptr<AVAudioNode>& source,
                            const std::vector<std::shared_ptr<AVAudioConnectionPoint>>& points, AVAudioNodeBus fromBus,
                            std::shared_ptr<AVAudioFormat> format) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureOutput();
    requireAttached(source);
    if (fromBus >= source->numberOfOutputs()) misuse("connect: no such output bus");
    std::vector<std::pair<std::shared_ptr<AVAudioNode>, AVAudioNodeBus>> targets;
    for (const auto& p : points) {
        auto node = p ? p->node() : nullptr;
        if (!node) continue;
        bool seen = false;
        // The same node and bus named twice counts once, as a second entry would add a duplicate
        // connection for one input.
        for (const auto& t : targets) seen = seen || (t.first == node && t.second == p->bus());
        if (seen) continue;
        // Each target is checked in this first pass and formats are set only after it, so one bad
        // point refuses the whole call before anything is applied.
        checkEnds(source, fromBus, node, p->bus());
        targets.push_back({node, p->bus()});
    }
    auto f = connectionFormat(source, fromBus, std::move(format));
    applyFormat(source, fromBus, false, f);
    for (const auto& t : targets) applyFormat(t.first, t.second, true, f);
    removeConnections([&](const Connection& c) {
        if (c.src == source && c.srcBus == fromBus) return true;
        for (const auto& t : targets)
            if (c.dst == t.first && c.dstBus == t.second) return true;
        return false;
    });
    for (const auto& t : targets) connections_.push_back({source, fromBus, t.first, t.second});
    compile();
}

void AVAudioEngine::disconnectNodeInput(const std::shared_ptr<AVAudioNode>& node) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    removeConnections([&](const Connection& c) { return c.dst == node; });
    compile();
}

void AVAudioEngine::disconnectNodeInput(const std::shared_ptr<AVAudioNode>& node, AVAudioNodeBus bus) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    removeConnections([&](const Connection& c) { return c.dst == node && c.dstBus == bus; });
    compile();
}

void AVAudioEngine::disconnectNodeOutput(const std::shared_ptr<AVAudioNode>& node) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    removeConnections([&](const Connection& c) { return c.src == node; });
    compile();
}

void AVAudioEngine::disconnectNodeOutput(const std::shared_ptr<AVAudioNode>& node, AVAudioNodeBus bus) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    removeConnections([&](const Connection& c) { return c.src == node && c.srcBus == bus; });
    compile();
}

// One point per connection, in the order they were made. Points hold their node weakly, so keeping
// the result does not keep nodes alive.
std::vector<std::shared_ptr<AVAudioConnectionPoint>> AVAudioEngine::outputConnectionPoints(
    const std::shared_ptr<AVAudioNode>& node, AVAudioNodeBus outputBus) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<std::shared_ptr<AVAudioConnectionPoint>> out;
    for (const auto& c : connections_)
        if (c.src == node && c.srcBus == outputBus) out.push_back(AVAudioConnectionPoint::create(c.dst, c.dstBus));
    return out;
}

std::shared_ptr<AVAudioConnectionPoint> AVAudioEngine::inputConnectionPoint(const std::shared_ptr<AVAudioNode>& node,
                                                                            AVAudioNodeBus inputBus) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The first match is enough, because connecting to an input bus removes the connection it had.
    // Null means nothing is connected.
    for (const auto& c : connections_)
        if (c.dst == node && c.dstBus == inputBus) return AVAudioConnectionPoint::create(c.src, c.srcBus);
    return nullptr;
}

std::shared_ptr<AVAudioInputNode> AVAudioEngine::inputNode() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureOutput();
    if (!input_) {
        input_ = std::make_shared<AVAudioInputNode>();
        nodes_.push_back(input_);
        input_->attached(shared_from_this(), renderer_.get());
        // The render callback reads this pointer without the mutex. It is stored after the node is
        // attached, with release order, so a device already running sees a complete node; input_
        // and nodes_ keep it alive.
        inputRaw_.store(input_.get(), std::memory_order_release);
        compile();
    }
    return input_;
}

std::shared_ptr<AVAudioOutputNode> AVAudioEngine::outputNode() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureOutput();
    return output_;
}

// Made on first request and connected to output bus 0 in the hardware format, or the manual format
// in manual mode. That connection replaces anything already feeding the output. The nested calls
// take the mutex again, which is why it is recursive.
std::shared_ptr<AVAudioMixerNode> AVAudioEngine::mainMixerNode() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureOutput();
    if (!mainMixer_) {
        mainMixer_ = std::make_shared<AVAudioMixerNode>();
        attach(mainMixer_);
        connect(mainMixer_, output_, 0, 0, outputHardwareFormat());
    }
    return mainMixer_;
}

// For changes inside a node rather than between nodes: compile reads bus counts, formats and taps
// afresh each time.
void AVAudioEngine::graphChanged() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    compile();
}

namespace {
// A plain mixer of one input, untapped, converting nothing and keeping its channel count, only
// scales what it reads: a pull that scales can apply its gains itself (AVAudioPlanInput).
AVAudioMixerNode* foldable(const AVAudioPlanNode& n) {
    // The exact type is compared because a subclass may do more than scale. A tap on the output
    // also rules a mixer out, since the tap needs the mixed audio to be produced at that point.
    if (!n.node || typeid(*n.node) != typeid(AVAudioMixerNode) || !n.renderable) return nullptr;
    auto* mixer = static_cast<AVAudioMixerNode*>(n.node);
    if (n.inputs.size() != 1 || n.outputs.size() != 1 || n.outputs[0].tap || mixer->convertsInput(0)) return nullptr;
    const AVAudioPlanInput& in = n.inputs[0];
    if (!in.sourceNode || !in.sourceOutput || in.sourceOutput->channels != n.outputs[0].channels) return nullptr;
    return mixer;
}

// Lets an input skip a chain of foldable mixers and read from the node behind them. For player to
// mixer A to mixer B to output, the output's input records B, then A, with count 2 and through set
// to the player. The input keeps its normal source as well; the fold is an extra record beside it.
void foldMixers(AVAudioRenderPlan& plan) {
    for (AVAudioPlanNode& node : plan.nodes) {
        for (AVAudioPlanInput& in : node.inputs) {
            if (!in.sourceOutput || in.sourceBus != 0) continue;
            AVAudioPlanFold fold;
            const AVAudioPlanNode* at = in.sourceNode;
            const AVAudioPlanInput* behind = nullptr;
            // The walk ends at kMax mixers, at the first node that cannot be folded, or when it
            // returns to the reading node or to a mixer already listed. The last two keep a loop
            // in the graph from being followed round and round.
            while (fold.count < AVAudioPlanFold::kMax && at != &node) {
                AVAudioMixerNode* mixer = foldable(*at);
                if (!mixer || std::find(fold.mixers, fold.mixers + fold.count, mixer) != fold.mixers + fold.count) break;
                fold.mixers[fold.count++] = mixer;
                // foldable demands equal channel counts on both sides, so this is the same for
                // each mixer of the chain and for the output behind it.
                fold.channels = at->outputs[0].channels;
                behind = &at->inputs[0];
                at = behind->sourceNode;
            }
            if (!behind) continue;
            fold.through = behind->source;
            fold.throughBus = behind->sourceBus;
            fold.throughNode = behind->sourceNode;
            fold.throughOutput = behind->sourceOutput;
            // Placed in the plan's own record storage, next to the data it points to, so it
            // belongs to the plan that uses it.
            in.fold = new (plan.records.allocate(sizeof(AVAudioPlanFold), alignof(AVAudioPlanFold))) AVAudioPlanFold(fold);
            node.folds = true;
        }
    }
}
}  // namespace

// Puts off compiling until the outermost call ends: three connects inside it give one new plan
// instead of three. The depth counter allows nesting, and exchange clears the debt as it is paid.
// If nothing asked for a compile, none is made.
void AVAudioEngine::changeTogether(const std::function<void()>& changes) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ++together_;
    try {
        changes();
    } catch (...) {
        // Changes made before the exception stay in the graph, so the plan owed for them is still
        // built before it is passed on.
        if (--together_ == 0 && std::exchange(compileOwed_, false)) compile();
        throw;
    }
    if (--together_ == 0 && std::exchange(compileOwed_, false)) compile();
}

// Builds a plan from nodes_ and connections_ in three steps: one entry per node with its buffers,
// then the wiring between entries, then the folding of mixers. All buffers are allocated here for
// maxFrames, at 4 bytes a float sample, so 512 frames need 2048 bytes per channel.
void AVAudioEngine::compile() {
    if (together_ > 0) {
        compileOwed_ = true;
        return;
    }
    const AUAudioFrameCount maxFrames = renderMaxFrames();
    const bool offline = manual_ && mode_ == AVAudioEngineManualRenderingMode::offline;
    auto plan = std::make_unique<AVAudioRenderPlan>();
    plan->maxFrames = maxFrames;
    plan->spare = AudioBufferListCreate(16, maxFrames * 4);
    // Reserved for the full count so entries do not move while later ones are added; inputs are
    // wired with pointers into this vector.
    plan->nodes.reserve(nodes_.size());
    std::vector<std::shared_ptr<AVAudioNodeTap>> taps;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const auto& node = nodes_[i];
        AVAudioPlanNode& pn = plan->nodes.emplace_back(&plan->records);
        pn.node = node.get();
        // The plan shares ownership, so a node detached meanwhile lives as long as a plan that
        // names it.
        pn.hold = node;
        // Once prepare() has been called, each compile also prepares the nodes, including ones
        // attached later. A node that fails is logged and the rest of the graph is still built;
        // renderable below records what state it is in.
        if (prepared_) {
            try {
                node->prepareForRendering(maxFrames, offline);
            } catch (const NSError& e) {
                os_log_with_type(engineLog(), OSLogType::error, "could not prepare " + node->description() + ": " + e.description());
            }
        }
        pn.renderable = node->isPreparedForRendering(maxFrames);
        pn.outputs.reserve(node->numberOfOutputs());
        pn.inputs.reserve(node->numberOfInputs());
        for (NSUInteger b = 0; b < node->numberOfOutputs(); ++b) {
            AVAudioPlanBus bus;
            auto f = node->outputFormat(b);
            // A bus without a format, or with one of no channels, gets stereo buffers; inputs
            // below follow the same rule.
            bus.channels = f && f->channelCount() ? f->channelCount() : 2;
            bus.memory = AudioBufferListCreate(bus.channels, maxFrames * 4);
            bus.result = plan->header(bus.channels);
            bus.storage = plan->header(bus.channels, bus.memory.get());
            {
                // Taps are guarded by the node's own mutex, not by the engine's, so it is held
                // just for the lookup.
                std::lock_guard<std::mutex> tl(node->formatsMutex_);
                auto it = node->taps_.find(b);
                if (it != node->taps_.end()) {
                    bus.tap = it->second;
                    taps.push_back(it->second);
                }
            }
            pn.outputs.push_back(std::move(bus));
        }
        for (NSUInteger b = 0; b < node->numberOfInputs(); ++b) {
            AVAudioPlanInput in;
            auto f = node->inputFormat(b);
            in.channels = f && f->channelCount() ? f->channelCount() : 2;
            in.scratchMemory = AudioBufferListCreate(in.channels, maxFrames * 4);
            in.scratch = plan->header(in.channels, in.scratchMemory.get());
            pn.inputs.push_back(std::move(in));
        }
        if (auto* unitNode = dynamic_cast<AVAudioUnit*>(node.get())) {
            pn.pullBlock = AVAudioEngineRenderer::makePullBlock(node.get(), static_cast<std::int32_t>(i), *plan);
            pn.unit = unitNode->auAudioUnit().get();  // the node holds it
        }
        plan->byNode.push_back({node.get(), static_cast<std::int32_t>(i)});
        if (node == output_) plan->output = static_cast<std::int32_t>(i);
    }
    // Must follow the loop that fills byNode and come before the indexOf calls below, which look
    // nodes up by pointer.
    std::sort(plan->byNode.begin(), plan->byNode.end());
    for (const auto& c : connections_) {
        std::int32_t s = plan->indexOf(c.src.get()), d = plan->indexOf(c.dst.get());
        if (s < 0 || d < 0) continue;
        auto& inputs = plan->nodes[d].inputs;
        // A connection to a bus the node does not have at present is left out of this plan but
        // stays in connections_, so a later compile can pick it up.
        if (c.dstBus >= inputs.size()) continue;
        auto& in = inputs[c.dstBus];
        in.source = s;
        in.sourceBus = static_cast<std::uint32_t>(c.srcBus);
        in.sourceNode = &plan->nodes[s];
        // Stays null when the source has no such output bus; foldMixers passes over inputs like
        // that.
        in.sourceOutput = c.srcBus < in.sourceNode->outputs.size() ? &in.sourceNode->outputs[c.srcBus] : nullptr;
    }
    foldMixers(*plan);
    plan->hasTaps = !taps.empty();
    {
        // The delivery list is replaced before the plan is published, so the tap thread knows a
        // new tap before cycles of this plan can fill it. The thread starts with the first tap and
        // then runs until the engine is destroyed, even if no taps remain.
        std::lock_guard<std::mutex> tl(tapMutex_);
        taps_ = std::move(taps);
        if (!taps_.empty() && !tapThread_.joinable()) tapThread_ = std::thread([this] { tapLoop(); });
    }
    renderer_->publish(std::move(plan));
}

void AVAudioEngine::releaseUnits(const std::vector<std::shared_ptr<AVAudioNode>>& nodes) {
    for (const auto& n : nodes) n->releaseRenderResources();
}

void AVAudioEngine::prepare() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureOutput();
    // Stays set after stop(), so later compiles keep preparing nodes.
    prepared_ = true;
    compile();
}

// Compiles a prepared plan first, then starts the device. In manual mode no device is started and
// cycles come from manualCycle. If the device throws, running_ stays false and start can be tried
// again.
void AVAudioEngine::start() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (running_) return;
    prepare();
    if (manual_) {
        running_.store(true, std::memory_order_release);
        return;
    }
    device().start([this](AUAudioFrameCount frames, AudioBufferList* out, const AudioBufferList* in,
                          const AudioTimeStamp& ts) {
        // Runs in the device's callback without the engine mutex, hence the atomic pointer. The
        // input is handed over before the cycle so that nodes reading the input node get this
        // cycle's audio.
        if (AVAudioInputNode* input = inputRaw_.load(std::memory_order_acquire)) input->setDeviceInput(in);
        renderer_->renderCycle(frames, out, ts, nullptr);
    });
    running_.store(true, std::memory_order_release);
}

bool AVAudioEngine::startAndReturnError(std::optional<NSError>* error) {
    try {
        start();
        return true;
    } catch (const NSError& e) {
        if (error) *error = e;
        return false;
    }
}

// The same as stopping: units keep their render resources and sampleTime_ is kept, so manual
// rendering resumes at the sample it had reached.
void AVAudioEngine::pause() { stop(); }

void AVAudioEngine::stop() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!running_) return;
    if (device_ && device_->isRunning()) device_->stop();
    running_.store(false, std::memory_order_release);
    renderer_->collect();
}

void AVAudioEngine::reset() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& n : nodes_) n->reset();
}

// Drops and rebuilds the units' resources and restarts manual sample time at 0. Needs a stopped
// engine; units are prepared again by compile if prepare() has been called before.
void AVAudioEngine::renewRenderResources() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (running_) throw statusError(AVAudioEngineManualRenderingErrorInitialized, "the engine must be stopped");
    renderer_->publish(nullptr);
    renderer_->waitIdle(1.0);
    releaseUnits(nodes_);
    sampleTime_.store(0);
    compile();
}

void AVAudioEngine::enableManualRenderingMode(AVAudioEngineManualRenderingMode mode, std::shared_ptr<AVAudioFormat> format,
                                              AVAudioFrameCount maximumFrameCount) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!format || !format->isStandard())
        throw statusError(kAudioUnitErr_FormatNotSupported, "manual rendering takes a deinterleaved float32 format");
    if (maximumFrameCount == 0) throw statusError(kAudio_ParamError, "the maximum frame count must not be 0");
    // Asking again for the settings in force does nothing, even while running, and does not reset
    // the sample time. Any difference requires a stopped engine.
    if (manual_ && mode_ == mode && sameFormat(manualFormat_, format) && manualMax_ == maximumFrameCount) return;
    if (running_) throw statusError(AVAudioEngineManualRenderingErrorInitialized, "the engine must be stopped");
    renderer_->publish(nullptr);
    renderer_->waitIdle(1.0);
    releaseUnits(nodes_);
    // Mode, format and frame limit are all set before compile(), which sizes its buffers from
    // manualMax_ and tells nodes whether rendering is offline.
    manual_.store(true, std::memory_order_release);
    mode_ = mode;
    manualFormat_ = std::move(format);
    manualMax_.store(maximumFrameCount);
    sampleTime_.store(0);
    ensureOutput();
    compile();
}

// Stops the engine itself, unlike enabling, and leaves it stopped. The plan compiled at the end is
// sized for the device again because manual_ is already false.
void AVAudioEngine::disableManualRenderingMode() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!manual_) return;
    stop();
    renderer_->publish(nullptr);
    renderer_->waitIdle(1.0);
    releaseUnits(nodes_);
    manual_.store(false, std::memory_order_release);
    if (input_) input_->clearManualInput();
    compile();
}

// Takes no engine lock and checks only atomics, so it does not wait for graph edits. The error
// pointer may be null; on success it receives noErr.
AVAudioEngineManualRenderingStatus AVAudioEngine::manualCycle(AVAudioFrameCount frames, AudioBufferList* out,
                                                              OSStatus* error) {
    auto fail = [&](OSStatus s) {
        if (error) *error = s;
        return AVAudioEngineManualRenderingStatus::error;
    };
    if (!manual_.load(std::memory_order_acquire)) return fail(AVAudioEngineManualRenderingErrorInvalidMode);
    if (!running_.load(std::memory_order_acquire)) return fail(AVAudioEngineManualRenderingErrorNotRunning);
    if (frames > manualMax_.load()) return fail(kAudioUnitErr_TooManyFramesToProcess);
    if (!out) return fail(kAudio_ParamError);
    AudioTimeStamp ts;
    ts.mSampleTime = static_cast<double>(sampleTime_.load());
    ts.mHostTime = mach_absolute_time();
    ts.mFlags = kAudioTimeStampSampleHostTimeValid;
    bool insufficient = false;
    OSStatus s = renderer_->renderCycle(frames, out, ts, &insufficient);
    if (s != noErr) return fail(s);
    // Time advances only after a successful cycle: two cycles of 512 frames are stamped 0 and 512,
    // and a failed one leaves the next with the same stamp. A cycle short of input data still
    // counts.
    sampleTime_.fetch_add(frames);
    if (error) *error = noErr;
    return insufficient ? AVAudioEngineManualRenderingStatus::insufficientDataFromInputNode
                        : AVAudioEngineManualRenderingStatus::success;
}

// Checks mode, state, size and format before rendering and throws an NSError for each. The frame
// length is set only after success, so a failed render leaves it as it was.
AVAudioEngineManualRenderingStatus AVAudioEngine::renderOffline(AVAudioFrameCount frames, AVAudioPCMBuffer& buffer) {
    if (!manual_ || mode_ != AVAudioEngineManualRenderingMode::offline)
        throw statusError(AVAudioEngineManualRenderingErrorInvalidMode, "the engine is not in offline manual rendering");
    if (!running_) throw statusError(AVAudioEngineManualRenderingErrorNotRunning, "the engine is not running");
    if (frames > manualMax_.load() || frames > buffer.frameCapacity())
        throw statusError(kAudioUnitErr_TooManyFramesToProcess, "too many frames for one render");
    if (!sameFormat(buffer.format(), manualRenderingFormat()))
        throw statusError(kAudioUnitErr_FormatNotSupported, "the buffer is not in the manual rendering format");
    AudioBufferList* list = buffer.mutableAudioBufferList();
    const AudioBufferList* own = buffer.audioBufferList();
    // Renders into the buffer's own memory and sizes, whatever an earlier user left in the entries
    // of the mutable list.
    for (UInt32 c = 0; c < own->mNumberBuffers; ++c) list->mBuffers[c] = own->mBuffers[c];
    OSStatus error = noErr;
    auto status = manualCycle(frames, list, &error);
    if (status == AVAudioEngineManualRenderingStatus::error) throw statusError(error, "offline render failed");
    buffer.setFrameLength(frames);
    return status;
}

// Stops before posting, so observers find the engine stopped and can change formats or start it
// again; it is not restarted here.
void AVAudioEngine::deviceConfigurationChanged() {
    stop();
    NSNotificationCenter::defaultCenter().post(AVAudioEngineConfigurationChangeNotification, this);
}

void AVAudioEngine::tapLoop() {
    std::uint32_t seen = renderer_->tapSignal.load();
    while (!tapStop_.load()) {
        // Raised for the whole pass: a buffer cut from its ring is not delivered until its block returns.
        tapDelivering_.store(true);
        std::vector<std::shared_ptr<AVAudioNodeTap>> taps;
        {
            std::lock_guard<std::mutex> lock(tapMutex_);
            // Works on a copy so tap blocks run without tapMutex_, and compile() can replace the
            // list meanwhile. A tap removed since the copy is skipped by its flag.
            taps = taps_;
        }
        for (auto& t : taps)
            if (!t->isRemoved()) t->deliver();
        tapDelivering_.store(false);
        // Returns at once if the signal changed since seen was read, so audio announced during the
        // pass is not missed: with seen at 5 and the signal raised to 6 while delivering, the wait
        // ends immediately and another pass follows.
        renderer_->tapSignal.wait(seen);
        seen = renderer_->tapSignal.load();
    }
}

// Waits until no pass is running and no live tap holds a whole buffer, waking the thread each
// round. Partly filled buffers are not waited for. It gives up silently after two seconds, which a
// call from inside a tap block would use up, because its own pass is still marked as delivering.
void AVAudioEngine::waitForTapDeliveries() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        bool pending = tapDelivering_.load();
        {
            std::lock_guard<std::mutex> lock(tapMutex_);
            for (auto& t : taps_) pending = pending || (!t->isRemoved() && t->hasWholeBuffer());
        }
        if (!pending || std::chrono::steady_clock::now() > deadline) return;
        renderer_->tapSignal.fetch_add(1);
        renderer_->tapSignal.notify_all();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
