#pragma once
// A timed stretch of some source on a timeline (all in seconds), with the validity, end and overlap
// rules every clip kind shares, and the concrete clip over an open audio file.
#include <memory>

#include "brindle/audiofile/BRAudioFile.hpp"
#include "platform/foundation/URL.hpp"

class BRClip {
public:
    virtual ~BRClip() = default;
    virtual double time() const = 0;
    virtual double offset() const = 0;
    virtual double duration() const = 0;

    // The shared rules; no kind replaces them.
    double endTime() const { return time() + duration(); }
    // NaN in any of the three fails every comparison, so such a clip is invalid.
    bool isValid() const { return time() >= 0 && offset() >= 0 && duration() > 0; }
    // Strict both ways: touching clips do not overlap.
    bool overlaps(const BRClip& other) const { return time() < other.endTime() && other.time() < endTime(); }
};

class FileClip : public BRClip {
public:
    virtual std::shared_ptr<BRAudioFile> audioFile() const = 0;
};

class BRFileClip : public FileClip {
public:
    // A duration of exactly 0 means the rest of the file after the offset (never below 0).
    BRFileClip(std::shared_ptr<BRAudioFile> audioFile, double time, double offset, double duration);
    // The whole file from the timeline's start; none when no file is at the path (nothing logged)
    // or it cannot be read as audio (logged).
    static std::shared_ptr<BRFileClip> create(const URL& url);

    std::shared_ptr<BRAudioFile> audioFile() const override { return audioFile_; }
    virtual void setAudioFile(std::shared_ptr<BRAudioFile> file) { audioFile_ = std::move(file); }
    double time() const override { return time_; }
    virtual void setTime(double time) { time_ = time; }
    double offset() const override { return offset_; }
    virtual void setOffset(double offset) { offset_ = offset; }
    double duration() const override { return duration_; }
    virtual void setDuration(double duration) { duration_ = duration; }

private:
    std::shared_ptr<BRAudioFile> audioFile_;
    double time_;
    double offset_;
    double duration_;
};
