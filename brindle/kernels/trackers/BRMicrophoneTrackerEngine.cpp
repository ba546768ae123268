/*
 * Captured buffers cross from the microphone's thread to the main queue as plain sample copies,
 * and the pitch computation runs there, one buffer after another on the same tracker state. The
 * receiver holds the engine weakly and the tracker strongly: a block still queued when the engine
 * goes has a live tracker to run on, then finds no engine to write to. The tracker and receiver
 * must be complete before the microphone that delivers to them is made.
 */
#include "brindle/kernels/trackers/BRMicrophoneTrackerEngine.hpp"

#include <algorithm>
#include <vector>

#include "platform/foundation/DispatchQueue.hpp"
#include "platform/soundpipe/sp_ptrack.hpp"

struct BRMicrophoneTrackerEngine::Tracker {
    sp_data* sp = nullptr;
    sp_ptrack* ptrack = nullptr;
    ~Tracker() {
        if (ptrack) sp_ptrack_destroy(&ptrack);
        if (sp) sp_destroy(&sp);
    }
};

class BRMicrophoneTrackerEngine::Receiver : public AudioMicrophoneDelegate {
public:
    Receiver(std::weak_ptr<BRMicrophoneTrackerEngine> engine, std::shared_ptr<Tracker> tracker)
        : engine_(std::move(engine)), tracker_(std::move(tracker)) {}

    void microphoneHasBufferList(AudioMicrophone&, const AudioBufferList* list, std::uint32_t frames,
                                 std::uint32_t) override {
        std::vector<float> samples;
        if (list && list->mNumberBuffers > 0 && list->mBuffers[0].mData) {
            // The smaller of the announced frames and what the buffer holds: 512 frames over 1,024
            // bytes copy 256 samples.
            const std::uint32_t n = std::min<std::uint32_t>(frames, list->mBuffers[0].mDataByteSize / sizeof(float));
            const auto* first = AudioBufferListChannel(list, 0);
            samples.assign(first, first + n);
        }
        // Posted even without samples: the loop then runs zero times and the initial zeros are
        // what gets stored.
        DispatchQueue::main().async([engine = engine_, tracker = tracker_, samples = std::move(samples)]() mutable {
            float frequency = 0.0f, amplitude = 0.0f;
            for (float& x : samples) sp_ptrack_compute(tracker->sp, tracker->ptrack, &x, &frequency, &amplitude);
            if (auto self = engine.lock()) {
                self->setFrequency(frequency);
                self->setAmplitude(amplitude);
            }
        });
    }

private:
    std::weak_ptr<BRMicrophoneTrackerEngine> engine_;
    std::shared_ptr<Tracker> tracker_;
};

std::shared_ptr<BRMicrophoneTrackerEngine> BRMicrophoneTrackerEngine::initWithHopSize(std::uint32_t hopSize,
                                                                                     std::uint32_t peakCount) {
    std::shared_ptr<BRMicrophoneTrackerEngine> engine(new BRMicrophoneTrackerEngine());
    engine->tracker_ = std::make_shared<Tracker>();
    sp_create(&engine->tracker_->sp);
    engine->tracker_->sp->sr = 44100;
    engine->tracker_->sp->nchan = 1;
    sp_ptrack_create(&engine->tracker_->ptrack);
    sp_ptrack_init(engine->tracker_->sp, engine->tracker_->ptrack, hopSize, peakCount);
    engine->receiver_ = std::make_shared<Receiver>(engine, engine->tracker_);
    engine->microphone_ = std::make_unique<AudioMicrophone>(engine->receiver_);
    return engine;
}

// Ends the microphone while the receiver and tracker members still exist.
BRMicrophoneTrackerEngine::~BRMicrophoneTrackerEngine() { microphone_.reset(); }

void BRMicrophoneTrackerEngine::start() { microphone_->startFetchingAudio(); }

void BRMicrophoneTrackerEngine::stop() { microphone_->stopFetchingAudio(); }
