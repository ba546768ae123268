#pragma once
// The audio engine: a graph of nodes pulled by the output node, rendered by a device (the null
// device when there is no real one) or by the caller in manual rendering. Decided here:
// - Graph changes (attach, detach, connect, disconnect, taps) run on the caller's thread, also
//   while the engine runs; they compile a render plan and swap it in without making the render
//   thread wait (AVAudioRenderPlan.hpp).
// - `connect(a, b, fromBus, toBus, format)` breaks the earlier connections of a's output bus and of
//   b's input bus; `connect(a, points, fromBus, format)` makes the points the whole destination
//   set of that output bus (fan-out), in the given order; a repeated point counts once and points
//   without a node are skipped. `connect(a, b, format)` uses bus 0 of a and bus 0 of b, or b's
//   next free bus when b is a mixer. A null format means the source bus's format. Connections
//   carry deinterleaved float32 formats, one format at both ends.
// - Sample rates differ only across a mixer, whose input at another rate is converted: the
//   subgraph behind that bus renders in cycles of its own, with the frame counts and times its
//   converter asks for (AVAudioMixerNode.hpp); converters and their buffers are made when the
//   graph is compiled. The same path lets a unit pull its input for another frame count or time
//   (a time-pitch or varispeed rate, AUBuiltInEffect.hpp). A source that fans out across two
//   rates renders in the cycles of both and so advances for each; give each rate its own source.
// - Misuse raises NSException (NSInvalidArgumentException): nodes of another engine or none,
//   buses that do not exist, the output node as a source, the input node as a destination,
//   detaching the input or output node, other formats.
// - The output and input node are made on first use (the input node on the first read of
//   `inputNode`); `mainMixerNode` is made on first read and connected to the output node.
// - Units are given the engine's maximum frame count and allocated when the engine prepares or
//   starts (and when they join a prepared graph); a unit that fails to allocate renders silence.
// - Manual rendering: at most the maximum frame count per call; the engine must be stopped to
//   change mode (asking again for the mode it has is fine). `renderOffline` and the manual
//   rendering block return success, or insufficientDataFromInputNode when the input node's block
//   gave no data (that input reads silence); misuse throws NSError (offline) or returns error
//   with the status (block). The block works in both modes and may be called on any one thread.
// - The configuration-change notification is posted, with the engine as object, when the device
//   changes (`deviceConfigurationChanged`, called by device backends); the engine is stopped first.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/avfoundation/AVAudioConnectionPoint.hpp"
#include "platform/avfoundation/AVAudioIODevice.hpp"
#include "platform/avfoundation/AVAudioInputNode.hpp"
#include "platform/avfoundation/AVAudioMixerNode.hpp"
#include "platform/avfoundation/AVAudioNode.hpp"
#include "platform/avfoundation/AVAudioOutputNode.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"

class AVAudioEngineRenderer;
class AVAudioNodeTap;

enum class AVAudioEngineManualRenderingMode : NSInteger { offline = 0, realtime = 1 };
enum class AVAudioEngineManualRenderingStatus : NSInteger {
    error = -1, success = 0, insufficientDataFromInputNode = 1, cannotDoInCurrentContext = 2,
};
constexpr OSStatus AVAudioEngineManualRenderingErrorInvalidMode = -80800;
constexpr OSStatus AVAudioEngineManualRenderingErrorInitialized = -80801;
constexpr OSStatus AVAudioEngineManualRenderingErrorNotRunning = -80802;

using AVAudioEngineManualRenderingBlock = std::function<AVAudioEngineManualRenderingStatus(
    AVAudioFrameCount numberOfFrames, AudioBufferList* outBuffer, OSStatus* outError)>;

inline const std::string AVAudioEngineConfigurationChangeNotification = "AVAudioEngineConfigurationChangeNotification";

class AVAudioEngine : public std::enable_shared_from_this<AVAudioEngine> {
public:
    AVAudioEngine();
    ~AVAudioEngine();
    AVAudioEngine(const AVAudioEngine&) = delete;
    AVAudioEngine& operator=(const AVAudioEngine&) = delete;

    void attach(const std::shared_ptr<AVAudioNode>& node);
    void detach(const std::shared_ptr<AVAudioNode>& node);
    std::vector<std::shared_ptr<AVAudioNode>> attachedNodes() const;

    void connect(const std::shared_ptr<AVAudioNode>& node1, const std::shared_ptr<AVAudioNode>& node2,
                 AVAudioNodeBus fromBus, AVAudioNodeBus toBus, std::shared_ptr<AVAudioFormat> format);
    void connect(const std::shared_ptr<AVAudioNode>& node1, const std::shared_ptr<AVAudioNode>& node2,
                 std::shared_ptr<AVAudioFormat> format);
    void connect(const std::shared_ptr<AVAudioNode>& sourceNode,
                 const std::vector<std::shared_ptr<AVAudioConnectionPoint>>& destNodes, AVAudioNodeBus fromBus,
                 std::shared_ptr<AVAudioFormat> format);
    void disconnectNodeInput(const std::shared_ptr<AVAudioNode>& node);
    void disconnectNodeInput(const std::shared_ptr<AVAudioNode>& node, AVAudioNodeBus bus);
    void disconnectNodeOutput(const std::shared_ptr<AVAudioNode>& node);
    void disconnectNodeOutput(const std::shared_ptr<AVAudioNode>& node, AVAudioNodeBus bus);
    // In the order they were made (a connection-points call keeps its list's order).
    std::vector<std::shared_ptr<AVAudioConnectionPoint>> outputConnectionPoints(const std::shared_ptr<AVAudioNode>& node,
                                                                                 AVAudioNodeBus outputBus) const;
    std::shared_ptr<AVAudioConnectionPoint> inputConnectionPoint(const std::shared_ptr<AVAudioNode>& node,
                                                                 AVAudioNodeBus inputBus) const;

    std::shared_ptr<AVAudioInputNode> inputNode();
    std::shared_ptr<AVAudioOutputNode> outputNode();
    std::shared_ptr<AVAudioMixerNode> mainMixerNode();

    void prepare();
    void start();  // throws NSError
    bool startAndReturnError(std::optional<NSError>* error);
    void pause();
    void stop();
    void reset();
    // Beyond the platform's API: every node's render resources are made again, as a change of the
    // manual-rendering format does, so no voice, tail or glide under way survives; the values set
    // stay, and manual rendering starts again at sample time 0. Only while stopped (throws
    // NSError otherwise); the next start renders afresh.
    void renewRenderResources();
    bool isRunning() const { return running_.load(std::memory_order_acquire); }

    void enableManualRenderingMode(AVAudioEngineManualRenderingMode mode, std::shared_ptr<AVAudioFormat> pcmFormat,
                                   AVAudioFrameCount maximumFrameCount);  // throws NSError
    void disableManualRenderingMode();
    bool isInManualRenderingMode() const { return manual_.load(std::memory_order_acquire); }
    AVAudioEngineManualRenderingMode manualRenderingMode() const { return mode_; }
    std::shared_ptr<AVAudioFormat> manualRenderingFormat() const;
    AVAudioFrameCount manualRenderingMaximumFrameCount() const { return manualMax_.load(); }
    AVAudioFramePosition manualRenderingSampleTime() const { return sampleTime_.load(); }
    // Throws NSError when not in offline manual rendering, not running, or given too many frames
    // or a buffer of another format or too small.
    AVAudioEngineManualRenderingStatus renderOffline(AVAudioFrameCount numberOfFrames, AVAudioPCMBuffer& buffer);
    // Valid while the engine lives.
    const AVAudioEngineManualRenderingBlock& manualRenderingBlock() const { return manualBlock_; }

    // Decided here: several graph changes made as one, compiled (and their units prepared) once at
    // the end, so a format moved bus by bus is never prepared half moved.
    void changeTogether(const std::function<void()>& changes);

    // Device backends and nodes.
    void graphChanged();
    void deviceConfigurationChanged();
    std::shared_ptr<AVAudioFormat> outputHardwareFormat() const;
    std::shared_ptr<AVAudioFormat> inputHardwareFormat() const;
    // For tests: returns once every whole tap buffer rendered so far has been delivered (at most 2 s).
    void waitForTapDeliveries();

private:
    struct Connection {
        std::shared_ptr<AVAudioNode> src;
        AVAudioNodeBus srcBus;
        std::shared_ptr<AVAudioNode> dst;
        AVAudioNodeBus dstBus;
    };
    void ensureOutput();
    void requireAttached(const std::shared_ptr<AVAudioNode>& node) const;
    void checkEnds(const std::shared_ptr<AVAudioNode>& src, AVAudioNodeBus fromBus,
                   const std::shared_ptr<AVAudioNode>& dst, AVAudioNodeBus toBus) const;
    std::shared_ptr<AVAudioFormat> connectionFormat(const std::shared_ptr<AVAudioNode>& src, AVAudioNodeBus fromBus,
                                                    std::shared_ptr<AVAudioFormat> format) const;
    void applyFormat(const std::shared_ptr<AVAudioNode>& node, AVAudioNodeBus bus, bool input,
                     const std::shared_ptr<AVAudioFormat>& format);
    void removeConnections(const std::function<bool(const Connection&)>& pick);
    void compile();
    void releaseUnits(const std::vector<std::shared_ptr<AVAudioNode>>& nodes);
    AUAudioFrameCount renderMaxFrames() const;
    AVAudioIODevice& device() const;
    void tapLoop();
    AVAudioEngineManualRenderingStatus manualCycle(AVAudioFrameCount frames, AudioBufferList* out, OSStatus* error);

    mutable std::recursive_mutex mutex_;
    int together_ = 0;           // changeTogether calls under way
    bool compileOwed_ = false;   // a compile they held back
    std::vector<std::shared_ptr<AVAudioNode>> nodes_;
    std::vector<Connection> connections_;
    std::shared_ptr<AVAudioOutputNode> output_;
    std::shared_ptr<AVAudioInputNode> input_;
    std::atomic<AVAudioInputNode*> inputRaw_{nullptr};
    std::shared_ptr<AVAudioMixerNode> mainMixer_;
    std::shared_ptr<AVAudioEngineRenderer> renderer_;
    mutable std::shared_ptr<AVAudioIODevice> device_;
    bool prepared_ = false;
    std::atomic<bool> running_{false};
    std::atomic<bool> manual_{false};
    AVAudioEngineManualRenderingMode mode_ = AVAudioEngineManualRenderingMode::offline;
    std::shared_ptr<AVAudioFormat> manualFormat_;
    std::atomic<AVAudioFrameCount> manualMax_{0};
    std::atomic<AVAudioFramePosition> sampleTime_{0};
    AVAudioEngineManualRenderingBlock manualBlock_;
    std::mutex tapMutex_;
    std::vector<std::shared_ptr<AVAudioNodeTap>> taps_;
    std::thread tapThread_;
    std::atomic<bool> tapStop_{false};
    std::atomic<bool> tapDelivering_{false};
};
