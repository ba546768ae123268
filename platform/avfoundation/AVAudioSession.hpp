#pragma once
// The process's audio session: category, options, mode, preferred rate and IO buffer duration,
// activation and the current route.
//
// There is no system audio policy on Linux, so the session decides these things itself:
// - Every request is accepted, except a preferred sample rate or IO buffer duration that is not
//   a positive finite number, which is refused with kAudio_ParamError (-50).
// - `sampleRate` and `ioBufferDuration` report what the open device reported through
//   `setHardwareSampleRate` / `setHardwareIOBufferDuration`; until a device does, they follow the
//   preferred values (a null device runs at whatever is asked), starting at 44100 Hz and
//   1024 frames.
// - The route starts empty and `availableInputs` as an empty list; the device layer (or a test)
//   sets them.
// Tests can make any of the calls that can fail throw an `NSError` or raise an `NSException`,
// once or always, and read the list of calls made.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NSException.hpp"

using AVAudioSessionCategory = std::string;
inline const AVAudioSessionCategory AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline const AVAudioSessionCategory AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline const AVAudioSessionCategory AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline const AVAudioSessionCategory AVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline const AVAudioSessionCategory AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";
inline const AVAudioSessionCategory AVAudioSessionCategoryMultiRoute = "AVAudioSessionCategoryMultiRoute";

using AVAudioSessionMode = std::string;
inline const AVAudioSessionMode AVAudioSessionModeDefault = "AVAudioSessionModeDefault";

using AVAudioSessionPort = std::string;
inline const AVAudioSessionPort AVAudioSessionPortHeadphones = "Headphones";
inline const AVAudioSessionPort AVAudioSessionPortBluetoothHFP = "BluetoothHFP";
inline const AVAudioSessionPort AVAudioSessionPortBluetoothA2DP = "BluetoothA2DPOutput";
inline const AVAudioSessionPort AVAudioSessionPortBuiltInSpeaker = "Speaker";
inline const AVAudioSessionPort AVAudioSessionPortBuiltInMic = "MicrophoneBuiltIn";
inline const AVAudioSessionPort AVAudioSessionPortLineIn = "LineIn";
inline const AVAudioSessionPort AVAudioSessionPortLineOut = "LineOut";
inline const AVAudioSessionPort AVAudioSessionPortUSBAudio = "USBAudio";

// Posted on the default centre with the session as object.
inline const std::string AVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";
inline const std::string AVAudioSessionInterruptionNotification = "AVAudioSessionInterruptionNotification";
// User-info keys; the values are std::uint64_t (the reason, the type) or the previous route.
inline const std::string AVAudioSessionRouteChangeReasonKey = "AVAudioSessionRouteChangeReasonKey";
inline const std::string AVAudioSessionRouteChangePreviousRouteKey = "AVAudioSessionRouteChangePreviousRouteKey";
inline const std::string AVAudioSessionInterruptionTypeKey = "AVAudioSessionInterruptionTypeKey";

enum class AVAudioSessionRouteChangeReason : std::uint64_t {
    unknown = 0,
    newDeviceAvailable = 1,
    oldDeviceUnavailable = 2,
    categoryChange = 3,
    override = 4,
    wakeFromSleep = 6,
    noSuitableRouteForCategory = 7,
    routeConfigurationChange = 8,
};

enum class AVAudioSessionInterruptionType : std::uint64_t { ended = 0, began = 1 };

// A bit set, empty when its raw bits are 0.
struct AVAudioSessionCategoryOptions {
    std::uint64_t rawValue = 0;

    constexpr AVAudioSessionCategoryOptions() = default;
    constexpr explicit AVAudioSessionCategoryOptions(std::uint64_t raw) : rawValue(raw) {}

    static const AVAudioSessionCategoryOptions mixWithOthers;
    static const AVAudioSessionCategoryOptions allowBluetooth;
    static const AVAudioSessionCategoryOptions defaultToSpeaker;
    static const AVAudioSessionCategoryOptions allowBluetoothA2DP;
    static const AVAudioSessionCategoryOptions allowAirPlay;

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(AVAudioSessionCategoryOptions other) const {
        return (rawValue & other.rawValue) == other.rawValue;
    }
    constexpr AVAudioSessionCategoryOptions& operator|=(AVAudioSessionCategoryOptions other) {
        rawValue |= other.rawValue;
        return *this;
    }
    friend constexpr AVAudioSessionCategoryOptions operator|(AVAudioSessionCategoryOptions a,
                                                             AVAudioSessionCategoryOptions b) {
        return AVAudioSessionCategoryOptions(a.rawValue | b.rawValue);
    }
    friend constexpr bool operator==(AVAudioSessionCategoryOptions, AVAudioSessionCategoryOptions) = default;
    // "AVAudioSessionCategoryOptions(rawValue: 1)"
    std::string description() const;
};
inline constexpr AVAudioSessionCategoryOptions AVAudioSessionCategoryOptions::mixWithOthers{0x01};
inline constexpr AVAudioSessionCategoryOptions AVAudioSessionCategoryOptions::allowBluetooth{0x04};
inline constexpr AVAudioSessionCategoryOptions AVAudioSessionCategoryOptions::defaultToSpeaker{0x08};
inline constexpr AVAudioSessionCategoryOptions AVAudioSessionCategoryOptions::allowBluetoothA2DP{0x20};
inline constexpr AVAudioSessionCategoryOptions AVAudioSessionCategoryOptions::allowAirPlay{0x40};

struct AVAudioSessionSetActiveOptions {
    std::uint64_t rawValue = 0;
    static const AVAudioSessionSetActiveOptions notifyOthersOnDeactivation;
};
inline constexpr AVAudioSessionSetActiveOptions AVAudioSessionSetActiveOptions::notifyOthersOnDeactivation{1};

class AVAudioSessionDataSourceDescription {
public:
    AVAudioSessionDataSourceDescription(std::uint64_t dataSourceID, std::string dataSourceName)
        : dataSourceID_(dataSourceID), dataSourceName_(std::move(dataSourceName)) {}
    std::uint64_t dataSourceID() const { return dataSourceID_; }
    const std::string& dataSourceName() const { return dataSourceName_; }

private:
    std::uint64_t dataSourceID_;
    std::string dataSourceName_;
};
using AVAudioSessionDataSourcePtr = std::shared_ptr<AVAudioSessionDataSourceDescription>;

class AVAudioSessionPortDescription {
public:
    AVAudioSessionPortDescription(AVAudioSessionPort portType, std::string portName, std::string UID,
                                  std::vector<AVAudioSessionDataSourcePtr> dataSources = {},
                                  AVAudioSessionDataSourcePtr selectedDataSource = nullptr)
        : portType_(std::move(portType)), portName_(std::move(portName)), UID_(std::move(UID)),
          dataSources_(std::move(dataSources)), selectedDataSource_(std::move(selectedDataSource)) {}

    const AVAudioSessionPort& portType() const { return portType_; }
    const std::string& portName() const { return portName_; }
    const std::string& UID() const { return UID_; }
    // Empty when the port has no data sources to choose from.
    const std::vector<AVAudioSessionDataSourcePtr>& dataSources() const { return dataSources_; }
    AVAudioSessionDataSourcePtr selectedDataSource() const;

private:
    friend class AVAudioSession;
    AVAudioSessionPort portType_;
    std::string portName_;
    std::string UID_;
    std::vector<AVAudioSessionDataSourcePtr> dataSources_;
    mutable std::mutex mutex_;
    AVAudioSessionDataSourcePtr selectedDataSource_;
};
using AVAudioSessionPortPtr = std::shared_ptr<AVAudioSessionPortDescription>;

class AVAudioSessionRouteDescription {
public:
    AVAudioSessionRouteDescription() = default;
    AVAudioSessionRouteDescription(std::vector<AVAudioSessionPortPtr> inputs, std::vector<AVAudioSessionPortPtr> outputs)
        : inputs_(std::move(inputs)), outputs_(std::move(outputs)) {}
    const std::vector<AVAudioSessionPortPtr>& inputs() const { return inputs_; }
    const std::vector<AVAudioSessionPortPtr>& outputs() const { return outputs_; }

private:
    std::vector<AVAudioSessionPortPtr> inputs_;
    std::vector<AVAudioSessionPortPtr> outputs_;
};
using AVAudioSessionRoutePtr = std::shared_ptr<const AVAudioSessionRouteDescription>;

class AVAudioSession {
public:
    static const std::shared_ptr<AVAudioSession>& sharedInstance();

    // Calls that can fail; a test names them by these texts.
    void setCategory(const AVAudioSessionCategory& category, const AVAudioSessionMode& mode,
                     AVAudioSessionCategoryOptions options);
    void setAllowHapticsAndSystemSoundsDuringRecording(bool allow);
    void setPreferredSampleRate(double sampleRate);
    void setPreferredIOBufferDuration(double duration);
    void setActive(bool active, AVAudioSessionSetActiveOptions options = {});
    // Null clears the preference.
    void setPreferredInput(const AVAudioSessionPortPtr& port);
    // Selects the data source on the input port that offers it.
    void setInputDataSource(const AVAudioSessionDataSourcePtr& dataSource);

    AVAudioSessionCategory category() const;
    AVAudioSessionMode mode() const;
    AVAudioSessionCategoryOptions categoryOptions() const;
    bool allowHapticsAndSystemSoundsDuringRecording() const;
    double preferredSampleRate() const;          // 0 until one is asked for
    double preferredIOBufferDuration() const;    // 0 until one is asked for
    double sampleRate() const;
    double ioBufferDuration() const;
    bool isActive() const;
    AVAudioSessionRoutePtr currentRoute() const;
    // None when the session offers no list of inputs.
    std::optional<std::vector<AVAudioSessionPortPtr>> availableInputs() const;
    AVAudioSessionPortPtr preferredInput() const;

    // The device layer reports what the open device runs at (nothing: follow the preference again).
    void setHardwareSampleRate(std::optional<double> sampleRate);
    void setHardwareIOBufferDuration(std::optional<double> duration);
    // Whether the device's server sets the period (JACK), so a preferred duration is not taken.
    void setIOBufferDurationSetByServer(bool byServer);
    bool ioBufferDurationSetByServer() const;
    // Sets the route without telling anyone; `changeRoute` also posts the route change.
    void setCurrentRoute(AVAudioSessionRoutePtr route);
    void setAvailableInputs(std::optional<std::vector<AVAudioSessionPortPtr>> inputs);
    void changeRoute(AVAudioSessionRoutePtr route, AVAudioSessionRouteChangeReason reason);
    void postRouteChange(AVAudioSessionRouteChangeReason reason, AVAudioSessionRoutePtr previousRoute = nullptr);
    void postInterruption(AVAudioSessionInterruptionType type);

    // Test hooks. `call` is the name of one of the failing calls above ("setCategory", ...);
    // any other name is refused with std::invalid_argument.
    void failCall(const std::string& call, NSError error, bool always = false);
    void raiseInCall(const std::string& call, NSException exception, bool always = false);
    // Every call made, in order, as "name(arguments)", e.g. "setActive(true, 0)"; failed ones too.
    std::vector<std::string> calls() const;
    std::vector<std::string> callNames() const;
    void clearCalls();
    // Back to the state of a fresh process: settings, route, failures and calls.
    void reset();

private:
    struct Failure {
        std::variant<NSError, NSException> what;
        bool always;
    };
    struct State {
        AVAudioSessionCategory category = AVAudioSessionCategorySoloAmbient;
        AVAudioSessionMode mode = AVAudioSessionModeDefault;
        AVAudioSessionCategoryOptions options;
        bool allowHaptics = false;
        double preferredSampleRate = 0;
        double preferredIOBufferDuration = 0;
        std::optional<double> hardwareSampleRate;
        std::optional<double> hardwareIOBufferDuration;
        bool ioBufferDurationSetByServer = false;
        bool active = false;
        AVAudioSessionRoutePtr route = std::make_shared<const AVAudioSessionRouteDescription>();
        std::optional<std::vector<AVAudioSessionPortPtr>> availableInputs = std::vector<AVAudioSessionPortPtr>{};
        AVAudioSessionPortPtr preferredInput;
    };

    // Records the call and throws when a failure is armed for it; must be called unlocked.
    void begin(const std::string& call, const std::string& arguments);
    void arm(const std::string& call, Failure failure);

    mutable std::mutex mutex_;
    State state_;
    std::map<std::string, Failure> failures_;
    std::vector<std::pair<std::string, std::string>> calls_;
};
