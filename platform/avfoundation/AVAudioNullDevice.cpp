/*
 * Drives a render callback from its own thread at the pace a sound card would. start launches the
 * loop, each turn stamps and renders one cycle and then sleeps until the next deadline, and stop
 * clears running_ and joins. running_ is the only signal between the two sides.
 */
#include "platform/avfoundation/AVAudioNullDevice.hpp"

#include <chrono>

#include "platform/audiotoolbox/HostTime.hpp"
#include "platform/audiotoolbox/ScopedFlushToZero.hpp"

AVAudioNullDevice::AVAudioNullDevice(double sampleRate, AVAudioChannelCount channels, AUAudioFrameCount frames)
    : format_(AVAudioFormat::standard(sampleRate, channels)), frames_(frames) {}

AVAudioNullDevice::~AVAudioNullDevice() { stop(); }

void AVAudioNullDevice::start(RenderCallback callback) {
    // The exchange makes a second start without effect while the loop runs, so thread_ is not
    // assigned over a joinable thread.
    if (running_.exchange(true)) return;
    thread_ = std::thread([this, cb = std::move(callback)] {
        ScopedFlushToZero ftz;
        const AVAudioChannelCount channels = format_->channelCount();
        auto output = AudioBufferListCreate(channels, frames_ * 4);
        auto input = AudioBufferListCreate(channels, frames_ * 4);
        const auto period = std::chrono::duration<double>(frames_ / format_->sampleRate());
        auto next = std::chrono::steady_clock::now();
        double sampleTime = 0;
        while (running_.load(std::memory_order_acquire)) {
            AudioTimeStamp ts;
            ts.mSampleTime = sampleTime;
            ts.mHostTime = mach_absolute_time();
            ts.mRateScalar = 1;
            ts.mFlags = kAudioTimeStampSampleHostTimeValid | kAudioTimeStampRateScalarValid;
            // The sizes are set again for each cycle, so a callback that shortened them does not
            // affect the next one.
            for (UInt32 c = 0; c < channels; ++c) output->mBuffers[c].mDataByteSize = frames_ * 4;
            cb(frames_, output.get(), input.get(), ts);
            sampleTime += frames_;
            cycles_.fetch_add(1, std::memory_order_relaxed);
            // Deadlines add up from the first one, not from the time of waking, so the callback's
            // own duration causes no drift. 512 frames at 44100 Hz are about 11.6 ms.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    });
}

void AVAudioNullDevice::stop() {
    if (!running_.exchange(false)) return;
    if (thread_.joinable()) thread_.join();
}
