/*
 * `record` installs a tap whose callback runs `process` for each buffer; `process` appends to the
 * current file and calls `stop` once the limit is reached. `stop` clears the flag and removes the
 * tap, and `reset` builds on it before swapping in a fresh file. Methods reach the file through
 * `file()`, which copies the pointer under the lock, so that a swap cannot pull the file away from
 * a write in progress.
 */
#include "brindle/audiofile/BRNodeRecorder.hpp"

#include <unistd.h>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NSException.hpp"

std::shared_ptr<BRNodeRecorder> BRNodeRecorder::create(std::shared_ptr<BRNode> node,
                                                       std::shared_ptr<BRAudioFile> file, std::int64_t bus) {
    std::shared_ptr<BRNodeRecorder> recorder(new BRNodeRecorder());
    // A starting value for the wait in `stop`, about 0.37 s at 44100 Hz; `process` replaces it
    // with the length of each real buffer.
    recorder->recordBufferDuration_ = 16384 / BRSettings::sampleRate();
    if (file) {
        try {
            // The recorder opens its own writer at the given file's URL; the object passed in only
            // supplies the URL, settings and name.
            recorder->internalAudioFile_ = BRAudioFile::forWriting(file->url(), file->fileFormat()->settings());
        } catch (const NSError&) {
            BRLog("Error: cannot write to " + file->fileNamePlusExtension());
            throw;
        }
    } else {
        try {
            recorder->internalAudioFile_ =
                BRAudioFile::writeIn(BRAudioFile::BaseDirectory::temp, std::nullopt, BRSettings::audioFormat()->settings());
        } catch (const NSError&) {
            BRLog("Error: Cannot create an empty audio file");
            throw;
        }
    }
    recorder->bus_ = bus;
    recorder->node_ = std::move(node);
    return recorder;
}

std::shared_ptr<BRAudioFile> BRNodeRecorder::file() const {
    // The mutex is not recursive, so `file()` must not be called with `mutex_` already held.
    std::lock_guard lock(mutex_);
    return internalAudioFile_;
}

double BRNodeRecorder::recordedDuration() const { return file()->duration(); }

std::shared_ptr<AVAudioFormat> BRNodeRecorder::recordFormat() const {
    std::lock_guard lock(mutex_);
    return recordFormat_;
}

void BRNodeRecorder::setRecordFormat(std::shared_ptr<AVAudioFormat> format) {
    std::lock_guard lock(mutex_);
    recordFormat_ = std::move(format);
}

std::shared_ptr<BRAudioFile> BRNodeRecorder::audioFile() const {
    try {
        return BRAudioFile::forReading(file()->url());
    } catch (const NSError& error) {
        BRLog("Error, Cannot create internal audio file for reading: " + error.localizedDescription());
        return nullptr;
    }
}

void BRNodeRecorder::record() {
    if (isRecording()) {
        BRLog("Warning: already recording");
        return;
    }
    auto framework = node();
    auto target = framework ? framework->avAudioUnitOrNode() : nullptr;
    if (!target) {
        BRLog("Error: input node is nil");
        return;
    }
    // The setting holds an exponent: a raw value of 10 asks for 1024 frames.
    const auto bufferSize = static_cast<AVAudioFrameCount>(1u << BRSettings::recordingBufferLength().rawValue());
    // Set before the tap exists, because a buffer may arrive as soon as it is installed, and a
    // `stop` from `process` would be refused while the flag is false.
    setIsRecording(true);
    BRLog("Recording using format " + file()->processingFormat()->description());
    std::shared_ptr<BRNodeRecorder> self = shared_from_this();
    try {
        target->installTap(static_cast<AVAudioNodeBus>(bus_), bufferSize, recordFormat(),
                           [self](const std::shared_ptr<AVAudioPCMBuffer>& buffer,
                                  const std::shared_ptr<AVAudioTime>& time) { self->process(buffer, time); });
    } catch (const NSException& exception) {
        // A bus that does not exist or already has a tap: nothing is being recorded.
        setIsRecording(false);
        BRLog("Error: cannot install a tap: " + exception.description());
    }
}

void BRNodeRecorder::process(const std::shared_ptr<AVAudioPCMBuffer>& buffer, const std::shared_ptr<AVAudioTime>&) {
    recordBufferDuration_ = buffer->frameLength() / BRSettings::sampleRate();
    // One pointer serves both the write and the length check, so the two concern the same file
    // even if `reset` swaps it in between.
    auto target = file();
    try {
        target->write(*buffer);
    } catch (const NSError& error) {
        BRLog("Write failed: error -> " + error.localizedDescription());
        // A failed write skips the limit check but leaves the tap in place, so the next buffer is
        // tried again.
        return;
    }
    const double limit = durationToRecord();
    // The length is that of the whole file, so audio from an earlier `record` counts towards the
    // limit when recording resumes.
    if (limit != 0 && target->duration() >= limit) stop();
}

void BRNodeRecorder::stop() {
    if (!isRecording()) {
        BRLog("Warning: Cannot stop recording, already stopped");
        return;
    }
    // `process` does not look at this flag, so buffers that arrive before the tap is removed are
    // still written.
    setIsRecording(false);
    if (BRSettings::fixTruncatedRecordings()) {
        // Lets the last buffer on its way reach the file before the tap goes.
        usleep(static_cast<useconds_t>(recordBufferDuration_.load() * 1e6));
    }
    auto framework = node();
    if (auto target = framework ? framework->avAudioUnitOrNode() : nullptr)
        target->removeTap(static_cast<AVAudioNodeBus>(bus_));
}

void BRNodeRecorder::reset() {
    if (isRecording()) stop();
    auto current = file();
    // Taken from the processing format and not the file format, so the new file may differ in
    // sample type from the one it replaces.
    const AVAudioSettings settings = current->processingFormat()->settings();
    const URL url = current->url();
    if (auto recorded = audioFile()) {
        try {
            FileManager::defaultManager().removeItem(recorded->url().path());
        } catch (const NSError& error) {
            BRLog("Error: Can't delete" + recorded->fileNamePlusExtension() + error.localizedDescription());
        }
    }
    std::shared_ptr<BRAudioFile> fresh;
    try {
        // Opened before the lock is taken, which keeps file access out of the tap thread's way;
        // the lock covers just the pointer swap.
        fresh = BRAudioFile::forWriting(url, settings);
    } catch (const NSError&) {
        BRLog("Error: Can't record to" + current->fileNamePlusExtension());
        throw;
    }
    {
        std::lock_guard lock(mutex_);
        // `current` still holds the previous file, so this assignment does not destroy it under
        // the lock.
        internalAudioFile_ = std::move(fresh);
    }
    BRLog("File has been cleared");
}
