// Real-time: the time from a note given as MIDI to its sound through the PulseAudio server of
// PULSE_SERVER (scripts/test starts one with a null sink, and PipeWire's PulseAudio layer), timed
// on the default sink's monitor with the steady clock.
//
// A null sink's monitor gets the samples when the sink renders them, not when a card would sound
// them, so the figure is the program's share: the wait for its next render, its stream's buffer
// in the server and the server's own render wait. A card adds its own latency on top.
#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/RtAudioDevice.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "tessaline/screens/ParentController.hpp"
#include "tessaline/testing/InstrumentRig.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

namespace {
using Clock = std::chrono::steady_clock;
double now() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }
void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? NAN : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

constexpr double kFragment = 0.005;  // the recorder's reads
constexpr float kThreshold = 0.01f;  // -40 dBFS: a null sink's silence is zero
constexpr int kNotes = 5;

pa_sample_spec monoFloat(double rate) { return {PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(rate), 1}; }

// The default sink's monitor, recorded from a thread of its own in 5 ms fragments. Each read says
// when the recording's first sample came: the read's time, less the record stream's latency (what
// still waits in the server for this program), less the samples read so far. A read that wakes
// late on a loaded machine finds more waiting, and its latency says so.
class MonitorRecorder {
public:
    MonitorRecorder(double rate, std::string* why) : rate_(rate) {
        const pa_sample_spec spec = monoFloat(rate);
        const auto fragment = static_cast<std::uint32_t>(static_cast<std::size_t>(rate * kFragment) * sizeof(float));
        const pa_buffer_attr attr{std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1), fragment};
        int error = 0;
        stream_ = pa_simple_new(nullptr, "brindle-latency", PA_STREAM_RECORD, "@DEFAULT_MONITOR@", "monitor", &spec,
                                nullptr, &attr, &error);
        if (!stream_) *why = pa_strerror(error);
        samples_.resize(static_cast<std::size_t>(rate * 60));
        starts_.reserve(static_cast<std::size_t>(60 / kFragment));
    }
    ~MonitorRecorder() {
        stop();
        if (stream_) pa_simple_free(stream_);
    }
    bool opened() const { return stream_ != nullptr; }
    void start() {
        thread_ = std::thread([this] { record(); });
    }
    void stop() {
        running_.store(false);
        if (thread_.joinable()) thread_.join();
    }
    double rate() const { return rate_; }
    std::size_t frames() const { return frames_.load(std::memory_order_acquire); }
    const std::vector<float>& samples() const { return samples_; }

    // The steady clock's time of sample k (seconds), from the reads within a quarter second of it:
    // their median, as one read's timing may be off by a late wake-up between the read and its
    // latency. Only nearby reads: while the server settles a new stream its latency is off for a
    // while (PulseAudio's by a quarter second).
    double timeOf(std::size_t k) const { return start(k) + double(k) / rate_; }
    // The sample recorded at `time`.
    std::size_t indexAt(double time) const {
        std::size_t k = 0;
        for (int pass = 0; pass < 3; ++pass) k = static_cast<std::size_t>(std::max(0.0, (time - start(k)) * rate_));
        return k;
    }

private:
    void record() {
        const auto chunk = static_cast<std::size_t>(rate_ * kFragment);
        std::size_t at = 0;
        int error = 0;
        while (running_.load() && at + chunk <= samples_.size() && starts_.size() < starts_.capacity()) {
            if (pa_simple_read(stream_, samples_.data() + at, chunk * sizeof(float), &error) < 0) break;
            const double read = now();
            const pa_usec_t waiting = pa_simple_get_latency(stream_, &error);
            at += chunk;
            starts_.push_back({at, read - double(waiting) * 1e-6 - double(at) / rate_});
            frames_.store(at, std::memory_order_release);
        }
    }
    double start(std::size_t k) const {
        std::vector<double> near;
        for (const auto& s : starts_)
            if (std::fabs(double(s.end) - double(k)) < 0.25 * rate_) near.push_back(s.start);
        if (starts_.empty()) return 0;
        if (near.empty()) near.push_back(k < starts_.front().end ? starts_.front().start : starts_.back().start);
        return median(near);
    }
    struct Start {
        std::size_t end;  // samples read so far
        double start;     // the clock's time of sample 0 by this read
    };
    double rate_;
    pa_simple* stream_ = nullptr;
    std::vector<float> samples_;
    std::vector<Start> starts_;
    std::atomic<std::size_t> frames_{0};
    std::atomic<bool> running_{true};
    std::thread thread_;
};

// The first sample above the threshold in [from, to), if any.
std::optional<std::size_t> firstAbove(const MonitorRecorder& r, std::size_t from, std::size_t to) {
    to = std::min(to, r.frames());
    for (std::size_t k = from; k < to; ++k)
        if (std::fabs(r.samples()[k]) > kThreshold) return k;
    return std::nullopt;
}

// The time from each moment to the first sound the recording has after it (within `window` s),
// with the loudest sample of that sound; nullopt for a moment that found no sound, or sound
// already at the moment (the sound before it had not ended).
struct Onset {
    double latency;
    float peak;
};
std::vector<std::optional<Onset>> onsets(const MonitorRecorder& r, const std::vector<double>& moments, double window) {
    std::vector<std::optional<Onset>> found;
    for (double t : moments) {
        const std::size_t from = r.indexAt(t - 0.005);
        const auto k = firstAbove(r, from, from + static_cast<std::size_t>(window * r.rate()));
        if (!k || *k == from) {
            found.push_back(std::nullopt);
            continue;
        }
        float peak = 0;
        for (std::size_t i = *k; i < std::min(r.frames(), *k + static_cast<std::size_t>(0.05 * r.rate())); ++i)
            peak = std::max(peak, std::fabs(r.samples()[i]));
        found.push_back(Onset{r.timeOf(*k) - t, peak});
    }
    return found;
}

// The standalone's buffer length on its first run on this machine (a desktop counts as a pad).
BRSettings::BufferLength standaloneBufferLength() {
    auto& device = UIDevice::current();
    const auto idiom = device.userInterfaceIdiom();
    device.setUserInterfaceIdiom(UIUserInterfaceIdiom::pad);
    ParentController root(std::nullopt, nullptr);
    root.setDefaultsFromAppSettings();
    root.chooseFirstRunBufferLength();
    device.setUserInterfaceIdiom(idiom);
    return BRSettings::bufferLength();
}

class RealtimePulse : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        savedFactory_ = AVAudioIODevice::factory();
    }
    void TearDown() override {
        InstrumentTest::TearDown();
        AVAudioIODevice::factory() = savedFactory_;
        BRSettings::setBufferLength(savedLength_);
    }
    ContainerFixture container_;
    AVAudioIODevice::Factory savedFactory_;
    BRSettings::BufferLength savedLength_ = BRSettings::bufferLength();
};
}  // namespace

// The instrument on the pulse device at the standalone's buffer length: a note given as MIDI
// sounds within 50 ms. The same at four times the length sounds later by as much as the larger
// buffer holds, and a click of a stream of the test's own, with the server's word for when it
// plays, is recorded then: so the recorder's clock is right.
TEST_F(RealtimePulse, ANoteSoundsWithin50Milliseconds) {
    const char* server = std::getenv("PULSE_SERVER");
    if (!server || !*server) GTEST_SKIP() << "needs a PulseAudio server (PULSE_SERVER unset; scripts/test starts one)";
    std::string why;
    auto device = RtAudioDevice::open(AudioDeviceBackend::pulse, &why);
    if (!device) GTEST_SKIP() << "the PulseAudio server " << server << " does not answer: " << why;
    const double rate = device->outputFormat()->sampleRate();
    MonitorRecorder recorder(rate, &why);
    if (!recorder.opened()) GTEST_SKIP() << "the default sink's monitor does not record: " << why;
    recorder.start();

    // The reference: a stream of the test's own with a 10 ms buffer. Its latency before a write
    // says when the written click plays.
    std::vector<double> clicks, clickDue;
    {
        const pa_sample_spec spec = monoFloat(rate);
        const auto bytes = [&](double seconds) {
            return static_cast<std::uint32_t>(static_cast<std::size_t>(rate * seconds) * sizeof(float));
        };
        const pa_buffer_attr attr{std::uint32_t(-1), bytes(0.010), std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1)};
        int error = 0;
        pa_simple* play = pa_simple_new(nullptr, "brindle-latency", PA_STREAM_PLAYBACK, nullptr, "click", &spec, nullptr,
                                        &attr, &error);
        ASSERT_TRUE(play) << pa_strerror(error);
        const std::vector<float> silence(static_cast<std::size_t>(rate * kFragment), 0.0f);
        const std::vector<float> click(silence.size(), 0.5f);
        const auto write = [&](const std::vector<float>& v, double seconds) {
            for (double t = 0; t < seconds; t += kFragment) pa_simple_write(play, v.data(), v.size() * sizeof(float), &error);
        };
        write(silence, 1.5);
        for (int i = 0; i < 5; ++i) {
            const pa_usec_t latency = pa_simple_get_latency(play, &error);
            const double at = now();
            write(click, kFragment);
            clicks.push_back(at);
            clickDue.push_back(at + double(latency) * 1e-6);
            write(silence, 0.2);
        }
        pa_simple_drain(play, &error);
        pa_simple_free(play);
    }

    AVAudioIODevice::factory() = [device] { return device; };
    BRManager::shutdown();  // a fresh engine takes the device
    makeConductor();
    quietEffects();
    set(BaseParameter::attack, 0);
    set(BaseParameter::verbEnable, 0);
    set(BaseParameter::delayEnable, 0);
    BRManager::setOutput(conductor->instrument->finalDCBlock);

    const auto standalone = standaloneBufferLength();
    const auto larger = BRSettings::BufferLength::fromRaw(standalone.rawValue() + 2).value();
    struct Run {
        BRSettings::BufferLength length;
        AUAudioFrameCount period = 0;
        double silenceBefore = 0;
        std::vector<double> notes;
    };
    std::vector<Run> runs{{standalone, 0, 0, {}}, {larger, 0, 0, {}}};
    for (auto& run : runs) {
        BRSettings::setBufferLength(run.length);
        BRManager::start();
        run.period = device->ioBufferFrames();
        sleepFor(1.0);  // the stream in its steady state
        run.silenceBefore = now();
        // The notes 0.8 s apart (past the end of the one before at the larger buffer), each a
        // fifth of a period later in the period than the one before: their waits for the next
        // render spread evenly over a period.
        const double period = run.period / rate;
        const double spacing = std::ceil(0.8 / period) * period + period / kNotes;
        const auto begin = Clock::now() + std::chrono::milliseconds(10);
        for (int i = 0; i < kNotes; ++i) {
            std::this_thread::sleep_until(begin + std::chrono::duration<double>(i * spacing));
            run.notes.push_back(now());
            conductor->receivedMIDINoteOn(69, 127, 0, std::nullopt, 0);
            sleepFor(0.3);
            conductor->receivedMIDINoteOff(69, 0, 0, std::nullopt, 0);
        }
        sleepFor(spacing - 0.3);
        BRManager::stop();
    }
    sleepFor(0.2);
    recorder.stop();

    // The reference click: the same recorder times it where its stream's server said, within
    // 15 ms (a 5 ms fragment, the server's render wait, under PipeWire a graph cycle more).
    std::vector<double> clickError;
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        const auto onset = onsets(recorder, {clicks[i]}, 0.5)[0];
        ASSERT_TRUE(onset) << "click " << i << " not recorded";
        clickError.push_back(clicks[i] + onset->latency - clickDue[i]);
    }
    std::printf("clicks recorded, from when their stream's latency said:");
    for (double e : clickError) std::printf(" %+.1f", e * 1e3);
    std::printf(" ms\n");
    EXPECT_LT(std::fabs(median(clickError)), 0.015) << "the recorder's clock is off";

    // A note waits for the next render (up to a period, evenly spread), then behind what the
    // stream holds: single notes spread over a period by design, and a late wake-up on a loaded
    // machine only adds. So the median stands for the program, and the largest is shown.
    std::vector<double> medians, periods;
    for (const auto& run : runs) {
        SCOPED_TRACE(testing::Message() << "buffer length " << run.length.samplesCount());
        const double period = run.period / rate;
        const std::size_t quiet = recorder.indexAt(run.silenceBefore), first = recorder.indexAt(run.notes.front());
        float noise = 0;
        for (std::size_t k = quiet; k < std::min(first, recorder.frames()); ++k)
            noise = std::max(noise, std::fabs(recorder.samples()[k]));
        EXPECT_LT(noise, kThreshold / 10) << "the silence before the first note";
        std::vector<double> latencies;
        const auto found = onsets(recorder, run.notes, 0.5);
        for (std::size_t i = 0; i < found.size(); ++i) {
            ASSERT_TRUE(found[i]) << "note " << i << ": no sound within 0.5 s, or sound already there";
            EXPECT_GT(found[i]->peak, 10 * kThreshold) << "note " << i;
            latencies.push_back(found[i]->latency);
        }
        medians.push_back(median(latencies));
        periods.push_back(period);
        std::printf("buffer length %u, period %u frames at %.0f Hz (%.1f ms): notes sound after", run.length.samplesCount(),
                    run.period, rate, period * 1e3);
        for (double l : latencies) std::printf(" %.1f", l * 1e3);
        std::printf(" ms; median %.1f ms (%.1f periods), largest %.1f ms\n", medians.back() * 1e3,
                    medians.back() / period, *std::max_element(latencies.begin(), latencies.end()) * 1e3);
        // The measure follows the buffer: the stream holds up to three periods (more than two
        // once the server took a request of it), and a note waits up to one more.
        EXPECT_GT(medians.back(), 1.5 * period);
        EXPECT_LT(medians.back(), 5 * period + 0.010);
    }
    EXPECT_LE(medians[0], 0.050) << "at the standalone's buffer length";
    EXPECT_GT(medians[1] - medians[0], periods[1] - periods[0]) << "four times the period, later by too little";
}
