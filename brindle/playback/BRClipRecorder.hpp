#pragma once
// Records timed clips from a node's output into temporary 16-bit CAF files, one per clip, on a
// timeline of its own. A 256-frame tap on the node delivers buffers on the engine's tap thread;
// each buffer is cut at the boundaries of the pending clips it covers. The pending list, the
// clips' files and the timeline are shared by the tap thread and the callers under one lock
// (the render thread never takes it); completions run outside it, exactly once per clip.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/internals/BRConnection.hpp"
#include "brindle/internals/BRNodeTiming.hpp"
#include "brindle/internals/BRTiming.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/URL.hpp"

enum class ClipRecordingError : int { timingError = 0, invalidParameters = 1, clipIsEmpty = 2, formatError = 3 };

// Thrown and delivered as an NSError in this domain, the case as its code and its text
// ("Timing Error", "Invalid Parameters", "Clip is empty", "Invalid format") as description.
inline const std::string ClipRecordingErrorDomain = "Brindle.ClipRecordingError";
NSError makeClipRecordingError(ClipRecordingError error);
std::optional<ClipRecordingError> clipRecordingError(const NSError& error);

struct ClipRecording {
    URL url;
    double startTime;  // the clip's actual start on the recorder's timeline
    double duration;   // of the written file
};

// Either a clip or an error.
struct ClipRecordingResult {
    std::optional<ClipRecording> clip;
    std::optional<NSError> error;
};

class BRClipRecorder : public BRTiming, public std::enable_shared_from_this<BRClipRecorder> {
public:
    using Completion = std::function<void(const ClipRecordingResult&)>;
    using Tap = std::function<void(const AVAudioPCMBuffer&, const std::shared_ptr<AVAudioTime>&)>;

    // Installs the tap on bus 0 of the node's output node for the recorder's whole life.
    template <class Recorder = BRClipRecorder>
    static std::shared_ptr<Recorder> create(const std::shared_ptr<BROutput>& node) {
        std::shared_ptr<Recorder> recorder(new Recorder(node));
        recorder->installTap();
        return recorder;
    }
    // Removes the tap, then finishes every pending clip as `stop()` would and deletes its file.
    ~BRClipRecorder() override;

    virtual std::shared_ptr<BROutput> node() const { return node_; }
    // The tap and the timeline stay on the node given at creation.
    virtual void setNode(std::shared_ptr<BROutput> node) { node_ = std::move(node); }

    // Throws invalidParameters for a negative time, a duration not above 0 or a clip already over.
    virtual void recordClip(double time, double duration, Tap tap, Completion completion);
    virtual bool isRecording() const;

    virtual double currentTime() const { return position(nullptr); }
    virtual void setCurrentTime(double time) { setPosition(time); }

    virtual void start() { start(nullptr); }
    // Clips already over are finished with timingError first.
    void start(const std::shared_ptr<AVAudioTime>& at) override;
    void stop() override { stop(nullptr); }
    // Finishes every pending clip; `closure` runs after each one's completion.
    virtual void stop(const std::function<void()>& closure);
    // Ends every pending clip at `endTime` (now when none); clips that the tap has already passed
    // finish at once. `closure` runs on the main queue once all have finished (at once when none).
    virtual void stopRecording(std::optional<double> endTime, std::function<void()> closure);

    bool isStarted() const override;
    void setPosition(double position) override;
    double position(const std::shared_ptr<AVAudioTime>& at) const override;
    std::shared_ptr<AVAudioTime> audioTime(double position) const override;

protected:
    explicit BRClipRecorder(std::shared_ptr<BROutput> node);
    // Appends a piece to a clip's file; tests replace it to make writes fail.
    virtual void writeToFile(BRAudioFile& file, const AVAudioPCMBuffer& piece);

private:
    struct Recording {
        double startTime;
        double endTime;
        std::shared_ptr<AVAudioTime> audioTimeStart;
        std::shared_ptr<BRAudioFile> audioFile;
        Completion completion;
        Tap tap;
        bool finished = false;
    };
    // A finished clip's delivery, run outside the lock.
    struct Delivery {
        Completion completion;
        ClipRecordingResult result;
        std::optional<std::string> deletePath;
    };
    using Recordings = std::vector<std::shared_ptr<Recording>>;

    void installTap();
    void audioTap(const std::shared_ptr<AVAudioPCMBuffer>& buffer, const std::shared_ptr<AVAudioTime>& time);
    void writeBuffer(Recording& clip, const AVAudioPCMBuffer& piece, const std::shared_ptr<AVAudioTime>& time);
    // Caller holds mutex_: takes the clip off the list and says what to deliver. A write error
    // is delivered even when frames were written (the partial file is deleted).
    Delivery finalize(const std::shared_ptr<Recording>& clip, std::optional<NSError> error, bool writeFailed = false);
    static void deliver(Delivery& delivery);
    void finishAll(const std::function<void()>& closure);

    std::shared_ptr<BROutput> node_;
    std::shared_ptr<BROutput> tappedNode_;
    std::shared_ptr<BRNodeTiming> timing_;
    mutable std::mutex mutex_;
    Recordings clips_;
    std::optional<double> tapReached_;  // timeOut of the last buffer the tap handled
};
