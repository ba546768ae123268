#pragma once
// The platform's player node: a source with no inputs whose one output bus takes the format of the
// connection made from it. Decided here where the platform is left open:
// - The player's timeline (player time) counts output frames from the moment the node plays:
//   `play()` starts it on the first frame of the next render cycle, `play(at:)` on the given node
//   sample time (a time with only a host time starts at the next cycle). `pause()` freezes it and
//   keeps the schedule; `stop()` drops the schedule and the player time becomes none.
// - Sample times count output frames; a time given at another rate (a graph's, for a node that
//   plays a file at the file's rate) is rescaled to them.
// - An item scheduled with a sample time starts on that player frame (silence until then); an
//   item without one follows the one before it. The interrupts option drops what is still
//   scheduled; the loops option repeats the buffer until it is interrupted or stopped.
// - Segments stream from disk (AVAudioSegmentStream.hpp): a reader thread fills a ring ahead of
//   the play position through a file object of the segment's own (a file that cannot be opened
//   again throws its NSError and schedules nothing); `prepare` fills the first frames of what is
//   scheduled on the caller's thread. A render that finds the ring short plays silence for the
//   missing frames and counts an under-run (`underruns`); in offline manual rendering, where
//   the caller asks for exact output rather than output on time, it waits for the reader.
// - Items at another rate than the output's are converted: a buffer when it is scheduled, a
//   segment as it is read. A mono item sounds on every output channel, otherwise channel i plays
//   on channel i.
// - Completion handlers run once per item on the platform completion thread (never the caller's
//   or the render thread): when the item's last frame has rendered, or when a stop or an
//   interrupting schedule cuts it short.
// - `volume` scales every channel; `pan` (−1…1) lowers the far side of a stereo output linearly.
// Rendering neither allocates nor locks.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/avfoundation/AVAudioNode.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"
#include "platform/avfoundation/AVAudioRenderHandoff.hpp"
#include "platform/avfoundation/AVAudioSegmentStream.hpp"
#include "platform/avfoundation/AVAudioTime.hpp"

enum AVAudioPlayerNodeBufferOptions : std::uint32_t {
    AVAudioPlayerNodeBufferLoops = 1,
    AVAudioPlayerNodeBufferInterrupts = 2,
    AVAudioPlayerNodeBufferInterruptsAtLoop = 4,
};

enum class AVAudioPlayerNodeCompletionCallbackType : int {
    dataConsumed = 0,
    dataRendered = 1,
    dataPlayedBack = 2,
};

class AVAudioPlayerNode : public AVAudioNode {
public:
    using CompletionHandler = std::function<void(AVAudioPlayerNodeCompletionCallbackType)>;
    using PlainCompletionHandler = std::function<void()>;

    AVAudioPlayerNode();
    ~AVAudioPlayerNode() override;

    NSUInteger numberOfInputs() const override { return 0; }
    std::string description() const override { return describe("AVAudioPlayerNode"); }

    // A buffer that is not deinterleaved float is refused (NSInvalidArgumentException).
    void scheduleBuffer(std::shared_ptr<AVAudioPCMBuffer> buffer);
    void scheduleBuffer(std::shared_ptr<AVAudioPCMBuffer> buffer, const std::shared_ptr<AVAudioTime>& at,
                        std::uint32_t options, AVAudioPlayerNodeCompletionCallbackType callbackType,
                        CompletionHandler completionHandler);
    void scheduleBuffer(std::shared_ptr<AVAudioPCMBuffer> buffer, const std::shared_ptr<AVAudioTime>& at,
                        std::uint32_t options, PlainCompletionHandler completionHandler);
    // The whole file from its first frame.
    void scheduleFile(AVAudioFile& file);
    void scheduleSegment(AVAudioFile& file, AVAudioFramePosition startingFrame, AVAudioFrameCount frameCount,
                         const std::shared_ptr<AVAudioTime>& at, AVAudioPlayerNodeCompletionCallbackType callbackType,
                         CompletionHandler completionHandler);
    void play();
    void play(const std::shared_ptr<AVAudioTime>& at);
    void pause();
    void stop();
    void reset() { stop(); }
    // Reads the first frames of the scheduled segments now, so the play starts without waiting.
    void prepare(AVAudioFrameCount frameCount);
    // Render cycles in which a segment's data was not read in time.
    std::uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
    bool isPlaying() const { return playing_.load(); }

    // None without a player time (never played, or stopped).
    std::shared_ptr<AVAudioTime> playerTime(const AVAudioTime& nodeTime) const;
    std::shared_ptr<AVAudioTime> nodeTime(const AVAudioTime& playerTime) const;

    float volume() const { return volume_.load(); }
    void setVolume(float volume) { volume_.store(volume); }
    float pan() const { return pan_.load(); }
    void setPan(float pan) { pan_.store(pan); }

    OSStatus renderBus(const AVAudioRenderPull& pull, NSUInteger bus, const AudioTimeStamp& ts,
                       AUAudioFrameCount frames, AudioBufferList* out) override;

    // Completion thread: runs the handlers that fell due.
    void deliverCompletions();

protected:
    void prepareForRendering(AUAudioFrameCount maxFrames, bool offline) override;

private:
    struct Item {
        std::shared_ptr<AVAudioPCMBuffer> buffer;
        std::shared_ptr<AVAudioSegmentStream> stream;  // instead of a buffer
        std::int64_t at = 0;
        bool hasTime = false;
        bool loops = false;
        std::uint64_t id = 0;
    };
    struct Schedule {
        std::vector<Item> items;
        std::uint64_t itemsEpoch = 0;  // a new list: start at its first item
        std::uint64_t playEpoch = 0;   // a stop: the player time starts over
    };
    struct Pending {
        std::uint64_t id;
        CompletionHandler handler;
        AVAudioPlayerNodeCompletionCallbackType type;
    };
    void add(std::shared_ptr<AVAudioPCMBuffer> buffer, std::shared_ptr<AVAudioSegmentStream> stream,
             const std::shared_ptr<AVAudioTime>& at, std::uint32_t options, AVAudioPlayerNodeCompletionCallbackType type,
             CompletionHandler handler);
    double outputRate() const;
    // A time's sample time in output frames.
    std::int64_t outputFrames(const AVAudioTime& time) const;
    // Caller holds scheduleMutex_.
    void cutAll();
    void publishLocked();

    mutable std::mutex scheduleMutex_;
    std::vector<Item> items_;
    std::vector<Pending> pending_;
    std::uint64_t nextId_ = 1;
    std::uint64_t itemsEpoch_ = 0;
    std::uint64_t playEpoch_ = 0;
    std::uint64_t cutThrough_ = 0;
    AVAudioRenderHandoff<Schedule> schedule_;
    std::atomic<bool> playing_{false};
    std::atomic<std::int64_t> requestedStart_{0};
    std::atomic<bool> hasRequestedStart_{false};
    std::atomic<float> volume_{1};
    std::atomic<float> pan_{0};
    std::atomic<std::uint64_t> underruns_{0};
    std::atomic<bool> offline_{false};
    // Render side, readable elsewhere through the atomics.
    std::atomic<std::uint64_t> finishedThrough_{0};
    std::atomic<bool> hasPlayerTime_{false};
    std::atomic<std::int64_t> playerStart_{0};   // node sample time of player frame 0
    std::atomic<bool> paused_{false};
    std::atomic<std::int64_t> pausedAt_{0};      // player frame where the pause froze it
    std::uint64_t renderItemsEpoch_ = 0;
    std::uint64_t renderPlayEpoch_ = 0;
    bool renderStarted_ = false;
    std::size_t item_ = 0;
    AVAudioFrameCount frame_ = 0;
    bool itemStarted_ = false;
};
