/*
 * Plays a queue of buffers and file segments on a render thread while other threads schedule,
 * pause and stop. Scheduling calls edit items_ under scheduleMutex_ and publish a copy; renderBus
 * walks that copy with its own cursor (item_, frame_) and does not take the mutex. Two epoch
 * counters in the copy tell the render side when to reset its cursor or its clock. Finished and
 * cut items are reported back as ids, and a polling thread turns these into completion calls.
 */
#include "platform/avfoundation/AVAudioPlayerNode.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <thread>

#include "platform/avfoundation/AVAudioChannelMapping.hpp"
#include "platform/avfoundation/AVAudioRateConverter.hpp"
#include "platform/foundation/NSException.hpp"

namespace {
// One thread runs the completion handlers of every player node; it polls, so the render thread
// never has to wake it.
class CompletionThread {
public:
    static CompletionThread& shared() {
        static CompletionThread thread;
        return thread;
    }
    void add(const std::weak_ptr<AVAudioPlayerNode>& node) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& n : nodes_)
            if (!n.owner_before(node) && !node.owner_before(n)) return;
        nodes_.push_back(node);
    }
    ~CompletionThread() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // quit_ is set under the mutex, so the loop sees it at its next check, and the join
            // keeps the members alive until the thread has left them.
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    CompletionThread() : thread_([this] { run(); }) {}
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!quit_) {
            wake_.wait_for(lock, std::chrono::milliseconds(1));
            // The handlers run on a copy with the mutex released, because a handler may schedule
            // another buffer and so call add, which takes the same mutex.
            std::vector<std::weak_ptr<AVAudioPlayerNode>> nodes = nodes_;
            lock.unlock();
            for (const auto& weak : nodes)
                if (auto node = weak.lock()) node->deliverCompletions();
            lock.lock();
            std::erase_if(nodes_, [](const auto& n) { return n.expired(); });
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::weak_ptr<AVAudioPlayerNode>> nodes_;
    bool quit_ = false;
    // Declared last so that the mutex, the condition variable and the list are constructed before
    // the thread starts to use them.
    std::thread thread_;
};

void checkBuffer(const std::shared_ptr<AVAudioPCMBuffer>& buffer) {
    // Interleaved mono passes, since with one channel both layouts are the same in memory.
    if (!buffer || !buffer->floatChannelData() || (buffer->format()->isInterleaved() && buffer->format()->channelCount() > 1))
        NSException::raise(NSInvalidArgumentException, "the player node plays deinterleaved float buffers only");
}
}  // namespace

AVAudioPlayerNode::AVAudioPlayerNode() = default;
AVAudioPlayerNode::~AVAudioPlayerNode() = default;

double AVAudioPlayerNode::outputRate() const {
    auto f = outputFormat(0);
    return f ? f->sampleRate() : 0;
}

// Converts a sample time to the node's output rate: 24000 at 48000 Hz becomes 22050 at 44100 Hz.
// When either rate is zero or both are equal, the number passes through as it is.
std::int64_t AVAudioPlayerNode::outputFrames(const AVAudioTime& time) const {
    const double rate = outputRate(), from = time.sampleRate();
    if (rate > 0 && from > 0 && from != rate)
        return std::llround(static_cast<double>(time.sampleTime()) * rate / from);
    return time.sampleTime();
}

namespace {
std::shared_ptr<AVAudioPCMBuffer> atRate(std::shared_ptr<AVAudioPCMBuffer> buffer, double rate) {
    if (rate > 0 && buffer->format()->sampleRate() != rate) return AVAudioRateConverter::convert(*buffer, rate);
    return buffer;
}
}  // namespace

void AVAudioPlayerNode::scheduleBuffer(std::shared_ptr<AVAudioPCMBuffer> buffer) {
    checkBuffer(buffer);
    add(atRate(std::move(buffer), outputRate()), nullptr, nullptr, 0, AVAudioPlayerNodeCompletionCallbackType::dataConsumed,
        nullptr);
}

void AVAudioPlayerNode::scheduleBuffer(std::shared_ptr<AVAudioPCMBuffer> buffer, const std::shared_ptr<AVAudioTime>& at,
                                       std::uint32_t options, AVAudioPlayerNodeCompletionCallbackType callbackType,
                                       CompletionHandler completionHandler) {
    checkBuffer(buffer);
    add(atRate(std::move(buffer), outputRate()), nullptr, at, options, callbackType, std::move(completionHandler));
}

void AVAudioPlayerNode::scheduleBuffer(std::shared_ptr<AVAudioPCMBuffer> buffer, const std::shared_ptr<AVAudioTime>& at,
                                       std::uint32_t options, PlainCompletionHandler completionHandler) {
    CompletionHandler handler;
    if (completionHandler)
        handler = [h = std::move(completionHandler)](AVAudioPlayerNodeCompletionCallbackType) { h(); };
    scheduleBuffer(std::move(buffer), at, options, AVAudioPlayerNodeCompletionCallbackType::dataConsumed,
                   std::move(handler));
}

void AVAudioPlayerNode::scheduleFile(AVAudioFile& file) {
    // The file length is wider than a frame count, so it is limited to the range of 32 bits before
    // the cast.
    scheduleSegment(file, 0, static_cast<AVAudioFrameCount>(std::clamp<AVAudioFramePosition>(file.length(), 0, 0xFFFFFFFF)),
                    nullptr, AVAudioPlayerNodeCompletionCallbackType::dataConsumed, nullptr);
}

void AVAudioPlayerNode::scheduleSegment(AVAudioFile& file, AVAudioFramePosition startingFrame,
                                        AVAudioFrameCount frameCount, const std::shared_ptr<AVAudioTime>& at,
                                        AVAudioPlayerNodeCompletionCallbackType callbackType,
                                        CompletionHandler completionHandler) {
    auto stream = AVAudioSegmentStream::create(file, startingFrame, frameCount, outputRate());
    add(nullptr, std::move(stream), at, 0, callbackType, std::move(completionHandler));
}

void AVAudioPlayerNode::prepareForRendering(AUAudioFrameCount, bool offline) { offline_.store(offline); }

void AVAudioPlayerNode::prepare(AVAudioFrameCount frameCount) {
    std::vector<std::shared_ptr<AVAudioSegmentStream>> streams;
    {
        std::lock_guard<std::mutex> lock(scheduleMutex_);
        for (const auto& item : items_)
            if (item.stream) streams.push_back(item.stream);
    }
    // The mutex covers only the copying of the pointers, so prefilling does not hold up a thread
    // that wants to schedule or stop.
    for (const auto& s : streams) s->prefill(frameCount);
}

void AVAudioPlayerNode::add(std::shared_ptr<AVAudioPCMBuffer> buffer, std::shared_ptr<AVAudioSegmentStream> stream,
                            const std::shared_ptr<AVAudioTime>& at, std::uint32_t options,
                            AVAudioPlayerNodeCompletionCallbackType type, CompletionHandler handler) {
    // shared_from_this needs the node to be owned by a shared_ptr, so a node passed a handler
    // cannot live on the stack. The call comes before scheduleMutex_ is taken, so the two mutexes
    // are not held together here.
    if (handler) CompletionThread::shared().add(std::static_pointer_cast<AVAudioPlayerNode>(shared_from_this()));
    std::lock_guard<std::mutex> lock(scheduleMutex_);
    if (options & (AVAudioPlayerNodeBufferInterrupts | AVAudioPlayerNodeBufferInterruptsAtLoop)) {
        // The cut comes before the new item is queued, so the new item survives it. The raised
        // epoch sends the render cursor back to index 0, where that item now stands.
        cutAll();
        ++itemsEpoch_;
    }
    Item item;
    item.buffer = std::move(buffer);
    item.stream = std::move(stream);
    item.hasTime = at && at->isSampleTimeValid();
    item.at = item.hasTime ? outputFrames(*at) : 0;
    item.loops = (options & AVAudioPlayerNodeBufferLoops) != 0;
    item.id = nextId_++;
    // The handler is kept apart from the item under the same id, so it outlives a cut that clears
    // items_.
    if (handler) pending_.push_back({item.id, std::move(handler), type});
    items_.push_back(std::move(item));
    publishLocked();
}

void AVAudioPlayerNode::cutAll() {
    // Ids rise in queue order, so the last one covers the whole queue. Raising cutThrough_ to it
    // makes the handlers of all cut items due.
    if (!items_.empty()) cutThrough_ = std::max(cutThrough_, items_.back().id);
    for (const auto& item : items_)
        if (item.stream) item.stream->cancel();
    items_.clear();
}

// The caller holds scheduleMutex_. The render side gets its own copy of the list, and its cursor
// is an index into it, so items may leave items_ only together with a new itemsEpoch_.
void AVAudioPlayerNode::publishLocked() {
    schedule_.publish(std::make_unique<Schedule>(Schedule{items_, itemsEpoch_, playEpoch_}));
}

void AVAudioPlayerNode::play() {
    hasRequestedStart_.store(false);
    playing_.store(true);
}

void AVAudioPlayerNode::play(const std::shared_ptr<AVAudioTime>& at) {
    if (at && at->isSampleTimeValid()) {
        // The time is stored before the flag, and playing_ comes last, so a cycle that sees the
        // node playing also sees the request. It is used when the player's clock starts, not when
        // it resumes from a pause.
        requestedStart_.store(outputFrames(*at));
        hasRequestedStart_.store(true);
    } else {
        hasRequestedStart_.store(false);
    }
    playing_.store(true);
}

void AVAudioPlayerNode::pause() { playing_.store(false); }

void AVAudioPlayerNode::stop() {
    playing_.store(false);
    std::lock_guard<std::mutex> lock(scheduleMutex_);
    cutAll();
    ++itemsEpoch_;
    // The new play epoch makes the next cycle forget the old clock, so a later play starts player
    // time afresh, whereas pause keeps it.
    ++playEpoch_;
    hasPlayerTime_.store(false);
    paused_.store(false);
    publishLocked();
}

// Null until a cycle has been rendered while playing. With a player start of 1000, node time 1500
// gives player time 500; during a pause the answer stays at the frame where the pause began.
std::shared_ptr<AVAudioTime> AVAudioPlayerNode::playerTime(const AVAudioTime& nodeTime) const {
    if (!hasPlayerTime_.load() || !nodeTime.isSampleTimeValid()) return nullptr;
    const double rate = outputFormat(0)->sampleRate();
    if (paused_.load()) return AVAudioTime::withSampleTime(pausedAt_.load(), rate);
    return AVAudioTime::withSampleTime(outputFrames(nodeTime) - playerStart_.load(), rate);
}

std::shared_ptr<AVAudioTime> AVAudioPlayerNode::nodeTime(const AVAudioTime& playerTime) const {
    if (!hasPlayerTime_.load() || !playerTime.isSampleTimeValid()) return nullptr;
    return AVAudioTime::withSampleTime(outputFrames(playerTime) + playerStart_.load(), outputFormat(0)->sampleRate());
}

void AVAudioPlayerNode::deliverCompletions() {
    std::vector<Pending> due;
    {
        std::lock_guard<std::mutex> lock(scheduleMutex_);
        // An item is done when it was cut or when it played to its end. If 3 was cut through and 5
        // finished, the handlers of all ids up to 5 are due.
        const std::uint64_t through = std::max(cutThrough_, finishedThrough_.load(std::memory_order_acquire));
        auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                           [&](const Pending& p) { return p.id > through; });
        std::move(split, pending_.end(), std::back_inserter(due));
        pending_.erase(split, pending_.end());
    }
    // Called without the mutex, so a handler can schedule on the same node. The stable partition
    // keeps handlers in the order of their items.
    for (auto& p : due) p.handler(p.type);
}

OSStatus AVAudioPlayerNode::renderBus(const AVAudioRenderPull&, NSUInteger, const AudioTimeStamp& ts,
                                      AUAudioFrameCount frames, AudioBufferList* out) {
    // The output starts silent, so the early return, the waits before timed items and a short
    // queue need no filling of their own.
    AVAudioSilence(out, frames);
    const Schedule* schedule = schedule_.begin();
    const auto nodeNow = static_cast<std::int64_t>(ts.mSampleTime);
    if (schedule) {
        // The epochs are compared before the playing check, so a stop or an interrupt also takes
        // effect on a paused node.
        if (schedule->playEpoch != renderPlayEpoch_) {
            renderPlayEpoch_ = schedule->playEpoch;
            renderStarted_ = false;
        }
        if (schedule->itemsEpoch != renderItemsEpoch_) {
            renderItemsEpoch_ = schedule->itemsEpoch;
            item_ = 0;
            frame_ = 0;
            itemStarted_ = false;
        }
    }
    const bool playing = playing_.load(std::memory_order_relaxed);
    if (!playing) {
        // Only the first cycle after a pause records the position. Started at 1000 and paused at
        // node time 5000, the player stands at 4000; resuming at 9000 moves the start to 5000, so
        // it goes on from 4000.
        if (renderStarted_ && !paused_.load(std::memory_order_relaxed)) {
            pausedAt_.store(nodeNow - playerStart_.load(std::memory_order_relaxed));
            paused_.store(true);
        }
        schedule_.end();
        return noErr;
    }
    if (!renderStarted_) {
        playerStart_.store(hasRequestedStart_.load() ? requestedStart_.load() : nodeNow);
        renderStarted_ = true;
        paused_.store(false);
        hasPlayerTime_.store(true);
    } else if (paused_.load(std::memory_order_relaxed)) {
        playerStart_.store(nodeNow - pausedAt_.load());
        paused_.store(false);
    }
    const std::int64_t player = nodeNow - playerStart_.load(std::memory_order_relaxed);
    AUAudioFrameCount done = 0;
    // A start that lies ahead leaves the first part of the cycle silent: with player at -100 and
    // 512 frames, audio begins at frame 100.
    if (player < 0) done = static_cast<AUAudioFrameCount>(std::min<std::int64_t>(frames, -player));
    const float volume = volume_.load(std::memory_order_relaxed);
    const float pan = std::clamp(pan_.load(std::memory_order_relaxed), -1.0f, 1.0f);
    while (schedule && done < frames && item_ < schedule->items.size()) {
        const Item& it = schedule->items[item_];
        if (!itemStarted_) {
            const std::int64_t p = player + done;
            // Item times are in player time. With player at 512 and an item at 600, the first 88
            // frames stay silent. An item beyond this cycle uses up the rest of it and is checked
            // again in the next; one already due starts now from its first frame.
            if (it.hasTime && p < it.at) {
                done += static_cast<AUAudioFrameCount>(std::min<std::int64_t>(frames - done, it.at - p));
                continue;
            }
            itemStarted_ = true;
        }
        const std::uint32_t sources = it.buffer ? it.buffer->format()->channelCount() : it.stream->channels();
        const AVAudioFrameCount length =
            it.buffer ? it.buffer->frameLength()
                      : static_cast<AVAudioFrameCount>(std::clamp<std::int64_t>(it.stream->length(), 0, 0xFFFFFFFF));
        // Writes source channel `source`'s frames to every output channel that plays it.
        auto emit = [&](std::uint32_t source, const float* from, AVAudioFrameCount n, AVAudioFrameCount offset) {
            for (UInt32 c = 0; c < out->mNumberBuffers; ++c) {
                // A mono source feeds every output channel, while other sources go channel to
                // channel, and an output without a matching source stays silent.
                if ((sources == 1 ? 0 : c) != source) continue;
                float gain = volume;
                // Pan only lowers the far side: 0.5 gives the left a factor of 0.5 and the right
                // 1. It applies to stereo output alone.
                if (out->mNumberBuffers == 2) gain *= c == 0 ? std::min(1.0f, 1.0f - pan) : std::min(1.0f, 1.0f + pan);
                float* to = static_cast<float*>(out->mBuffers[c].mData) + done + offset;
                if (gain == 1.0f)
                    std::memcpy(to, from, n * sizeof(float));
                else
                    for (AVAudioFrameCount i = 0; i < n; ++i) to[i] = from[i] * gain;
            }
        };
        if (frame_ < length) {
            const AVAudioFrameCount n = std::min<AVAudioFrameCount>(frames - done, length - frame_);
            if (it.buffer) {
                for (std::uint32_t s = 0; s < sources; ++s) emit(s, it.buffer->floatChannelData()[s] + frame_, n, 0);
            } else {
                // Offline a call may ask for more than the ring holds: it takes half a ring at a time,
                // so the reader refills behind it.
                const bool offline = offline_.load(std::memory_order_relaxed);
                bool underran = false;
                for (AVAudioFrameCount at = 0; at < n;) {
                    const AVAudioFrameCount m =
                        offline ? std::min<AVAudioFrameCount>(n - at, AVAudioSegmentStream::kRingFrames / 2) : n - at;
                    const std::int64_t from = frame_ + at;
                    if (offline && !it.stream->holds(from + m)) {
                        // Exact output matters more than time; bounded, so a stuck read cannot hang it.
                        AVAudioSegmentStream::wakeReader();
                        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
                        while (!it.stream->holds(from + m) && std::chrono::steady_clock::now() < deadline)
                            std::this_thread::yield();
                    }
                    const auto into = [&](std::uint32_t source, const float* data, AVAudioFrameCount count,
                                          AVAudioFrameCount offset) { emit(source, data, count, at + offset); };
                    // Fewer frames than asked for count as an underrun. The stream still advances
                    // by the full amount, so later audio keeps its place in time instead of being
                    // delayed.
                    underran |= it.stream->available(from, m, into) < m;
                    it.stream->advance(from + m);
                    at += m;
                }
                if (underran) underruns_.fetch_add(1, std::memory_order_relaxed);
            }
            done += n;
            frame_ += n;
        }
        if (frame_ >= length) {
            frame_ = 0;
            // A looping item starts over in the same cycle, without checking its time again, and
            // holds back the items behind it until it is cut. The length test keeps an empty
            // looping item from spinning here forever.
            if (it.loops && length > 0) continue;
            // The release pairs with the acquire in deliverCompletions. The render thread only
            // stores the id and leaves the handler call to the polling thread.
            finishedThrough_.store(it.id, std::memory_order_release);
            ++item_;
            itemStarted_ = false;
        }
    }
    schedule_.end();
    return noErr;
}
