#pragma once
// Records the output of one node into an audio file through a tap on one of its output buses.
// The tap's buffers arrive on the engine's tap thread and are appended there; a recording with a
// duration stops itself from that thread once the file is at least that long (it may end up to
// one buffer longer). Without a file the recorder writes a new UUID-named CAF in the temporary
// directory. While the tap is installed it holds the recorder, so a recording recorder lives until
// it stops. State shared with the tap thread is atomic; the file is swapped under a lock.
// The tap goes on the framework node's `avAudioUnitOrNode`.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/internals/BRNode.hpp"

class BRNodeRecorder : public std::enable_shared_from_this<BRNodeRecorder> {
public:
    // Throws what opening or creating the file throws.
    static std::shared_ptr<BRNodeRecorder> create(std::shared_ptr<BRNode> node = nullptr,
                                                  std::shared_ptr<BRAudioFile> file = nullptr, std::int64_t bus = 0);
    virtual ~BRNodeRecorder() = default;
    BRNodeRecorder(const BRNodeRecorder&) = delete;
    BRNodeRecorder& operator=(const BRNodeRecorder&) = delete;

    virtual std::shared_ptr<BRNode> node() const { return node_; }
    // Every change, the recorder's own included, goes through these.
    virtual bool isRecording() const { return recording_.load(); }
    virtual void setIsRecording(bool recording) { recording_.store(recording); }
    // Seconds; 0 records until `stop()`.
    virtual double durationToRecord() const { return durationToRecord_.load(); }
    virtual void setDurationToRecord(double seconds) { durationToRecord_.store(seconds); }
    virtual double recordedDuration() const;
    // Handed to the tap; null uses the bus's own format.
    virtual std::shared_ptr<AVAudioFormat> recordFormat() const;
    virtual void setRecordFormat(std::shared_ptr<AVAudioFormat> format);
    // The recording opened anew for reading; null (logged) when it cannot be.
    virtual std::shared_ptr<BRAudioFile> audioFile() const;

    // Refusals are logged; nothing is thrown.
    virtual void record();
    virtual void stop();
    // Stops, deletes the recording and opens a new empty file at the same place; throws when it
    // cannot, keeping the old file.
    virtual void reset();

    // One tap buffer (tap thread).
    void process(const std::shared_ptr<AVAudioPCMBuffer>& buffer, const std::shared_ptr<AVAudioTime>& time);

protected:
    BRNodeRecorder() = default;

private:
    std::shared_ptr<BRAudioFile> file() const;

    std::shared_ptr<BRNode> node_;
    std::atomic<bool> recording_{false};
    std::atomic<double> durationToRecord_{0};
    std::shared_ptr<AVAudioFormat> recordFormat_;
    std::shared_ptr<BRAudioFile> internalAudioFile_;
    std::int64_t bus_ = 0;
    std::atomic<double> recordBufferDuration_{0};
    mutable std::mutex mutex_;  // guards the file and the record format
};
