// Real-time tests: on the JACK server named by BRINDLE_JACK_SERVER (scripts/test starts one with the
// dummy driver), else on the null device.
#include "platform/device/RtAudioDevice.hpp"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioNullDevice.hpp"
#include "platform/avfoundation/AVAudioUnit.hpp"
#include "platform/foundation/NSNotificationCenter.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/testing/AllocationCounter.hpp"

// Plays a known sine through a real engine on a JACK, PulseAudio or null device and checks what
// comes out: frequency, peak, late cycles, allocations, route changes and log lines. On the render
// thread, samples go from the sine unit through the engine's mixer into a wrapper, which measures
// them before the device under test plays them. The test thread only reads the wrapper's atomic
// counters, usually after clearing them and sleeping for a known time. The tests share
// process-wide state: the audio session, the device factory and the environment variables that
// name the JACK server. Those, and the session's category, have to be set before a device is
// opened, and the device has to exist before its engine does.
extern char** environ;

namespace {
constexpr AudioComponentDescription kSineDesc{kAudioUnitType_Generator, 0x73696E65 /*sine*/, 0x54657374, 0, 0};
constexpr double kFrequency = 440;
constexpr float kAmplitude = 0.5f;

// The script's server, kept apart so a test that points the device at another one can go back.
const char* jackServer() {
    // The first call copies the script's name into BRINDLE_TEST_JACK_SERVER, which later calls
    // read first. If a test then points the other two variables at a server of its own, the next
    // call writes the script's name back over them. An unset or empty name returns null and
    // changes nothing.
    const char* name = std::getenv("BRINDLE_TEST_JACK_SERVER");
    if (!name) name = std::getenv("BRINDLE_JACK_SERVER");
    if (!name || !*name) return nullptr;
    setenv("BRINDLE_TEST_JACK_SERVER", name, 1);
    setenv("BRINDLE_JACK_SERVER", name, 1);
    setenv("JACK_DEFAULT_SERVER", name, 1);
    return name;
}

// A stereo sine at the rate of its output bus.
class SineUnit : public AUAudioUnit {
public:
    SineUnit(const AudioComponentDescription& d, AudioComponentInstantiationOptions o) : AUAudioUnit(d, o) {
        outputs_ = std::make_shared<AUAudioUnitBusArray>(
            this, AUAudioUnitBusType::Output,
            std::vector<std::shared_ptr<AUAudioUnitBus>>{AUAudioUnitBus::create(AVAudioFormat::standard(44100, 2))});
    }
    std::shared_ptr<AUAudioUnitBusArray> outputBusses() override { return outputs_; }
    void allocateRenderResources() override {
        AUAudioUnit::allocateRenderResources();
        // The scratch memory is made here, at four bytes (one float) for each frame of the largest
        // render, so the render block itself never has to allocate.
        memory_ = AudioBufferListCreate(2, maximumFramesToRender() * 4);
        // Computed here and not in the constructor, because connecting the node can give the bus
        // another rate than the initial 44100. At 44100 Hz the step is 2π·440/44100, about 0.0627
        // radians a frame, or some 100 frames to a cycle.
        step_ = 2 * M_PI * kFrequency / (*outputs_)[0]->format()->sampleRate();
    }
    AUInternalRenderBlock internalRenderBlock() override {
        // The block holds a bare `this`, so it may be called only while the unit is alive and
        // after `allocateRenderResources` has set the memory and the step.
        return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount frames, NSInteger,
                      AudioBufferList* out, const AURenderEvent*, const AURenderPullInputBlock&) {
            // A null data pointer means the caller wants the unit to supply the memory. Buffers
            // beyond the second share the first two, which does no harm because every channel gets
            // the same samples.
            for (UInt32 c = 0; c < out->mNumberBuffers; ++c)
                if (!out->mBuffers[c].mData) out->mBuffers[c].mData = memory_->mBuffers[c % 2].mData;
            for (UInt32 i = 0; i < frames; ++i) {
                const float v = kAmplitude * static_cast<float>(std::sin(phase_));
                // The phase is kept between calls, so the wave has no jump where one render slice
                // ends and the next begins. The wrap at 2π keeps the value small, so precision
                // does not fade over a long run.
                phase_ = std::fmod(phase_ + step_, 2 * M_PI);
                for (UInt32 c = 0; c < out->mNumberBuffers; ++c) AudioBufferListChannel(out, c)[i] = v;
            }
            return noErr;
        };
    }

private:
    std::shared_ptr<AUAudioUnitBusArray> outputs_;
    AudioBufferListPtr memory_;
    double phase_ = 0, step_ = 0;
};

// Registers the unit's class and then makes a node from its description. The completion handler
// writes a local by reference, so this relies on the handler having run by the time `instantiate`
// returns.
std::shared_ptr<AVAudioUnit> makeSine() {
    AUAudioUnit::registerSubclass<SineUnit>(kSineDesc, "Test: Sine", 1);
    std::shared_ptr<AVAudioUnit> node;
    AVAudioUnit::instantiate(kSineDesc, 0, [&](std::shared_ptr<AVAudioUnit> n, std::optional<NSError>) { node = n; });
    return node;
}

// Stands between the engine and the device under test: counts what the render thread allocates
// inside the engine's render and measures the output handed to the device (and its input).
class MeasuringDevice : public AVAudioIODevice {
public:
    // The engine knows only this wrapper, so a change reported by the inner device has to be
    // passed on as the wrapper's own; otherwise the engine would not hear that its device stopped.
    explicit MeasuringDevice(std::shared_ptr<AVAudioIODevice> inner) : inner_(std::move(inner)) {
        inner_->setConfigurationChangeHandler([this] { configurationChanged(); });
    }
    // The handler set in the constructor holds a bare `this`, and the inner device is shared and
    // may live longer than the wrapper, so the handler is taken back here.
    ~MeasuringDevice() override { inner_->setConfigurationChangeHandler(nullptr); }
    std::shared_ptr<AVAudioFormat> outputFormat() const override { return inner_->outputFormat(); }
    std::shared_ptr<AVAudioFormat> inputFormat() const override { return inner_->inputFormat(); }
    AUAudioFrameCount framesPerCycle() const override { return inner_->framesPerCycle(); }
    bool isRunning() const override { return inner_->isRunning(); }
    void stop() override { inner_->stop(); }
    void start(RenderCallback callback) override {
        // Stored before the inner device starts, because the first callback can arrive on the
        // audio thread before `start` returns.
        engineRender_ = std::move(callback);
        inner_->start([this](AUAudioFrameCount frames, AudioBufferList* out, const AudioBufferList* in,
                             const AudioTimeStamp& ts) {
            {
                // The inner scope limits the count to the engine's own render; the stall and the
                // measuring below are not charged to it.
                AllocationCounter counter;
                engineRender_(frames, out, in, ts);
                allocations += counter.count();
            }
            // The exchange lets exactly one callback take the flag, however many follow. The 50 ms
            // sleep is inside the device's callback, so it far outlasts a period (256 frames at
            // 44100 Hz are about 5.8 ms) and makes the cycle late through this program.
            if (stallOnce.exchange(false)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const float* s = AudioBufferListChannel(out, 0);
            for (UInt32 i = 0; i < frames; ++i) {
                // Counts a change of sign between neighbouring samples, with zero taken as
                // positive. As `last_` carries over from the previous callback, a crossing that
                // falls between two callbacks is counted too.
                if ((last_ < 0) != (s[i] < 0)) crossings.fetch_add(1, std::memory_order_relaxed);
                last_ = s[i];
                if (std::fabs(s[i]) > peak.load(std::memory_order_relaxed)) peak.store(std::fabs(s[i]));
            }
            // The input is null when the device was opened without one, so `inputCycles` counts
            // only callbacks that were given input, silent or not.
            if (in) {
                inputCycles.fetch_add(1);
                for (UInt32 i = 0; i < frames; ++i)
                    if (std::fabs(AudioBufferListChannel(in, 0)[i]) > inputPeak.load()) inputPeak.store(std::fabs(AudioBufferListChannel(in, 0)[i]));
            }
            framesRendered.fetch_add(frames, std::memory_order_relaxed);
        });
    }
    AVAudioIODevice& inner() { return *inner_; }
    double measuredFrequency() const {
        // A sine crosses zero twice a cycle, hence the halving. Two seconds at 44100 Hz are 88200
        // frames with about 1760 crossings: 1760 / 2 / 2 s = 440 Hz. With no frames the result is
        // 0/0, not a number, which fails any EXPECT_NEAR.
        return crossings.load() / 2.0 / (framesRendered.load() / outputFormat()->sampleRate());
    }
    // Leaves `allocations` and the input measures alone, so an allocation check at the end of a
    // test covers the start-up and every window, not just the last one.
    void clearMeasures() {
        crossings = 0;
        framesRendered = 0;
        peak = 0;
    }

    // Written on the render thread and read by the test thread while the device runs, hence
    // atomic; `last_` needs no such care, as only the callback touches it.
    std::atomic<std::size_t> allocations{0};
    std::atomic<bool> stallOnce{false};
    std::atomic<std::uint64_t> crossings{0}, framesRendered{0}, inputCycles{0};
    std::atomic<float> peak{0}, inputPeak{0};

private:
    std::shared_ptr<AVAudioIODevice> inner_;
    RenderCallback engineRender_;
    float last_ = 0;
};

// Gives each test a freshly reset session and the script's JACK server, and puts the device
// factory back afterwards, since `sineEngine` replaces it for the whole process.
class RealtimeDevice : public ::testing::Test {
protected:
    void SetUp() override {
        AVAudioSession::sharedInstance()->reset();
        saved_ = AVAudioIODevice::factory();
        // Besides telling whether there is a server, the call points the environment back at the
        // script's one in case an earlier test left it elsewhere.
        jack_ = jackServer() != nullptr;
    }
    void TearDown() override {
        AVAudioIODevice::factory() = saved_;
        AVAudioSession::sharedInstance()->reset();
    }
    // Without a JACK server the null device stands in, so tests that do not skip still check the
    // engine. A failed opening is reported with EXPECT because the ASSERT macros cannot be used in
    // a function that returns a value.
    std::shared_ptr<AVAudioIODevice> openDevice() {
        if (!jack_) return AudioDeviceSelector::makeNullDevice();
        std::string why;
        auto device = RtAudioDevice::open(AudioDeviceBackend::jack, &why);
        EXPECT_TRUE(device) << why;
        return device;
    }
    // An engine on the measured device with a sine into its main mixer.
    std::shared_ptr<AVAudioEngine> sineEngine(std::shared_ptr<AVAudioIODevice> device) {
        measured_ = std::make_shared<MeasuringDevice>(std::move(device));
        auto m = measured_;
        // The engine takes its device from the factory, so this has to be in place before the
        // engine is made. The lambda keeps its own reference to the wrapper until the factory is
        // replaced again.
        AVAudioIODevice::factory() = [m] { return m; };
        auto engine = std::make_shared<AVAudioEngine>();
        auto sine = makeSine();
        engine->attach(sine);
        // Connecting with the output's format makes the sine run at the device's rate, whichever
        // that is, and the unit derives its phase step from that rate.
        engine->connect(sine, engine->mainMixerNode(), engine->outputNode()->outputFormat(0));
        return engine;
    }
    // Null when the inner device is the null device, so callers check `jack_` first or have opened
    // an RtAudioDevice themselves. It needs `sineEngine` to have set `measured_`.
    RtAudioDevice* rt() { return dynamic_cast<RtAudioDevice*>(&measured_->inner()); }
    // Polls every 10 ms and returns on success or at the deadline without saying which, so the
    // caller has to check the condition again. With a condition that is never true it is a plain
    // wait of the full time.
    static void waitFor(const std::function<bool()>& done, double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    bool jack_ = false;
    std::shared_ptr<MeasuringDevice> measured_;
    AVAudioIODevice::Factory saved_;
};

// A JACK server of the test's own, stopped with the test; `realtime` false runs it without
// real-time scheduling.
class OwnServer {
public:
    // The process id in the name keeps servers of parallel test runs apart.
    explicit OwnServer(bool realtime) : name_("brindle-own-" + std::to_string(getpid())) {
        std::vector<const char*> argv{"jackd", "-n", name_.c_str()};
        // The place matters: before `-d dummy` this is jackd's own switch for running without
        // real-time scheduling, while the `-r` after it is the dummy driver's sample rate.
        if (!realtime) argv.push_back("-r");
        for (const char* a : {"-d", "dummy", "-r", "44100", "-p", "256"}) argv.push_back(a);
        argv.push_back(nullptr);
        // Success means only that the process was created, not that the server takes clients. On
        // failure the pid is set to 0, so the destructor has nothing to kill.
        if (posix_spawnp(&pid_, "jackd", nullptr, nullptr, const_cast<char**>(argv.data()), environ) != 0) pid_ = 0;
        // The device looks at the first variable and the JACK command line tools at the second, so
        // both are set before `jack_wait` is run.
        setenv("BRINDLE_JACK_SERVER", name_.c_str(), 1);
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        // Waits up to 10 s until the server answers, and is skipped when nothing was spawned.
        started_ = pid_ && std::system("jack_wait -w -t 10 > /dev/null 2>&1") == 0;
    }
    ~OwnServer() {
        if (pid_) {
            kill(pid_, SIGTERM);
            // Waiting for the exit leaves no zombie and makes sure the server is gone before a
            // next OwnServer, which has the same name in the same process, starts.
            waitpid(pid_, nullptr, 0);
        }
        if (const char* name = std::getenv("BRINDLE_TEST_JACK_SERVER")) {
            setenv("BRINDLE_JACK_SERVER", name, 1);
            setenv("JACK_DEFAULT_SERVER", name, 1);
        }
    }
    bool started() const { return started_; }

private:
    std::string name_;
    pid_t pid_ = 0;
    bool started_ = false;
};

// Another client of the server whose cycles take longer than the period while `slow` is set.
class SlowClient {
public:
    SlowClient() {
        // With JackNoStartServer a missing server makes the opening fail instead of launching one,
        // and `open` then returns false.
        client_ = jack_client_open("brindle-slow", JackNoStartServer, nullptr);
        if (!client_) return;
        // The callback has to be set before the client is activated; JACK does not accept it on an
        // active client.
        jack_set_process_callback(client_, &SlowClient::process, this);
        jack_activate(client_);
    }
    ~SlowClient() {
        if (client_) {
            // Deactivated first, so the server no longer calls `process` with this object while it
            // is being taken down.
            jack_deactivate(client_);
            jack_client_close(client_);
        }
    }
    bool open() const { return client_ != nullptr; }
    std::atomic<bool> slow{false};

private:
    static int process(jack_nframes_t frames, void* self) {
        auto& c = *static_cast<SlowClient*>(self);
        // Sleeps for three periods at 44100 Hz: 256 frames give 256 · 3000000 / 44100 = 17414 µs
        // against a period of about 5805 µs. The `ull` makes the product 64 bits wide; at 2048
        // frames it would no longer fit in 32.
        if (c.slow.load()) std::this_thread::sleep_for(std::chrono::microseconds(frames * 3000000ull / 44100));
        return 0;
    }
    jack_client_t* client_ = nullptr;
};

// Judges what was measured since the last `clearMeasures`, so the caller clears and then lets the
// engine play for `seconds`. The margins allow for a slow start and window edges: for 2 s at 44100
// Hz at least 70560 of 88200 frames, and 440 Hz to within 8.8 Hz.
void expectSine(MeasuringDevice& d, double seconds) {
    const double rate = d.outputFormat()->sampleRate();
    EXPECT_GT(d.framesRendered.load(), rate * seconds * 0.8);
    EXPECT_NEAR(d.measuredFrequency(), kFrequency, kFrequency * 0.02);
    EXPECT_NEAR(d.peak.load(), kAmplitude, 0.02);
}
}  // namespace

TEST_F(RealtimeDevice, EngineRendersASineForTwoSecondsWithoutXrunsOrAllocation) {
    auto engine = sineEngine(openDevice());
    ASSERT_TRUE(measured_);
    engine->start();
    // The client's first cycles, while the server wires it in, are not what is measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // A loaded virtual machine can stall even the server's own driver thread now and then, so a
    // window with an xrun is tried again; a render path too slow for real time xruns in every one.
    std::uint64_t xruns = 0;
    for (int window = 0; window < 5; ++window) {
        // The device counts from its start, settling cycles included, so each window is judged by
        // the difference.
        const std::uint64_t before = jack_ ? rt()->xrunCount() : 0;
        measured_->clearMeasures();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        xruns = jack_ ? rt()->xrunCount() - before : 0;
        // Leaving at the first window without an xrun keeps that window's measures for
        // `expectSine` below. After five bad windows the last count stays above zero and fails the
        // test.
        if (xruns == 0) break;
        std::printf("%llu xrun(s) in a 2 s window, trying again\n", static_cast<unsigned long long>(xruns));
    }
    engine->stop();
    EXPECT_FALSE(measured_->isRunning());
    EXPECT_EQ(xruns, 0u);
    EXPECT_EQ(measured_->allocations.load(), 0u);
    expectSine(*measured_, 2);
    const auto session = AVAudioSession::sharedInstance();
    if (jack_) {
        RtAudioDevice* device = rt();
        ASSERT_TRUE(device);
        EXPECT_EQ(session->sampleRate(), device->outputFormat()->sampleRate());
        // The session's duration is the period in seconds, so 256 frames at 44100 Hz would be
        // about 5.8 ms.
        EXPECT_DOUBLE_EQ(session->ioBufferDuration(), device->ioBufferFrames() / session->sampleRate());
        EXPECT_TRUE(session->ioBufferDurationSetByServer());
        ASSERT_EQ(session->currentRoute()->outputs().size(), 1u);
        EXPECT_EQ(session->currentRoute()->outputs()[0]->portName(), "system");
        EXPECT_EQ(session->currentRoute()->outputs()[0]->UID(), "jack:system");
        EXPECT_TRUE(session->currentRoute()->inputs().empty());  // the category does not record
    } else {
        EXPECT_EQ(session->sampleRate(), 44100);
        EXPECT_TRUE(session->currentRoute()->outputs().empty());
    }
}

TEST_F(RealtimeDevice, RestartsAfterTheServerBufferSizeChanges) {
    auto engine = sineEngine(openDevice());
    ASSERT_TRUE(measured_);
    engine->start();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    engine->stop();
    const AUAudioFrameCount before = jack_ ? rt()->ioBufferFrames() : 0;
    // Always a size other than the current one: 512 becomes 256, anything else becomes 512.
    const AUAudioFrameCount after = before == 512 ? 256 : 512;
    if (jack_) {
        // Changed while the engine is stopped; the next start opens the device again and has to
        // find the new size.
        ASSERT_EQ(std::system(("jack_bufsize " + std::to_string(after) + " > /dev/null").c_str()), 0);
    }
    measured_->clearMeasures();
    engine->start();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    engine->stop();
    if (jack_) {
        EXPECT_EQ(rt()->ioBufferFrames(), after);
        EXPECT_DOUBLE_EQ(AVAudioSession::sharedInstance()->ioBufferDuration(), after / rt()->outputFormat()->sampleRate());
        // The server is shared with the other tests, so it gets its old buffer size back.
        std::system(("jack_bufsize " + std::to_string(before) + " > /dev/null").c_str());
    }
    expectSine(*measured_, 0.5);
    EXPECT_EQ(measured_->allocations.load(), 0u);
}

TEST_F(RealtimeDevice, InputIsOpenedWhenTheCategoryRecords) {
    // Set before the device is opened, because the category decides whether an input is opened
    // along with the output.
    AVAudioSession::sharedInstance()->setCategory(AVAudioSessionCategoryPlayAndRecord, AVAudioSessionModeDefault, {});
    auto engine = sineEngine(openDevice());
    ASSERT_TRUE(measured_);
    ASSERT_TRUE(measured_->inputFormat());
    EXPECT_EQ(engine->inputNode()->outputFormat(0)->channelCount(), measured_->inputFormat()->channelCount());
    engine->start();
    if (jack_) {
        // Loop our own output back into our input: the input the engine is given carries the sine.
        ASSERT_EQ(std::system("for p in 0 1; do jack_connect \"$(jack_lsp | grep -m1 '^Brindle.*:outport 0$' | cut -d: -f1):outport $p\" "
                              "\"$(jack_lsp | grep -m1 '^Brindle.*:inport 0$' | cut -d: -f1):inport $p\"; done"),
                  0);
        // The loop carries sound only once the new connections take effect, so this waits for the
        // input to pass 0.45, which is 90% of the sine's peak.
        waitFor([&] { return measured_->inputPeak.load() > kAmplitude * 0.9f; }, 2);
        EXPECT_NEAR(measured_->inputPeak.load(), kAmplitude, 0.02);
        const auto route = AVAudioSession::sharedInstance()->currentRoute();
        ASSERT_EQ(route->inputs().size(), 1u);
        EXPECT_EQ(route->inputs()[0]->UID(), "jack:system");
    }
    // On the null device nothing has waited since the start, so this is what gives the input
    // cycles time to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    engine->stop();
    EXPECT_GT(measured_->inputCycles.load(), 0u);
    EXPECT_EQ(measured_->allocations.load(), 0u);
}

TEST_F(RealtimeDevice, AServerThatGoesAwayPostsTheRouteChangeAndStopsTheEngine) {
    if (!jack_) GTEST_SKIP() << "needs jackd (BRINDLE_JACK_SERVER unset)";
    // A server of the test's own, so killing it leaves the script's server to the other tests. Its
    // rate of 48000 Hz is checked below as the engine's output rate.
    const std::string name = "brindle-gone-" + std::to_string(getpid());
    const char* argv[] = {"jackd", "-n", name.c_str(), "-d", "dummy", "-r", "48000", "-p", "256", nullptr};
    pid_t server = 0;
    ASSERT_EQ(posix_spawnp(&server, "jackd", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    setenv("BRINDLE_JACK_SERVER", name.c_str(), 1);
    ASSERT_EQ(std::system("jack_wait -w -t 10 > /dev/null 2>&1"), 0);

    auto engine = sineEngine(openDevice());
    ASSERT_TRUE(measured_);
    EXPECT_EQ(engine->outputNode()->outputFormat(0)->sampleRate(), 48000);
    std::atomic<int> routeChanges{0}, configurationChanges{0};
    std::atomic<std::uint64_t> reason{0};
    auto& centre = NSNotificationCenter::defaultCenter();
    auto a = centre.addObserver(AVAudioSessionRouteChangeNotification, nullptr, [&](const NSNotification& n) {
        // `any_cast` needs the exact type that was stored and throws for any other, even another
        // integer type. The reason is stored before the count goes up, so whoever sees the count
        // sees the reason as well.
        reason = std::any_cast<std::uint64_t>(n.userInfo.at(AVAudioSessionRouteChangeReasonKey));
        routeChanges.fetch_add(1);
    });
    auto b = centre.addObserver(AVAudioEngineConfigurationChangeNotification, engine.get(),
                                [&](const NSNotification&) { configurationChanges.fetch_add(1); });
    engine->start();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(server, SIGTERM);
    // Returns only when the server has exited, so the wait below times the device's reaction and
    // not the server's shutdown.
    waitpid(server, nullptr, 0);
    // The notices come from the watchdog's thread some time after the callbacks cease, hence a
    // generous limit that ends as soon as both have arrived.
    waitFor([&] { return routeChanges.load() > 0 && configurationChanges.load() > 0; }, 5);
    EXPECT_EQ(routeChanges.load(), 1);
    EXPECT_EQ(reason.load(), static_cast<std::uint64_t>(AVAudioSessionRouteChangeReason::oldDeviceUnavailable));
    EXPECT_EQ(configurationChanges.load(), 1);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_TRUE(AVAudioSession::sharedInstance()->currentRoute()->outputs().empty());
    std::optional<NSError> error;
    EXPECT_FALSE(engine->startAndReturnError(&error));  // nothing to open any more
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kAudioHardwareNotRunningError);
    // Both observers refer to locals of this test by reference, so they are removed before those
    // go out of scope.
    centre.removeObserver(a);
    centre.removeObserver(b);
}

namespace {
// What a command printed, or nullopt when it failed.
std::optional<std::string> output(const std::string& command) {
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string text;
    char chunk[512];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) text.append(chunk, n);
    // A shell pipeline reports the status of its last command, so `grep ... | tr ...` counts as a
    // success even when grep found nothing; such callers have to check for empty text as well.
    return pclose(pipe) == 0 ? std::optional<std::string>(text) : std::nullopt;
}

// The PulseAudio server of PULSE_SERVER (scripts/test starts one with a null sink).
bool pulseServer() {
    const char* server = std::getenv("PULSE_SERVER");
    // A set variable is not enough: `pactl` also has to get an answer, or the test is skipped.
    return server && *server && output("pactl info");
}

// PipeWire's pulse layer: a stream is ended with pw-cli, its index being the node's.
bool onPipeWire() {
    const auto info = output("pactl info");
    return info && info->find("on PipeWire") != std::string::npos;
}

// The index of this program's playback stream on the PulseAudio server (under PipeWire its node's
// id), -1 when it has none.
long pulseSinkInput() {
    const auto list = output("pactl list sink-inputs");
    if (!list) return -1;
    // Values for the block being read, and the answer so far. A block "Sink Input #7" of this
    // process gives 7, or 52 if it also has `object.id = "52"`.
    long index = -1, node = -1, found = -1;
    bool ours = false;
    std::istringstream lines(*list);
    // Closes a block. The lines that show whose stream it is and what its node is come after the
    // header, so the choice can be made only when the whole block has been read. If several blocks
    // are ours, the last one wins.
    auto end = [&] {
        if (ours) found = node >= 0 ? node : index;
    };
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Sink Input #", 0) == 0) {
            end();
            // The prefix "Sink Input #" is 12 characters long, so the number starts right behind
            // it.
            index = std::stol(line.substr(12));
            node = -1;
            ours = false;
        }
        // The closing quote is part of the search, so process 12 does not match a line for process
        // 123.
        if (line.find("application.process.id = \"" + std::to_string(getpid()) + "\"") != std::string::npos) ours = true;
        const auto id = line.find("object.id = \"");
        // Skips the 13 characters of `object.id = "`; `stol` stops at the closing quote.
        if (id != std::string::npos) node = std::stol(line.substr(id + 13));
    }
    // No header follows the last block, so it is closed here; without this a lone stream would
    // never be found.
    end();
    return found;
}

}  // namespace

// Under PulseAudio the writes block while the server's buffer is full: a sink that takes nothing
// for a second is waited for and the stream plays on; a stream the server ends is a device that
// stopped, and the engine posts its change. The stream asks for a buffer of a few periods.
TEST_F(RealtimeDevice, OnPulseAWaitForTheServerPlaysOnAndAnEndedStreamStopsTheEngine) {
    if (!pulseServer()) GTEST_SKIP() << "needs a PulseAudio server (PULSE_SERVER unset; scripts/test starts one)";
    struct Case {
        const char* what;
        const char* before;  // run against the server while the stream plays; %d: its sink input
        const char* after;
        // True: the engine has to end up stopped with exactly one change posted. False: it has to
        // be running still with none.
        bool stops;
    };
    const Case cases[] = {
        {"the sink suspended for a second", "pactl suspend-sink @DEFAULT_SINK@ 1", "pactl suspend-sink @DEFAULT_SINK@ 0", false},
        {"the stream ended by the server", onPipeWire() ? "pw-cli destroy %d >/dev/null" : "pacmd kill-sink-input %d", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        // Opened directly, since `openDevice` would choose JACK or the null device.
        auto device = RtAudioDevice::open(AudioDeviceBackend::pulse, &why);
        ASSERT_TRUE(device) << why;
        auto engine = sineEngine(device);
        std::atomic<int> configurationChanges{0};
        auto& centre = NSNotificationCenter::defaultCenter();
        auto observer = centre.addObserver(AVAudioEngineConfigurationChangeNotification, engine.get(),
                                           [&](const NSNotification&) { configurationChanges.fetch_add(1); });
        engine->start();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const long input = pulseSinkInput();
        ASSERT_GE(input, 0);
        // Keeps only the digits of the first latency line, a number of microseconds.
        const auto latency = output("pactl list sink-inputs | grep -m1 'Buffer Latency' | tr -dc 0-9");
        ASSERT_TRUE(latency && !latency->empty());
        EXPECT_FALSE(AVAudioSession::sharedInstance()->ioBufferDurationSetByServer()) << "the stream takes the period asked for";
        // Turns the buffer into periods: with 512 frames at 44100 Hz, about 11.6 ms, a buffer of
        // 34830 µs is 3.
        const double periods = std::stod(*latency) * 1e-6 / AVAudioSession::sharedInstance()->ioBufferDuration();
        EXPECT_LE(periods, 5) << *latency << " us of buffer";
        char command[128];
        // The suspend command has no %d; the printf functions ignore an argument left over.
        std::snprintf(command, sizeof command, c.before, static_cast<int>(input));
        ASSERT_EQ(std::system(command), 0) << command;
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        if (*c.after) ASSERT_EQ(std::system(c.after), 0) << c.after;
        // Cleared after the sink is resumed, so the second in which it took nothing does not spoil
        // the frame count and frequency.
        measured_->clearMeasures();
        // For the suspended sink the condition is never true, so the full second passes and gives
        // `expectSine` its one second of sound. For the ended stream the wait stops at the first
        // change.
        waitFor([&] { return c.stops ? configurationChanges.load() > 0 : false; }, 1);
        EXPECT_EQ(configurationChanges.load(), c.stops ? 1 : 0);
        EXPECT_EQ(engine->isRunning(), !c.stops);
        if (!c.stops) expectSine(*measured_, 1);
        engine->stop();
        EXPECT_EQ(measured_->allocations.load(), 0u);
        centre.removeObserver(observer);
    }
}

TEST_F(RealtimeDevice, AnotherClientsXrunsCountForTheServerAndOnlyOwnLateCyclesForTheEngine) {
    if (!jack_) GTEST_SKIP() << "needs jackd (BRINDLE_JACK_SERVER unset)";
    auto engine = sineEngine(openDevice());
    ASSERT_TRUE(measured_);
    SlowClient slow;
    ASSERT_TRUE(slow.open());
    engine->start();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // A loaded machine can make this program late now and then; a window of its own is tried again.
    std::uint64_t own = 0, server = 0;
    for (int window = 0; window < 5; ++window) {
        const std::uint64_t ownBefore = rt()->xrunCount(), serverBefore = rt()->serverXrunCount();
        slow.slow = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        slow.slow = false;
        // Gives cycles that were slow to the last moment time to be reported inside this window,
        // before the counts are read.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        own = rt()->xrunCount() - ownBefore;
        server = rt()->serverXrunCount() - serverBefore;
        // Only a late cycle of our own causes another try; the server's count is meant to be above
        // zero and is checked after the loop.
        if (own == 0) break;
    }
    EXPECT_GT(server, 0u);
    EXPECT_EQ(own, 0u);

    const std::uint64_t ownBefore = rt()->xrunCount();
    // Now this program itself is made late, once, to show that the engine's own count does rise
    // when the delay is in its callback.
    measured_->stallOnce = true;
    waitFor([&] { return rt()->xrunCount() > ownBefore; }, 2);
    EXPECT_GE(rt()->xrunCount() - ownBefore, 1u);
    EXPECT_LE(rt()->xrunCount() - ownBefore, 2u);  // one stall, not one per callback after it
    engine->stop();
}

// Through PipeWire's JACK layer (scripts/test runs this under pw-jack and sets
// BRINDLE_TEST_PIPEWIRE_JACK), whose audio thread is SCHED_FIFO with SCHED_RESET_ON_FORK: the sine
// plays and the start line names the real-time class.
TEST_F(RealtimeDevice, OnPipeWiresJackLayerTheSinePlaysOnARealTimeThread) {
    // A separate variable is needed because `jack_` says only that a server is named, not that
    // PipeWire provides it.
    if (!std::getenv("BRINDLE_TEST_PIPEWIRE_JACK")) GTEST_SKIP() << "runs under pw-jack (scripts/test starts PipeWire)";
    std::string why;
    auto engine = sineEngine(RtAudioDevice::open(AudioDeviceBackend::jack, &why));
    ASSERT_TRUE(measured_ && rt()) << why;
    // Made before the start, because that is when the line is written. The loop further down keeps
    // only the device's own lines by their prefix.
    OSLogCapture logs;
    engine->start();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    measured_->clearMeasures();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    engine->stop();
    expectSine(*measured_, 1);
    std::vector<OSLogRecord> lines;
    for (const auto& r : logs.records())
        if (r.message.rfind("audio device: ", 0) == 0) lines.push_back(r);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].message.find("audio thread SCHED_FIFO priority "), std::string::npos) << lines[0].message;
    EXPECT_EQ(lines[0].type, OSLogType::defaultType);
    EXPECT_TRUE(AVAudioSession::sharedInstance()->ioBufferDurationSetByServer());
}

TEST_F(RealtimeDevice, TheStartLogsBackendPeriodRateAndTheAudioThreadsClass) {
    if (!jack_) GTEST_SKIP() << "needs jackd (BRINDLE_JACK_SERVER unset)";
    struct Case {
        bool realtime;
        const char* policy;
        OSLogType type;
    };
    for (const Case c : {Case{true, "SCHED_FIFO", OSLogType::defaultType}, Case{false, "SCHED_OTHER", OSLogType::error}}) {
        SCOPED_TRACE(c.policy);
        // A fresh server each round; its constructor redirects the environment, so `openDevice`
        // below reaches this one and not the script's.
        OwnServer server(c.realtime);
        ASSERT_TRUE(server.started());
        auto engine = sineEngine(openDevice());
        ASSERT_TRUE(measured_);
        OSLogCapture logs;
        engine->start();
        // Stopping at once leaves the line no later chance: the audio thread's class has to be
        // known and logged by the time these two calls are done.
        engine->stop();
        std::vector<OSLogRecord> lines;
        for (const auto& r : logs.records())
            if (r.message.rfind("audio device: ", 0) == 0) lines.push_back(r);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].message.find("audio device: jack, 256 frames at 44100 Hz, audio thread " +
                                        std::string(c.policy) + " priority "),
                  std::string::npos)
            << lines[0].message;
        EXPECT_EQ(lines[0].type, c.type);
        // Compares two truths: the warning has to be absent with real-time scheduling and present
        // without it.
        EXPECT_EQ(lines[0].message.find("not a real-time class") == std::string::npos, c.realtime);
        // Drops the engine and the fixture's reference while the server is still up. The factory's
        // lambda holds the wrapper until the next `sineEngine` or `TearDown` replaces it, but the
        // stream was closed by the stop above.
        engine.reset();
        measured_.reset();
    }
}

TEST(AudioDeviceSelector, SettingNamesTheBackendsToTry) {
    using B = AudioDeviceBackend;
    // The order matters, as the vectors are compared element by element: JACK first, then
    // PulseAudio, then ALSA.
    const std::vector<B> automatic{B::jack, B::pulse, B::alsa};
    EXPECT_EQ(AudioDeviceSelector::candidates(nullptr), automatic);
    EXPECT_EQ(AudioDeviceSelector::candidates(""), automatic);
    EXPECT_EQ(AudioDeviceSelector::candidates("auto"), automatic);
    EXPECT_EQ(AudioDeviceSelector::candidates("jack"), std::vector<B>{B::jack});
    EXPECT_EQ(AudioDeviceSelector::candidates("alsa"), std::vector<B>{B::alsa});
    EXPECT_EQ(AudioDeviceSelector::candidates("pulse"), std::vector<B>{B::pulse});
    // No candidates at all, which leaves just the null device.
    EXPECT_TRUE(AudioDeviceSelector::candidates("null").empty());
    // An unknown name throws and does not quietly fall back to the automatic order.
    EXPECT_THROW(AudioDeviceSelector::candidates("JACK2"), std::invalid_argument);
}

TEST(AudioDeviceSelector, FallsBackToTheNullDeviceAtTheSessionsPreferences) {
    const auto session = AVAudioSession::sharedInstance();
    // This test has no fixture, so it resets the shared session itself, here and at the end.
    session->reset();
    session->setPreferredSampleRate(48000);
    // About 5.33 ms; it has to come back as exactly 256 frames, so the conversion must not lose a
    // frame to rounding.
    session->setPreferredIOBufferDuration(256 / 48000.0);
    // Names a server that is not running, so the JACK backend cannot open and the selector has to
    // fall back.
    setenv("JACK_DEFAULT_SERVER", "brindle-no-such-server", 1);
    setenv("BRINDLE_JACK_SERVER", "brindle-no-such-server", 1);
    setenv("BRINDLE_AUDIO_BACKEND", "jack", 1);
    OSLogCapture logs;
    auto device = AudioDeviceSelector::makeDevice();
    ASSERT_TRUE(dynamic_cast<AVAudioNullDevice*>(device.get()));
    EXPECT_EQ(device->outputFormat()->sampleRate(), 48000);
    EXPECT_EQ(device->framesPerCycle(), 256u);
    ASSERT_EQ(logs.messages().size(), 1u);
    EXPECT_NE(logs.messages()[0].find("the jack audio backend did not open"), std::string::npos);
    EXPECT_NE(logs.messages()[0].find("rendering on the null device"), std::string::npos);
    setenv("BRINDLE_AUDIO_BACKEND", "null", 1);
    logs.clear();
    EXPECT_TRUE(dynamic_cast<AVAudioNullDevice*>(AudioDeviceSelector::makeDevice().get()));
    // Asking for the null device is a choice and not a failure, so nothing is logged.
    EXPECT_TRUE(logs.messages().empty());
    session->reset();
}
