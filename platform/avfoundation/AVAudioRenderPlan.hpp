#pragma once
// The engine's render side. A graph change compiles an immutable plan (every attached node with
// its input sources, one buffer per output bus sized for the maximum frame count, the taps) and
// publishes it with one atomic pointer swap. A cycle takes the newest plan at its start and pulls
// the output node; each bus renders at most once per cycle (fan-out reads the same buffer) and a
// bus pulled again while it renders (a feedback loop) reads silence. Retired plans are freed on the
// control thread once no cycle uses them. Nothing here allocates or waits while rendering.
#include <atomic>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/audiotoolbox/AURenderEvent.hpp"
#include "platform/audiotoolbox/AudioBufferList.hpp"
#include "platform/avfoundation/AVAudioFormat.hpp"

class AUAudioUnit;
class AVAudioMixerNode;
class AVAudioNode;
class AVAudioNodeTap;

// Bus and input records and their list headers live in the plan's record memory, node after node,
// so that a cycle walks them in a few neighbouring cache lines; only the sample memory is apart.
struct alignas(64) AVAudioPlanBus {  // a line each, so that a bus index is a shift
    // The cycle that rendered it last; while a render runs, rendering(cycle), so that a pull of a bus
    // already on the way (a loop) is told apart from one rendered this cycle.
    std::uint64_t stamp = 0;
    static constexpr std::uint64_t rendering(std::uint64_t cycle) { return ~cycle; }
    AudioBufferList* result = nullptr;   // what the last render produced (may point into another node's memory)
    AudioBufferList* storage = nullptr;  // the header of `memory`, kept with the record
    std::uint32_t channels = 0;
    std::shared_ptr<AVAudioNodeTap> tap;
    AudioBufferListPtr memory;  // the bus's own memory
};

struct AVAudioPlanBus;
struct AVAudioPlanNode;

// Plain mixers of one input folded in front of an input, nearest first: a pull that can scale what
// it reads renders the node behind them (`through`) and applies their gains itself, so that they
// render nothing. Any other pull renders them as usual. Kept apart from the input's record, which
// stays one line for the inputs without.
struct AVAudioPlanFold {
    static constexpr std::uint32_t kMax = 4;
    std::uint32_t count = 0;
    std::uint32_t channels = 0;  // of every list along the folded mixers
    std::int32_t through = -1;
    std::uint32_t throughBus = 0;
    AVAudioPlanNode* throughNode = nullptr;
    AVAudioPlanBus* throughOutput = nullptr;
    AVAudioMixerNode* mixers[kMax] = {};
};

struct alignas(64) AVAudioPlanInput {  // a line each, as buses are: an input index is a shift
    std::int32_t source = -1;
    std::uint32_t sourceBus = 0;
    // The source's records, resolved when the plan is built (null when nothing is connected or the
    // source has no such bus): a pull reads them without walking the plan.
    AVAudioPlanNode* sourceNode = nullptr;
    AVAudioPlanBus* sourceOutput = nullptr;
    const AVAudioPlanFold* fold = nullptr;  // in the plan's record memory; null: none
    AudioBufferList* scratch = nullptr;  // for pulls that bring no memory (the header of `scratchMemory`)
    std::uint32_t channels = 0;
    AudioBufferListPtr scratchMemory;
};
static_assert(sizeof(AVAudioPlanInput) == 64);

// What a render reads fills the first two lines (the pull block alone the second); the rest is cold.
struct alignas(64) AVAudioPlanNode {
    explicit AVAudioPlanNode(std::pmr::memory_resource* records = std::pmr::get_default_resource())
        : inputs(records), outputs(records) {}
    AVAudioNode* node = nullptr;
    AUAudioUnit* unit = nullptr;  // set for unit nodes: the cycle renders them without the virtual hop
    bool renderable = true;
    bool folds = false;  // some input has mixers folded in front of it
    std::pmr::vector<AVAudioPlanInput> inputs;
    AURenderPullInputBlock pullBlock;
    std::pmr::vector<AVAudioPlanBus> outputs;
    std::shared_ptr<AVAudioNode> hold;
};

struct AVAudioRenderPlan {
    // First, so it is freed after every record in it.
    std::pmr::monotonic_buffer_resource records;
    std::vector<AVAudioPlanNode> nodes;
    std::vector<std::pair<const AVAudioNode*, std::int32_t>> byNode;  // sorted, for lookups
    std::int32_t output = -1;
    AUAudioFrameCount maxFrames = 0;
    // Told apart from every other plan (a graph changes far fewer than 2^32 times in a process):
    // a pull block made for this plan checks it to reach its record without a search.
    const std::uint32_t serial = nextSerial();
    AudioBufferListPtr spare;  // write-only memory for pulls with more buffers than the connection
    bool hasTaps = false;
    std::int32_t indexOf(const AVAudioNode* node) const;
    // The same, trying first the index the node had when its pull block was made.
    std::int32_t indexOf(const AVAudioNode* node, std::int32_t hint) const;
    // A copy of memory's header (or an empty list of n buffers when memory is null) in the record memory.
    AudioBufferList* header(std::uint32_t buffers, const AudioBufferList* memory = nullptr);

private:
    static std::uint32_t nextSerial();
};

struct AVAudioRenderContext {
    AVAudioRenderPlan* plan = nullptr;
    const void* graph = nullptr;  // the renderer, inside its cycle
    std::uint64_t cycle = 0;
    AudioTimeStamp timestamp;
    AUAudioFrameCount frames = 0;
    bool insufficientInput = false;
};

// What a node's render sees of the graph.
class AVAudioRenderPull {
public:
    AVAudioRenderPull(AVAudioRenderContext& c, std::int32_t n) : ctx_(c), node_(n), record_(&c.plan->nodes[n]) {}
    // The source's rendered output on that input bus (its channel count is the list's), or null
    // when nothing is connected there.
    const AudioBufferList* source(std::uint64_t inputBus) const;
    // The same for a node that scales what it reads, into a list of `channels`: where mixers are
    // folded in front of the bus, what they read, with `scaled` set and their gains multiplied in
    // `gains` (left and right of a stereo list; any other list takes gains[0] on every channel).
    // Otherwise the source's output, `scaled` cleared and `gains` untouched.
    const AudioBufferList* source(std::uint64_t inputBus, UInt32 channels, float (&gains)[2], bool& scaled) const;
    // Renders the input and maps it into `into` (data pointers null: into memory of the plan).
    OSStatus pullInput(std::uint64_t inputBus, AudioBufferList* into) const;
    // The same for another frame count and time: the subgraph behind the bus renders a cycle of
    // its own (a converter pulling the frames its rate asks for). At most the plan's maximum.
    OSStatus pullInput(std::uint64_t inputBus, AUAudioFrameCount frames, const AudioTimeStamp& ts,
                       AudioBufferList* into) const;
    const AURenderPullInputBlock& pullBlock() const { return record_->pullBlock; }
    // Whether some input has mixers folded in front of it: without, every `scaled` comes back false.
    bool folds() const { return record_->folds; }
    AVAudioRenderContext& context() const { return ctx_; }

private:
    AVAudioRenderContext& ctx_;
    std::int32_t node_;
    AVAudioPlanNode* record_;
};

class AVAudioEngineRenderer {
public:
    ~AVAudioEngineRenderer();
    // Control thread.
    void publish(std::unique_ptr<AVAudioRenderPlan> plan);
    void collect();
    // Waits (control thread only) until no cycle is running; false after the timeout.
    bool waitIdle(double seconds);
    const AVAudioRenderPlan* currentPlan() const { return current_.load(std::memory_order_acquire); }
    // Bumped and notified after each cycle of a plan with taps (the engine's tap thread waits on it).
    std::atomic<std::uint32_t> tapSignal{0};

    // Render thread: one cycle into out (data pointers null: pointed at the plan's output memory).
    OSStatus renderCycle(AUAudioFrameCount frames, AudioBufferList* out, const AudioTimeStamp& ts,
                         bool* insufficientInput);
    // The pull block of a unit node, from inside a cycle or (a kept block) from outside one.
    // A fresh cycle number for a cycle inside a cycle.
    std::uint64_t nextCycle() { return cycle_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The pull block of the unit node at that index of a plan (made once, when the plan is built).
    static AURenderPullInputBlock makePullBlock(AVAudioNode* node, std::int32_t index, const AVAudioRenderPlan& plan);
    static OSStatus pullFromBlock(AVAudioNode* node, NSInteger inputBus, const AudioTimeStamp* ts,
                                  AUAudioFrameCount frames, AudioBufferList* into, std::int32_t hint = -1);

private:
    struct Reader;
    std::atomic<AVAudioRenderPlan*> current_{nullptr};
    std::atomic<int> inFlight_{0};
    std::atomic<std::uint64_t> cycle_{0};
    std::mutex mutex_;
    std::unique_ptr<AVAudioRenderPlan> owned_;
    std::vector<std::unique_ptr<AVAudioRenderPlan>> retired_;
};
