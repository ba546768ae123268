#pragma once
// What the instrument's tests stand on: a fixture assets bundle made in the test (a four-line
// sound database and one-sample SFZs of looped sines at known pitches), an empty MIDI server, a
// fresh engine holder, and offline renders of the instrument's output with measurements.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "brindle/midi/BRMIDI.hpp"
#include "brindle/testing/BRSampleTestFiles.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"
#include "platform/avfoundation/AVAudioSession.hpp"
#include "platform/coremidi/MIDIServer.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/audio/LocalNotificationCenter.hpp"
#include "tessaline/testing/AssetsBundleFixture.hpp"

// Sound 2 plays 441 Hz and sound 20 plays 882 Hz at key 69, both sines of amplitude 0.5 looped
// over whole cycles; sound 7 names a missing sample file, so loading it fails.
struct InstrumentAssets : AssetsBundleFixture {
    static constexpr double kLow = 441, kHigh = 882;
    explicit InstrumentAssets(bool withDatabase = true) {
        writeSine("low", kLow);
        writeSine("high", kHigh);
        write(std::string(FileConstants::sfzFolderName) + "/broken.sfz", "sample=missing.wav\n");
        if (withDatabase)
            write(FileConstants::soundDatabaseName,
                  "id\tpath\tname\r\n2\tlow.sfz\tLow Sine\r\n20\thigh.sfz\tHigh Sine\r\n7\tbroken.sfz\tBroken\r\n");
    }
    void writeSine(const std::string& name, double frequency) const {
        const int frames = 44100;
        std::vector<float> tone(frames);
        for (int i = 0; i < frames; ++i)
            tone[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * frequency * i / 44100.0));
        const std::string folder = sfzFolder();
        EXPECT_TRUE(BRWriteWavTestFile(folder + "/" + name + ".wav", tone, 1, 44100));
        write(std::string(FileConstants::sfzFolderName) + "/" + name + ".sfz",
              "loop_mode=loop_continuous loop_start=0 loop_end=44100 pitch_keycenter=69\nsample=" + name + ".wav\n");
    }
};

// Every notice posted on the program's centre while it lives, from any thread.
class PostedNotices {
public:
    PostedNotices() {
        token_ = LocalNotificationCenter::shared().center.addObserver(std::nullopt, nullptr, [this](const NSNotification& n) {
            std::lock_guard lock(mutex_);
            list_.push_back(n);
        });
    }
    ~PostedNotices() { LocalNotificationCenter::shared().center.removeObserver(token_); }
    std::vector<NSNotification> all() const {
        std::lock_guard lock(mutex_);
        return list_;
    }
    std::vector<NSNotification> named(const std::string& name) const {
        std::vector<NSNotification> found;
        for (const auto& n : all())
            if (n.name == name) found.push_back(n);
        return found;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        list_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<NSNotification> list_;
    NSNotificationToken token_;
};

// The music-device events the layers' units are sent, from any thread, instead of sending them.
struct SentEvents {
    struct Event {
        MusicDeviceComponent unit;
        UInt32 status, note, velocity, offset;
    };
    static SentEvents& shared() {
        static SentEvents s;
        return s;
    }
    static OSStatus record(MusicDeviceComponent unit, UInt32 status, UInt32 note, UInt32 velocity, UInt32 offset) {
        std::lock_guard lock(shared().mutex);
        shared().events.push_back({unit, status, note, velocity, offset});
        return noErr;
    }
    std::mutex mutex;
    std::vector<Event> events;
};

// Each test: its own assets, an empty MIDI server without the system bridge, a fresh holder.
class InstrumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main();
        MIDIServer::shared().setSystemBridgeEnabled(false);
        static const bool kept = [] {
            MIDIServer::shared().keepThroughReset(BRManager::midi()->client());
            return true;
        }();
        (void)kept;
        MIDIServer::shared().reset();
        BRManager::midi()->clearListeners();
        BRManager::stop(nullptr);
        BRManager::shutdown();
        AVAudioSession::sharedInstance()->reset();
        BRSettings::setSampleRate(44100);  // a host's rate from an earlier test would stay
    }
    void TearDown() override {
        if (engine) engine->stop();
        conductor.reset();
        BRManager::midi()->clearListeners();
        RunLoop::main().runUntilIdle();
        BRManager::stop(nullptr);
        BRManager::shutdown();
        MIDIServer::shared().reset();
        assets.reset();
    }

    // The first random draw picks sound `first`, the second `second` (by position in the table).
    void makeConductor(std::size_t first = 0, std::size_t second = 1) {
        std::vector<std::size_t> draws{first, second};
        conductor = Conductor::create([draws, n = std::size_t(0)](std::size_t) mutable { return draws[n++ % 2]; });
    }

    // Offline rendering of the instrument's output (or of `heard`) in calls of up to `maxFrames`.
    void startRendering(AVAudioFrameCount maxFrames = 4096, std::shared_ptr<BRNode> heard = nullptr) {
        engine = BRManager::engine();
        BRManager::setOutput(heard ? std::move(heard) : conductor->instrument->finalDCBlock);
        engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(),
                                          maxFrames);
        buffer = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), maxFrames);
        engine->start();
    }
    struct Stereo {
        std::vector<float> left, right;
    };
    // The next `seconds`, in calls of `frames`.
    Stereo render(double seconds, AVAudioFrameCount frames = 512) {
        Stereo out;
        const auto total = static_cast<std::size_t>(seconds * 44100);
        while (out.left.size() < total) {
            const auto n = static_cast<AVAudioFrameCount>(std::min<std::size_t>(frames, total - out.left.size()));
            engine->renderOffline(n, *buffer);
            out.left.insert(out.left.end(), buffer->floatChannelData()[0], buffer->floatChannelData()[0] + n);
            out.right.insert(out.right.end(), buffer->floatChannelData()[1], buffer->floatChannelData()[1] + n);
        }
        return out;
    }
    // From now on the bank's events are recorded instead of sent.
    void recordEvents() {
        std::lock_guard lock(SentEvents::shared().mutex);
        SentEvents::shared().events.clear();
        conductor->instrument->core->setEventSender(&SentEvents::record);
    }
    // "layer status note velocity @offset" per recorded event.
    std::vector<std::string> sentEvents() const {
        std::lock_guard lock(SentEvents::shared().mutex);
        std::vector<std::string> lines;
        auto& core = *conductor->instrument->core;
        for (const auto& e : SentEvents::shared().events) {
            const int layer = e.unit == core.sampler1->avAudioUnit()->audioUnit()   ? 1
                              : e.unit == core.sampler2->avAudioUnit()->audioUnit() ? 2
                                                                                     : 0;
            char line[64];
            std::snprintf(line, sizeof line, "%d %02X %u %u @%u", layer, e.status, e.note, e.velocity, e.offset);
            lines.push_back(line);
        }
        return lines;
    }
    void set(BaseParameter p, float value) { conductor->control(p).param->setValue(value); }
    float get(BaseParameter p) { return conductor->control(p).param->value(); }
    // Only the instrument, no effects that move the sound: what a plain note needs.
    void quietEffects() {
        set(BaseParameter::limiterAmount, 1);  // 0 dB
        set(BaseParameter::filterEnable, 0);
        set(BaseParameter::release, 0);
    }

    static float rms(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
        to = std::min(to, x.size());
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
        return to > from ? static_cast<float>(std::sqrt(sum / double(to - from))) : 0.0f;
    }
    static float peak(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
        float p = 0;
        for (std::size_t i = from; i < std::min(to, x.size()); ++i) p = std::max(p, std::fabs(x[i]));
        return p;
    }
    // The magnitude of one frequency over x[from, to) (a single DFT bin, Hann window).
    static double magnitudeAt(const std::vector<float>& x, double frequency, std::size_t from, std::size_t to) {
        double re = 0, im = 0, wsum = 0;
        for (std::size_t i = from; i < to; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i - from) / double(to - from));
            const double phase = 2 * std::numbers::pi * frequency * double(i) / 44100.0;
            re += w * x[i] * std::cos(phase);
            im += w * x[i] * std::sin(phase);
            wsum += w;
        }
        return 2 * std::hypot(re, im) / wsum;
    }

    std::unique_ptr<InstrumentAssets> assets = std::make_unique<InstrumentAssets>();
    std::shared_ptr<Conductor> conductor;
    std::shared_ptr<AVAudioEngine> engine;
    std::shared_ptr<AVAudioPCMBuffer> buffer;
};
