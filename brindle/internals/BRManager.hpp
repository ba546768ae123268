#pragma once
// The engine holder: the one shared engine every framework node lives in, the end of the graph
// (output node and final mixer), the engine's life cycle with its automatic restarts, and the safe
// connections every node-to-node connection of the framework goes through.
// Driven from one thread at a time (the main thread in programs); only the lazily made members are
// guarded. Restarts after route or configuration changes run on the main queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brindle/internals/BRConnection.hpp"
#include "brindle/internals/BRLog.hpp"
#include "platform/avfoundation/AVAudioConnectionPoint.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/avfoundation/AVAudioFormat.hpp"
#include "platform/foundation/NSNotificationCenter.hpp"

class BRDevice;
class BRMIDI;
class BRMixer;
class BRNode;
class BRPeriodicFunction;
class BRTester;

inline const std::string BREngineStarted = BRLogSubsystem + ".engineStarted";
inline const std::string BREngineRestartedAfterRouteChange = BRLogSubsystem + ".enginerestartedafterroutechange";
inline const std::string BREngineRestartedAfterConfigurationChange =
    BRLogSubsystem + ".enginerestartedafterconfigurationchange";

class BRManager {
public:
    BRManager() = delete;

    // Every read makes the engine's input node exist when audio input is enabled.
    static std::shared_ptr<AVAudioEngine> engine();
    // Nodes attached to the previous engine stay there.
    static void setEngine(std::shared_ptr<AVAudioEngine> engine);
    static bool shouldBeRunning();
    static void setShouldBeRunning(bool value);
    // The rate the engine's device runs at, asked afresh on every read (the device is made, and so
    // reports its rate, first); in manual rendering the manual format's rate. `start` and the
    // restarts after route and configuration changes move the graph to it.
    static double deviceSampleRate();
    static const std::shared_ptr<BRMIDI>& midi();
    static std::shared_ptr<AVAudioFormat> format();

    // Assigning sets the session category, builds (or takes) the final mixer, connects the
    // waiting nodes and wires the mixer to the engine's output node.
    static std::shared_ptr<BRNode> output();
    static void setOutput(std::shared_ptr<BRNode> node);
    static std::shared_ptr<BRMixer> finalMixer();
    // Connects the waiting nodes to the mixer and empties the list; none leaves the list alone.
    static void setFinalMixer(std::shared_ptr<BRMixer> mixer);
    static const std::vector<std::shared_ptr<BRNode>>& internalConnections();
    static void setInternalConnections(std::vector<std::shared_ptr<BRNode>> nodes);
    static void disconnectAllInputs();

    // Life cycle. Each throwing form has a form that returns success and hands the error out.
    static void start();
    static bool start(std::optional<NSError>* error);
    static void startWithPeriodicFunctions(const std::vector<std::shared_ptr<BRPeriodicFunction>>& functions);
    static void stop();
    static bool stop(std::optional<NSError>* error);
    // A new, stopped engine with an empty final mixer; the old engine is stopped first.
    static void shutdown();
    static bool shutdown(std::optional<NSError>* error);
    static void updateSessionCategoryAndOptions();
    static bool updateSessionCategoryAndOptions(std::optional<NSError>* error);
    static void restartEngineAfterRouteChange(const NSNotification& notification);
    static void restartEngineAfterConfigurationChange(const NSNotification& notification);

    // Safe connections: attach what is not attached, give a running input-less source mixer a
    // temporary input, grow destination mixers to the asked bus. Points without a node are dropped.
    static void connect(const std::shared_ptr<AVAudioNode>& source, const std::shared_ptr<AVAudioNode>& destination,
                        const std::shared_ptr<AVAudioFormat>& format);
    static void connect(const std::shared_ptr<AVAudioNode>& source, const std::shared_ptr<AVAudioNode>& destination,
                        AVAudioNodeBus fromBus, AVAudioNodeBus toBus, const std::shared_ptr<AVAudioFormat>& format);
    static void connect(const std::shared_ptr<AVAudioNode>& source, const BRConnectionPoints& points,
                        AVAudioNodeBus fromBus, const std::shared_ptr<AVAudioFormat>& format);
    static void detach(const std::vector<std::shared_ptr<AVAudioNode>>& nodes);
    // Logs the graph that feeds the engine's output node.
    static void printConnections();
    static void renderToFile(AVAudioFile& file, AVAudioFrameCount maximumFrameCount, double duration,
                             const std::function<void()>& prerender = nullptr,
                             const std::function<void(double)>& progress = nullptr);

    // A temporary silent input for a running source mixer that has none; null otherwise.
    static std::shared_ptr<AVAudioNode> addTemporaryInput(const std::shared_ptr<AVAudioNode>& node);

    // Node tests. `tester` holds the tester of the last `test`.
    static std::shared_ptr<BRTester> tester();
    static void setTester(std::shared_ptr<BRTester> tester);
    // Makes a tester of the node the output and renders it offline in whole 4096-frame calls
    // until the duration is covered; `afterStart` runs once the engine runs. The engine stays in
    // offline manual rendering. Throws for a duration that gives no valid sample count, for the
    // set-up's errors, and for a render that fails or cannot be done.
    static void test(const std::shared_ptr<BRNode>& node, double duration,
                     const std::function<void()>& afterStart = nullptr);
    // Plays the node through the device for the duration (blocking), then restarts the engine.
    static void auditionTest(const std::shared_ptr<BRNode>& node, double duration);

    // Devices, read from the session on every call. No list from the session gives none.
    static std::optional<std::vector<std::shared_ptr<BRDevice>>> inputDevices();
    // None when the route has no output.
    static std::optional<std::vector<std::shared_ptr<BRDevice>>> outputDevices();
    // The preferred input, else the route's first input.
    static std::shared_ptr<BRDevice> inputDevice();
    static std::shared_ptr<BRDevice> outputDevice();
    // Makes the device's port the preferred input and selects its data source when it stands for
    // one; BRError::DeviceNotFound when no available input has its name.
    static void setInputDevice(const BRDevice& device);
    // Outputs cannot be chosen here.
    static void setOutputDevice(const BRDevice& device);
};

// Engine extensions usable on any engine.
// The platform connection in the framework's audio format.
void BRConnect(AVAudioEngine& engine, const std::shared_ptr<AVAudioNode>& source,
               const std::shared_ptr<AVAudioNode>& destination);
// Renders the engine offline into a file opened for writing, up to `duration` seconds counted from
// the file's start. The engine leaves manual rendering mode on every path.
void BRRenderToFile(AVAudioEngine& engine, AVAudioFile& file, AVAudioFrameCount maximumFrameCount, double duration,
                    const std::function<void()>& prerender = nullptr,
                    const std::function<void(double)>& progress = nullptr);
// One offline render call, as `AVAudioEngine::renderOffline` makes it.
using BRManualRender = std::function<AVAudioEngineManualRenderingStatus(AVAudioFrameCount, AVAudioPCMBuffer&)>;
// The render loop of `BRRenderToFile`: renders through `buffer` and writes until the file holds
// `frames` frames counted from its start. A render the engine cannot do in the current context
// is tried again, at most 100 times in a row; any other status but success fails.
void BRRenderFramesToFile(AVAudioFile& file, AVAudioPCMBuffer& buffer, AVAudioFramePosition frames,
                          const BRManualRender& render, const std::function<void(double)>& progress = nullptr);
inline const std::string BREngineExtensionErrorDomain = "AVAudioEngine ext";
