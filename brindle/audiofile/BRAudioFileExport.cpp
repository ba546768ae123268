// Exports of a range of an audio file through the platform's export session. Accepted requests
// are numbered and run one at a time, in order; the next starts from the completion of the last.
// Each export writes under a hidden name beside its output and is renamed over it once complete,
// so a failed or killed export leaves an existing file as it was.
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/audiofile/BRFileReplacement.hpp"
#include "brindle/internals/BRLog.hpp"
#include "platform/avfoundation/AVAssetExportSession.hpp"
#include "platform/avfoundation/AVURLAsset.hpp"
#include "platform/foundation/FileManager.hpp"

namespace {
// Returned rather than thrown, because export errors travel through the callback.
NSError cannotCreateFile() { return NSError(NSURLErrorDomain, -3000); }

std::string lower(std::string text) {
    // std::tolower is undefined for negative values, which a plain char may hold, hence the step
    // through unsigned char.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool endsWith(const std::string& text, const std::string& end) {
    // The size test comes first: for a shorter text the subtraction would wrap around.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// One accepted request, kept in the table until its export has ended. Its shared pointers keep the
// platform session and the output alive for that time.
struct ExportSession {
    std::shared_ptr<AVAssetExportSession> avAssetExportSession;
    std::int64_t id = 0;
    BRAudioFile::ExportCallback callback;
    std::shared_ptr<BRFileReplacement> output;  // where the platform session writes
    bool replacesFile = false;                  // a file was at the output when the export was asked for
};

// Runs accepted exports one after another. The table holds the running session and those waiting,
// and numbers are handed out without gaps. isBusy_ stays true from the first start until the table
// is empty, and currentSessionID_ names the running session. The mutex guards all of this state,
// but callbacks and platform starts happen outside it.
class ExportFactory {
public:
    // Takes the next number and queues the session in one locked step, then starts it when the
    // factory was idle.
    static void accept(std::shared_ptr<AVAssetExportSession> session, BRAudioFile::ExportCallback callback,
                       std::shared_ptr<BRFileReplacement> output, bool replacesFile) {
        // Filled under the lock and started after it is released. The completion handler takes the
        // same mutex, which is not recursive, so a completion arriving during the start would
        // otherwise deadlock.
        std::shared_ptr<AVAssetExportSession> toStart;
        {
            std::lock_guard lock(mutex());
            ExportSession entry{std::move(session), nextSessionID_++, std::move(callback), std::move(output),
                                replacesFile};
            toStart = queueExportSession(std::move(entry));
        }
        if (toStart) start(toStart);
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::map<std::int64_t, ExportSession>& sessions() {
        // Allocated once and not destroyed, so a completion that arrives while the program is
        // exiting still finds the table.
        static auto* table = new std::map<std::int64_t, ExportSession>;
        return *table;
    }

    // Under the lock; the session to start once it is released, if any.
    static std::shared_ptr<AVAssetExportSession> queueExportSession(ExportSession session) {
        // The number and the platform session are copied out first, because the entry is moved
        // into the table two lines down.
        const std::int64_t id = session.id;
        auto platform = session.avAssetExportSession;
        sessions()[id] = std::move(session);
        // With nothing running, this session becomes the current one at once. Otherwise it stays
        // in the table until the completion of the session before it picks it up.
        if (!isBusy_) {
            isBusy_ = true;
            currentSessionID_ = id;
            BRLog("ExportFactory: exporting session #" + std::to_string(id));
            return platform;
        }
        BRLog("ExportFactory: is busy");
        BRLog("ExportFactory: Queuing session #" + std::to_string(id));
        return nullptr;
    }

    static void start(const std::shared_ptr<AVAssetExportSession>& session) {
        // The handler carries no session of its own; it looks up currentSessionID_, which works
        // because one export runs at a time.
        session->exportAsynchronously([] { completionHandler(); });
    }

    // Ends the current export and starts the next: look up the session, settle its output, call
    // back, drop the entry, move on. The entry stays in the table during the callback, so an
    // export asked for from inside it finds the factory busy and is queued.
    static void completionHandler() {
        ExportSession current;
        {
            std::lock_guard lock(mutex());
            auto it = sessions().find(currentSessionID_);
            if (it == sessions().end()) {
                BRLog("ExportFactory: Error : sessionId: " + std::to_string(currentSessionID_) + " doesn't exist");
                return;
            }
            // A copy, so that the commit and the callback can run without the lock.
            current = it->second;
        }
        const auto& session = current.avAssetExportSession;
        const auto status = session->status();
        if (status == AVAssetExportSessionStatus::failed || status == AVAssetExportSessionStatus::cancelled) {
            // A failure always comes with an error, even when the platform gives none.
            if (current.callback) current.callback(nullptr, session->error().value_or(cannotCreateFile()));
        } else if (!session->outputURL()) {
            BRLog("ERROR BRAudioFile export: outputURL is nil");
            if (current.callback) current.callback(nullptr, cannotCreateFile());
        } else {
            std::shared_ptr<BRAudioFile> file;
            std::optional<NSError> error;
            try {
                // The rename comes before the file is opened, since the caller gets a file at its
                // final path and not at the hidden name. If the commit throws, opening is skipped
                // and the callback gets the error with no file.
                current.output->commit();
                if (current.replacesFile) BRLog("Export: Output file has been deleted");
                file = BRAudioFile::forReading(current.output->targetURL());
            } catch (const NSError& e) {
                error = e;
            }
            if (current.callback) current.callback(file, error);
        }
        current.output.reset();  // removes what a failed export left, before the next one starts
        std::shared_ptr<AVAssetExportSession> next;
        {
            std::lock_guard lock(mutex());
            BRLog("ExportFactory: session #" + std::to_string(current.id) + " Completed");
            // Removed after the callback has returned; until then no other export may start.
            sessions().erase(current.id);
            if (!sessions().empty()) {
                // Numbers have no gaps and are queued in the same locked step that hands them out,
                // so the next waiting session is the current number plus one. When #4 ends with #5
                // and #6 waiting, #5 starts.
                ++currentSessionID_;
                BRLog("ExportFactory: exporting session #" + std::to_string(currentSessionID_));
                next = sessions()[currentSessionID_].avAssetExportSession;
            } else {
                // Set under the same lock as the check for an empty table, so a request arriving
                // now is either seen above or finds the factory idle and starts itself.
                isBusy_ = false;
                BRLog("ExportFactory: All exports have been completed");
            }
        }
        // Outside the lock, for the same reason as in accept.
        if (next) start(next);
    }

    static inline std::int64_t nextSessionID_ = 0;
    static inline bool isBusy_ = false;
    static inline std::int64_t currentSessionID_ = 0;
};
}  // namespace

// The result serves both as the file extension and as the word used in log messages.
std::string BRAudioFile::ExportFormat::text() const {
    switch (value_) {
        case wav: return "wav";
        case aif: return "aif";
        case mp4: return "mp4";
        case m4a: return "m4a";
        case caf: return "caf";
    }
    return "";
}

const AVFileType& BRAudioFile::ExportFormat::avFileType() const {
    switch (value_) {
        case wav: return AVFileTypeWAVE;
        case aif: return AVFileTypeAIFF;
        case caf: return AVFileTypeCoreAudioFormat;
        // Both mp4 and m4a are written as Apple M4A; between these two the choice changes the
        // file's extension alone.
        default: return AVFileTypeAppleM4A;
    }
}

// Made on first use and then shared. The lock keeps two first callers from making an asset each.
std::shared_ptr<AVURLAsset> BRAudioFile::internalAVAsset() {
    std::lock_guard lock(assetMutex_);
    if (!internalAVAsset_) internalAVAsset_ = AVURLAsset::URLAssetWithURL(URL::fileURLWithPath(url().path()));
    return internalAVAsset_;
}

std::shared_ptr<AVURLAsset> BRAudioFile::urlAsset() { return internalAVAsset(); }

// Returns a shared pointer taken under the lock, so the session stays alive for the caller even if
// the member is replaced meanwhile.
std::shared_ptr<AVAssetExportSession> BRAudioFile::currentExportSession() const {
    std::lock_guard lock(assetMutex_);
    return currentExportSession_;
}

void BRAudioFile::setCurrentExportSession(std::shared_ptr<AVAssetExportSession> session) {
    std::lock_guard lock(assetMutex_);
    currentExportSession_ = std::move(session);
}

// Checks the request step by step, then hands it to ExportFactory. A refusal calls back on the
// caller's thread before this returns and takes no number; an accepted export calls back from the
// platform's completion. A fromSample below zero counts by its magnitude, and a toSample of 0
// means the end of the file.
void BRAudioFile::exportAsynchronously(const std::string& name, BaseDirectory baseDir, ExportFormat exportFormat,
                                       std::int64_t fromSample, std::int64_t toSample, ExportCallback callback) {
    // Captures by reference, which holds because it is used within this call and callback is not
    // moved before the last line.
    auto refuse = [&](const std::optional<std::string>& message, const NSError& error) {
        if (message) BRLog(*message);
        if (callback) callback(nullptr, error);
    };
    setCurrentExportSession(nullptr);

    // Lowered first, so "TAKE.WAV" is treated like "take.wav".
    const std::string ext = lower(fileExt());
    if (ext != "wav" && ext != "aif" && ext != "mp4" && ext != "m4a" && ext != "caf")
        return refuse("ERROR: BRAudioFile \"." + ext + "\" is not supported for export.", cannotCreateFile());
    const bool compressedSource = ext == "m4a" || ext == "mp4";
    const bool compressedTarget = exportFormat == ExportFormat::mp4 || exportFormat == ExportFormat::m4a;
    if (compressedSource && !compressedTarget)
        return refuse("ERROR BRAudioFile: cannot export from ." + ext + " to ." + exportFormat.text(), cannotCreateFile());
    // Samples are encoded to AAC just when going from an uncompressed source to mp4 or m4a; wav to
    // aif, or m4a to mp4, passes through.
    const std::string preset =
        compressedTarget && !compressedSource ? AVAssetExportPresetAppleM4A : AVAssetExportPresetPassthrough;

    const std::int64_t count = samplesCount();
    // A toSample past the end is cut to the count. A negative one gives a negative end, which no
    // start can be below, so it is refused.
    const std::int64_t end = toSample == 0 ? count : std::min(count, toSample);
    // With 2000 samples, -100 stays -100 here and becomes 100 below, while 3000 is cut to 2000 and
    // then refused as not below the end.
    const std::int64_t lowest = std::min(count, fromSample);
    // The magnitude of the lowest 64-bit value does not exist; such a start is refused like any bad range.
    const std::int64_t start = lowest == INT64_MIN ? end : std::llabs(lowest);
    if (!(start < end)) return refuse("ERROR BRAudioFile export: In time must be less than Out time", cannotCreateFile());

    // A new asset for each export, not the cached one, so the file is read as it is on disk now.
    auto asset = AVURLAsset::URLAssetWithURL(URL::fileURLWithPath(url().path()));
    auto session = AVAssetExportSession::create(asset, preset);
    if (!session) return refuse("ERROR export: cannot create AVAssetExportSession", cannotCreateFile());
    BRLog("internalExportSession session created");

    // A name is one file in the chosen folder: it may not lead out of it.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return refuse("ERROR export: cannot use the file name \"" + name + "\"", cannotCreateFile());
    const std::string suffix = "." + exportFormat.text();
    // Compared with case: "take.wav" is kept for wav, but "Take.WAV" becomes "Take.WAV.wav".
    const std::string fileName = endsWith(name, suffix) ? name : name + suffix;

    auto& files = FileManager::defaultManager();
    URL folder;
    switch (baseDir.value()) {
        case BaseDirectory::temp: folder = URL::fileURLWithPath(NSTemporaryDirectory()); break;
        case BaseDirectory::documents: {
            auto urls = files.urls(NSSearchPathDirectory::documentDirectory, NSSearchPathDomainMask::userDomainMask);
            if (urls.empty()) return refuse(std::nullopt, cannotCreateFile());
            folder = urls.front();
            break;
        }
        case BaseDirectory::resources:
            return refuse("ERROR export: cannot create a file in applications resources", cannotCreateFile());
        case BaseDirectory::custom: folder = url().deletingLastPathComponent(); break;
    }
    const URL outputURL = folder.appendingPathComponent(fileName);
    const URL outputFolder = outputURL.deletingLastPathComponent();
    // fileExists also answers yes for a plain file, so the folder flag must be checked as well.
    bool isFolder = false;
    if (!files.fileExists(outputFolder.path(), &isFolder) || !isFolder) {
        std::string text = "file://" + outputFolder.path();
        if (text.back() != '/') text += '/';
        return refuse("ERROR export: directory \"" + text + "\" doesn't exist", cannotCreateFile());
    }
    // The old file stays until the new one is complete; it goes in the rename that replaces it.
    auto output = std::make_shared<BRFileReplacement>(outputURL);
    const bool replacesFile = files.fileExists(outputURL.path());
    if (replacesFile) {
        BRLog("Export: Output file already exists, trying to delete...");
        try {
            // Tried before the session is queued, so a folder in the way is refused at once
            // instead of after a whole export.
            output->checkReplaceable();
        } catch (const NSError& e) {
            BRLog("Error: couldn't delete file \"" + outputURL.path() + "\"");
            return refuse(e.localizedDescription(), e);
        }
    }

    // The platform writes to the hidden name; the final path is not touched until the commit.
    session->setOutputURL(output->temporaryURL());
    BRLog("Exporting to " + outputURL.path());
    session->setOutputFileType(exportFormat.avFileType());
    // With the sample rate as timescale, a sample number is its own time value: sample 100 at
    // 44100 Hz is exactly 100/44100 s, with no rounding.
    const auto timescale = static_cast<CMTimeScale>(sampleRate());
    session->setTimeRange(CMTimeRangeFromTimeToTime(CMTimeMake(start, timescale), CMTimeMake(end, timescale)));
    // Gives up the session, callback and output, so nothing may use them after this, refuse
    // included.
    ExportFactory::accept(std::move(session), std::move(callback), std::move(output), replacesFile);
}
