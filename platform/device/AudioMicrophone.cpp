/*
 * Captures audio from an input device, or from a test generator, and hands it to a delegate at
 * 44,100 Hz. The device callback or generateLoop writes blocks into the ring through push;
 * deliverLoop, on its own thread, reads them out, resamples them if needed and calls the delegate.
 * The two sides share only atomic counters and the ring, so the device side takes no lock.
 * Starting and stopping are serialised by control_, and a session number tells a delivery thread
 * when its run is over. Threads are started after the shared state is reset, and the resampler is
 * freed only once its session has ended.
 */
#include "platform/device/AudioMicrophone.hpp"

#include <RtAudio.h>
#include <soxr.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/audiotoolbox/ScopedFlushToZero.hpp"
#include "platform/device/AudioDeviceSelector.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/device/RtAudioBackend.hpp"

namespace {
const os_log_t& microphoneLog() {
    static const os_log_t& log = os_log_create_lasting("platform.device", "microphone");
    return log;
}

// Guards testInput(), which a test may set from one thread while another starts a microphone.
std::mutex& testInputMutex() {
    static std::mutex m;
    return m;
}
std::optional<AudioMicrophone::TestInput>& testInput() {
    static std::optional<AudioMicrophone::TestInput> input;
    return input;
}


// The most frames taken from the ring at once, and also the distance between the channels in
// deliverLoop's buffers and the room offered to the resampler for each channel.
constexpr std::uint32_t kBlock = 4096;
constexpr std::uint32_t kGeneratedBlock = 512;
}  // namespace

// A running generator is not affected: start() takes its own copy under the same lock.
void AudioMicrophone::setTestInput(std::optional<TestInput> input) {
    std::lock_guard<std::mutex> lock(testInputMutex());
    testInput() = std::move(input);
}

AudioMicrophone::AudioMicrophone(std::weak_ptr<AudioMicrophoneDelegate> delegate) : delegate_(std::move(delegate)) {}

namespace {
// The microphone whose delivery thread this is, if any.
thread_local const AudioMicrophone* tDelivering = nullptr;

bool isCurrent(const std::thread& t) { return t.get_id() == std::this_thread::get_id(); }

// A thread cannot wait for itself: a retired delivery thread restarting the microphone from its
// delegate call stays retired until another thread joins it.
void joinIfOther(std::thread& t) {
    if (t.joinable() && !isCurrent(t)) t.join();
}
}  // namespace

// Stopping comes first because it may itself move the delivery thread into retired_, which the
// next lines then deal with.
AudioMicrophone::~AudioMicrophone() {
    stopFetchingAudio();
    if (isCurrent(retired_)) retired_.detach();  // destroyed from its own delegate call
    joinIfOther(retired_);
}

// From a delivery thread the lock is only tried: held elsewhere, it is a stop on its way (which
// waits for this thread), and the call gives way to it.
std::unique_lock<std::mutex> AudioMicrophone::controlLock() {
    // Callers must test owns_lock(), as the lock may come back not held. Blocking here on the
    // delivery thread would deadlock: stopLocked joins that thread while its caller holds
    // control_. tDelivering is compared with this microphone, so the delivery thread of another
    // one waits like any other thread.
    std::unique_lock<std::mutex> lock(control_, std::defer_lock);
    if (tDelivering == this) lock.try_lock();
    else lock.lock();
    return lock;
}

// On success rt_ holds a stream that is open but not yet started, and deviceRate_ and channels_
// describe it. On failure the reasons of the backends tried are joined into why, which must not be
// null. With the setting "null" there is nothing to try and the general text is used.
bool AudioMicrophone::openDevice(std::string* why) {
    std::vector<AudioDeviceBackend> order;
    try {
        order = AudioDeviceSelector::candidates(std::getenv("BRINDLE_AUDIO_BACKEND"));
    } catch (const std::invalid_argument&) {
        order = AudioDeviceSelector::candidates(nullptr);
    }
    std::string reasons;
    for (auto backend : order) {
        chooseJackServer(backend);
        try {
            auto rt = std::make_unique<RtAudio>(rtAudioApiOf(backend));
            rt->showWarnings(false);
            // RtAudio may settle on another API when the one asked for is not compiled in;
            // accepting it would break the order of the candidates.
            if (rt->getCurrentApi() != rtAudioApiOf(backend)) continue;
            const unsigned count = rt->getDeviceCount();
            std::optional<unsigned> pick;
            RtAudio::DeviceInfo info;
            for (unsigned i = 0; i < count; ++i) {
                RtAudio::DeviceInfo d;
                // A device that cannot be queried is passed over without giving up the whole
                // backend.
                try {
                    d = rt->getDeviceInfo(i);
                } catch (const RtAudioError&) {
                    continue;
                }
                if (!d.probed || d.inputChannels == 0) continue;
                // The first usable input is held until something better comes: the default input,
                // or on JACK the device named "system", which a later default does not displace.
                // If inputs 0 and 2 are usable and 2 is the default, 0 is picked first and then
                // replaced by 2.
                const bool better = !pick || (backend == AudioDeviceBackend::jack && d.name == "system") ||
                                    (d.isDefaultInput && !(backend == AudioDeviceBackend::jack && info.name == "system"));
                if (better) {
                    pick = i;
                    info = d;
                }
            }
            if (!pick) {
                reasons += (reasons.empty() ? "" : "; ") + AudioDeviceSelector::name(backend) + ": no input device";
                continue;
            }
            const auto& rates = info.sampleRates;
            // JACK takes the first listed rate. Elsewhere 44100 is kept if listed or if the list
            // is empty; a card listing 48000 and 96000 and preferring 48000 opens at 48000, and
            // start() then sets up a conversion.
            double rate = kSampleRate;
            if (backend == AudioDeviceBackend::jack && !rates.empty()) rate = rates.front();
            else if (!rates.empty() && std::find(rates.begin(), rates.end(), 44100u) == rates.end())
                rate = info.preferredSampleRate ? info.preferredSampleRate : rates.front();
            RtAudio::StreamParameters in;
            in.deviceId = *pick;
            // Two is also the size of the channel pointer arrays in callback, generateLoop and
            // deliverLoop.
            in.nChannels = std::min(2u, info.inputChannels);
            RtAudio::StreamOptions options;
            // callback depends on this layout: it finds each channel as one run of samples after
            // the other.
            options.flags = RTAUDIO_NONINTERLEAVED;
            options.streamName = "BrindleMicrophone";
            // openStream may change this to the period it really got. The value is not needed
            // afterwards, since each callback brings its own frame count.
            unsigned frames = 512;
            // Under PipeWire's JACK layer the graph runs the shortest period asked: the
            // microphone asks what the output stream does, so neither is refused its periods.
            if (backend == AudioDeviceBackend::jack)
                frames = askJackPeriod(backend, AudioDeviceSelector::requestedFrames(rate), rate);
            channels_ = in.nChannels;
            rt->openStream(nullptr, &in, RTAUDIO_FLOAT32, static_cast<unsigned>(rate), &frames,
                           &AudioMicrophone::callback, this, &options);
            if (!rt->isStreamOpen()) {
                reasons += (reasons.empty() ? "" : "; ") + AudioDeviceSelector::name(backend) + ": did not open";
                continue;
            }
            // The rate the stream reports goes before the one asked for, because the resampler's
            // ratio is built from it.
            deviceRate_ = rt->getStreamSampleRate() ? rt->getStreamSampleRate() : rate;
            rt_ = std::move(rt);
            return true;
        } catch (const RtAudioError& e) {
            reasons += (reasons.empty() ? "" : "; ") + AudioDeviceSelector::name(backend) + ": " + e.getMessage();
        }
    }
    *why = reasons.empty() ? "no audio backend with an input" : reasons;
    return false;
}

// The empty buffer of a failed start reaches the delegate after the control lock is released, so
// the delegate may start or stop the microphone from it.
void AudioMicrophone::startFetchingAudio() {
    bool started = false;
    {
        const auto lock = controlLock();
        if (!lock.owns_lock()) return;
        started = start();
    }
    // Runs on the caller's thread, not on a delivery thread. Giving way to another control call
    // returns earlier and delivers nothing.
    if (!started) deliverEmpty();
}

// Sets up the source, then the ring, the resampler and the delivery thread, and lets audio flow
// last. A microphone that is already fetching counts as started, so a second start changes
// nothing.
bool AudioMicrophone::start() {
    if (fetching_.load()) return true;
    joinIfOther(retired_);
    std::optional<TestInput> generated;
    {
        std::lock_guard<std::mutex> l(testInputMutex());
        generated = testInput();
    }
    std::string why;
    if (generated) {
        // A rate of zero or below becomes 44100, which keeps generateLoop's division by the rate
        // valid. Channel counts are brought to 1 or 2.
        deviceRate_ = generated->sampleRate > 0 ? generated->sampleRate : kSampleRate;
        channels_ = std::clamp<std::uint32_t>(generated->channels, 1, 2);
    } else if (!openDevice(&why)) {
        os_log_with_type(microphoneLog(), OSLogType::error, "The microphone could not be opened: " + why);
        return false;
    }
    // One lane of kRingFrames per channel, about 0.74 s at 44,100 Hz. Resetting it and the
    // counters without a lock relies on no writer or reader of the new session running yet.
    // dropped_ is not reset, so it counts on across starts.
    ring_.assign(std::size_t(channels_) * kRingFrames, 0.0f);
    written_.store(0);
    read_.store(0);
    callbacks_.store(0);
    if (deviceRate_ != kSampleRate) {
        soxr_error_t error = nullptr;
        // The split float format takes one pointer per channel, which matches the separate lanes
        // used everywhere here.
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        resampler_ = soxr_create(deviceRate_, kSampleRate, channels_, &error, &io, &quality, nullptr);
        if (error) resampler_ = nullptr;
    }
    // Both flags are set before the threads exist, because generateLoop would return at once on a
    // quit_ left over from the last stop.
    quit_.store(false);
    fetching_.store(true, std::memory_order_release);
    // The thread keeps this number by value. The first start runs as session 1, a stop moves the
    // counter to 2 and the next start to 3, so an old thread cannot mistake the new session for
    // its own.
    const std::uint64_t session = session_.fetch_add(1) + 1;
    delivery_ = std::thread([this, session, resampler = resampler_] { deliverLoop(session, resampler); });
    if (generated) {
        generator_ = std::thread([this, g = std::move(*generated)] { generateLoop(g); });
        return true;
    }
    try {
        rt_->startStream();
    } catch (const RtAudioError& e) {
        why = e.getMessage();
    }
    // Asked whether or not startStream threw, so a refusal without an exception is caught too.
    if (!rt_->isStreamRunning()) {
        os_log_with_type(microphoneLog(), OSLogType::error,
                         "The microphone could not be started: " + (why.empty() ? std::string("refused") : why));
        fetching_.store(false);
        quit_.store(true);
        // The session must end before the wake and the join: deliverLoop leaves only when it sees
        // the number changed.
        session_.fetch_add(1);
        wakeDelivery();
        delivery_.join();
        rt_->closeStream();
        rt_.reset();
        return false;
    }
    return true;
}

void AudioMicrophone::stopFetchingAudio() {
    const auto lock = controlLock();
    // Whether this is the delivery thread is asked under the lock, since start and stop replace
    // delivery_.
    if (lock.owns_lock()) stopLocked(isCurrent(delivery_));
}

// From the delivery thread itself the thread cannot be waited for: its session ends, so it
// returns as soon as the delegate does, touching nothing of the microphone's on the way.
void AudioMicrophone::stopLocked(bool fromDelivery) {
    // The exchange lets one call do the work; a stop without a start, or a second stop, returns
    // here. After that the order matters: end the session, silence the generator and the device so
    // that nothing pushes any more, wait for or retire the reader, and only then free the
    // resampler. Audio still in the ring is not delivered.
    if (!fetching_.exchange(false)) return;
    quit_.store(true);
    session_.fetch_add(1, std::memory_order_acq_rel);
    if (generator_.joinable()) generator_.join();
    if (rt_) {
        try {
            if (rt_->isStreamRunning()) rt_->abortStream();
            if (rt_->isStreamOpen()) rt_->closeStream();
        } catch (const RtAudioError& e) {
            os_log_with_type(microphoneLog(), OSLogType::error, "closing the microphone: " + e.getMessage());
        }
        rt_.reset();
    }
    wakeDelivery();
    if (fromDelivery) {
        // Assigning to a std::thread that is still joinable terminates the program, so an earlier
        // retired thread is joined first. It cannot be the current thread, which is still in
        // delivery_.
        joinIfOther(retired_);
        retired_ = std::move(delivery_);
    } else if (delivery_.joinable()) {
        delivery_.join();
    }
    // When called from the delegate, deliverLoop is still inside deliver, but it tests its session
    // before it uses the resampler again.
    if (resampler_) soxr_delete(static_cast<soxr_t>(resampler_));
    resampler_ = nullptr;
    deviceRate_ = 0;
    channels_ = 0;
}

// The list has one buffer of 0 bytes, with a frame count of 0 and a channel count of 1. Holding
// the locked pointer keeps the delegate alive during the call.
void AudioMicrophone::deliverEmpty() {
    if (auto d = delegate_.lock()) {
        auto list = AudioBufferListCreate(1);
        list->mBuffers[0].mDataByteSize = 0;
        d->microphoneHasBufferList(*this, list.get(), 0, 1);
    }
}

// Device side: copy, count, wake. No lock, no allocation.
void AudioMicrophone::push(const float* const* channels, std::uint32_t frames) {
    // The counters only grow within a session and are wrapped when indexing. With 33000 written
    // and 1000 read, 32000 frames are waiting: 512 more fit and start at index 232, while 1024
    // would make 33024, above 32768, and the whole block is dropped.
    const std::uint64_t w = written_.load(std::memory_order_relaxed);
    if (w - read_.load(std::memory_order_acquire) + frames > kRingFrames) {
        dropped_.fetch_add(frames, std::memory_order_relaxed);
    } else {
        for (std::uint32_t c = 0; c < channels_; ++c) {
            float* lane = ring_.data() + std::size_t(c) * kRingFrames;
            for (std::uint32_t i = 0; i < frames; ++i) lane[(w + i) % kRingFrames] = channels[c][i];
        }
        // Published after the samples are in place, so a reader that sees the new count also sees
        // the audio.
        written_.store(w + frames, std::memory_order_release);
    }
    // Counted even when the block was dropped, since it shows that the device is still calling.
    callbacks_.fetch_add(1, std::memory_order_release);
    // Without the mutex: a wake that slips past the reader's check costs it one short wait.
    wake_.notify_one();
}

void AudioMicrophone::wakeDelivery() {
    // Taking the mutex keeps the wake from falling between the reader's check and its sleep. The
    // session has to be advanced before this call.
    std::lock_guard<std::mutex> lock(wakeMutex_);
    wake_.notify_all();
}

int AudioMicrophone::callback(void*, void* input, unsigned int frames, double, unsigned int, void* self) {
    auto& m = *static_cast<AudioMicrophone*>(self);
    // A call without input is not counted in callbacks_, so a second of such calls is treated as a
    // silent device. Returning 0 keeps the stream running.
    if (!input) return 0;
    const float* channels[2];
    // With 512 frames, channel 0 starts at sample 0 and channel 1 at sample 512.
    for (std::uint32_t c = 0; c < m.channels_ && c < 2; ++c) channels[c] = static_cast<const float*>(input) + c * frames;
    m.push(channels, frames);
    return 0;
}

void AudioMicrophone::generateLoop(TestInput input) {
    // Starts as zeros, so an input without a generate function delivers silence.
    std::vector<float> memory(std::size_t(channels_) * kGeneratedBlock);
    float* channels[2] = {memory.data(), memory.data() + (channels_ > 1 ? kGeneratedBlock : 0)};
    const auto period = std::chrono::duration<double>(kGeneratedBlock / deviceRate_);
    auto next = std::chrono::steady_clock::now();
    while (!quit_.load()) {
        if (input.generate) input.generate(channels, channels_, kGeneratedBlock);
        push(channels, kGeneratedBlock);
        // Each deadline is built on the previous one rather than on the time of waking, so late
        // wakes do not add up. At 44,100 Hz a block lasts about 11.6 ms.
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        std::this_thread::sleep_until(next);
    }
}

void AudioMicrophone::deliver(AudioBufferList* list, const float* const* data, std::uint32_t channels,
                              std::uint32_t frames) {
    auto d = delegate_.lock();
    // Zero frames are held back because an empty delivery tells the delegate that no audio is
    // coming; a resampler that has made no output yet must not look like that.
    if (!d || frames == 0) return;
    // Each buffer points straight at the caller's memory, one channel of 4-byte floats: 512 frames
    // are 2048 bytes. deliverLoop reuses that memory, so the pointers hold good only during the
    // delegate's call.
    for (std::uint32_t c = 0; c < channels; ++c) list->mBuffers[c] = {1, frames * 4u, const_cast<float*>(data[c])};
    d->microphoneHasBufferList(*this, list, frames, channels);
}

void AudioMicrophone::deliverLoop(std::uint64_t session, void* resampler) {
    tDelivering = this;
    ScopedFlushToZero ftz;
    // Kept as a copy because a stop made from the delegate sets channels_ to 0 while this thread
    // is still in the loop.
    const std::uint32_t C = channels_;
    std::vector<float> in(std::size_t(C) * kBlock), out(std::size_t(C) * kBlock);
    const AudioBufferListPtr list = AudioBufferListCreate(C);
    // Checked after every delegate call: a stop or restart from it ends this thread's session.
    const auto over = [&] { return session_.load(std::memory_order_acquire) != session; };
    auto lastProgress = std::chrono::steady_clock::now();
    std::uint64_t seenCallbacks = 0;
    bool lost = false;
    while (!over()) {
        const std::uint64_t r = read_.load(std::memory_order_relaxed);
        const std::uint64_t available = written_.load(std::memory_order_acquire) - r;
        if (available == 0) {
            const std::uint64_t calls = callbacks_.load(std::memory_order_acquire);
            const auto now = std::chrono::steady_clock::now();
            if (calls != seenCallbacks) {
                seenCallbacks = calls;
                lastProgress = now;
            } else if (!lost && now - lastProgress > std::chrono::seconds(1)) {
                // Gives one log line and one empty delivery for each silence; the flag is cleared
                // when audio arrives again.
                lost = true;
                os_log_with_type(microphoneLog(), OSLogType::error, "The microphone stopped delivering audio");
                deliverEmpty();
                if (over()) return;
            }
            std::unique_lock<std::mutex> lock(wakeMutex_);
            // The 20 ms limit covers a wake from push that was missed, and brings the loop back to
            // the silence check when the device sends no wakes at all.
            wake_.wait_for(lock, std::chrono::milliseconds(20), [&] {
                return over() || written_.load(std::memory_order_acquire) != r;
            });
            continue;
        }
        lost = false;
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(available, kBlock));
        for (std::uint32_t c = 0; c < C; ++c) {
            const float* lane = ring_.data() + std::size_t(c) * kRingFrames;
            for (std::uint32_t i = 0; i < n; ++i) in[c * kBlock + i] = lane[(r + i) % kRingFrames];
        }
        // The room is given back once the frames are copied and before the delegate runs, so a
        // slow delegate does not keep these slots from the device.
        read_.store(r + n, std::memory_order_release);
        const float* ins[2] = {in.data(), in.data() + (C > 1 ? kBlock : 0)};
        if (!resampler) {
            deliver(list.get(), ins, C, n);
            continue;
        }
        // The converter takes what its output room allows; the rest goes round again.
        std::size_t consumed = 0;
        // From 22050 Hz, 4096 frames become about 8192, twice the output room, so the block takes
        // more than one round and more than one delivery. From 48000 Hz it gives about 3763 and
        // fits in one.
        while (consumed < n) {
            const float* from[2] = {ins[0] + consumed, ins[1] + consumed};
            float* to[2] = {out.data(), out.data() + (C > 1 ? kBlock : 0)};
            std::size_t done = 0, made = 0;
            // An error from the converter gives up the rest of this block; the loop goes on with
            // the next one.
            if (soxr_process(static_cast<soxr_t>(resampler), from, n - consumed, &done, to, kBlock, &made)) break;
            consumed += done;
            const float* made2[2] = {to[0], to[1]};
            deliver(list.get(), made2, C, static_cast<std::uint32_t>(made));
            if (over()) return;  // the resampler may be gone
            // With nothing taken and nothing made, another round would repeat forever.
            if (done == 0 && made == 0) break;
        }
    }
}
