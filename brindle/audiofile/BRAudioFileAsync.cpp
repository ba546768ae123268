// The audio file's processing operations run one at a time on a shared serial queue, numbered in
// the order they were scheduled.
#include <mutex>
#include <vector>

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/internals/BRLog.hpp"
#include "platform/foundation/DispatchQueue.hpp"

namespace {
// The log texts of one kind of operation. Plain function pointers are enough because the lambdas
// below capture nothing.
struct ProcessMessages {
    std::string (*start)(const std::string& source, const std::string& n);
    std::string (*success)(const std::string& source, const std::string& result, const std::string& n);
    std::string (*failure)(const std::string& source, const std::string& error, const std::string& n);
};

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// For process 0 turning a.caf into b.caf, the success text reads: Completed Normalizing file
// "a.caf" -> "b.caf" (process #0).
const ProcessMessages kNormalize{
    [](const std::string& s, const std::string& n) { return "Beginning Normalizing file " + quoted(s) + " (process #" + n + ")"; },
    [](const std::string& s, const std::string& r, const std::string& n) {
        return "Completed Normalizing file " + quoted(s) + " -> " + quoted(r) + " (process #" + n + ")";
    },
    [](const std::string& s, const std::string& e, const std::string& n) {
        return "Failed Normalizing file " + quoted(s) + " -> Error: " + quoted(e) + " (process #" + n + ")";
    }};

const ProcessMessages kReverse{
    [](const std::string& s, const std::string& n) { return "Beginning Reversing file " + quoted(s) + " (process #" + n + ")"; },
    [](const std::string& s, const std::string& r, const std::string& n) {
        return "Completed Reversing file" + s + "->" + r + "(process #" + n + ")";
    },
    [](const std::string& s, const std::string& e, const std::string& n) {
        return "Failed Reversing file " + quoted(s) + " -> Error: " + quoted(e) + " (process #" + n + ")";
    }};

const ProcessMessages kAppend{
    [](const std::string& s, const std::string& n) { return "Beginning Appending file " + quoted(s) + " (process #" + n + ")"; },
    [](const std::string& s, const std::string& r, const std::string& n) {
        return "Completed Appending file " + quoted(s) + " ->" + quoted(r) + " (process #" + n + ")";
    },
    [](const std::string& s, const std::string& e, const std::string& n) {
        return "Failed Appending file " + quoted(s) + " ->Error: " + quoted(e) + " (process #" + n + ")";
    }};

const ProcessMessages kExtract{
    [](const std::string& s, const std::string& n) {
        return "Beginning Extracting from file " + quoted(s) + " (process #" + n + ")";
    },
    [](const std::string& s, const std::string& r, const std::string& n) {
        return "Completed Extracting from file " + quoted(s) + " -> " + quoted(r) + " (process #" + n + ")";
    },
    [](const std::string& s, const std::string& e, const std::string& n) {
        return "Failed Extracting from file " + quoted(s) + " -> Error: " + quoted(e) + " (process #" + n + ")";
    }};

// Numbers each process, runs it on the serial queue and reports its outcome. The mutex guards the
// list of unfinished IDs and the counter, and is never held while the work or a handler runs.
class ProcessFactory {
public:
    static ProcessFactory& shared() {
        // Kept for the program's life: processes may still run while it exits.
        static ProcessFactory* factory = new ProcessFactory;
        return *factory;
    }

    using Work = std::function<std::shared_ptr<BRAudioFile>()>;

    // The job keeps only a reference to `messages`, so it must outlive the job, as the constants
    // above do. The source, the work and the handler are moved into the job, which keeps the file
    // alive until it has run.
    void queue(const ProcessMessages& messages, std::shared_ptr<BRAudioFile> source, Work work,
               BRAudioFile::AsyncProcessCallback completionHandler) {
        std::int64_t n = 0;
        {
            std::lock_guard lock(mutex_);
            // IDs start at 0 and the counter is raised after use, so it also equals the number
            // ever scheduled: after IDs 0, 1 and 2 it holds 3. Adding the ID under the same lock
            // keeps the two in step for counts().
            n = lastProcessID_++;
            processIDs_.push_back(n);
        }
        processQueue_.async([this, &messages, n, source = std::move(source), work = std::move(work),
                             handler = std::move(completionHandler)] {
            const std::string name = source->fileNamePlusExtension();
            const std::string number = std::to_string(n);
            BRLog(messages.start(name, number));
            std::shared_ptr<BRAudioFile> result;
            std::optional<NSError> error;
            try {
                result = work();
            } catch (const NSError& e) {
                // An NSError is passed on as it is; other standard exceptions are wrapped below
                // with their what() text as the description.
                error = e;
            } catch (const std::exception& e) {
                error = NSError("BRAudioFile ASync Process Unknown Error", 0,
                                {{NSLocalizedDescriptionKey, std::string(e.what())}});
            }
            {
                // The ID goes before the handler is called, so a handler that asks for the counts
                // finds its own process finished. The inner scope releases the lock first: the
                // mutex isn't recursive, and a handler may call counts() or queue another process.
                std::lock_guard lock(mutex_);
                std::erase(processIDs_, n);
            }
            // The handler gets either a file or an error, never both.
            if (result) {
                BRLog(messages.success(name, result->fileNamePlusExtension(), number));
                if (handler) handler(result, std::nullopt);
            } else {
                // Work that returns null without throwing counts as failed too, and gets a general
                // error so that the handler has one to look at.
                if (!error) error = NSError("BRAudioFile ASync Process Unknown Error", 0);
                BRLog(messages.failure(name, error->localizedDescription(), number));
                if (handler) handler(nullptr, error);
            }
        });
    }

    struct Counts {
        std::int64_t queued, scheduled;
    };
    // Reads both numbers under one lock, so they describe the same moment.
    Counts counts() const {
        std::lock_guard lock(mutex_);
        return {static_cast<std::int64_t>(processIDs_.size()), lastProcessID_};
    }

private:
    ProcessFactory() : processQueue_("BRAudioFileProcessQueue") {}

    // Mutable so that counts(), a const method, can lock it.
    mutable std::mutex mutex_;
    std::vector<std::int64_t> processIDs_;
    std::int64_t lastProcessID_ = 0;
    DispatchQueue processQueue_;
};

// The file as a shared owner; a file not held by one cannot be captured, and the closure says so.
std::shared_ptr<BRAudioFile> owned(BRAudioFile& file, const BRAudioFile::AsyncProcessCallback& handler) {
    // lock() on the weak pointer yields null for a file without a shared owner, where
    // shared_from_this() would throw. The handler then runs at once on the calling thread, not on
    // the queue.
    auto self = file.weak_from_this().lock();
    if (!self && handler) handler(nullptr, NSError(NSURLErrorDomain, -3000));
    return self;
}
}  // namespace

void BRAudioFile::normalizeAsynchronously(BaseDirectory baseDir, const std::string& name, float newMaxLevel,
                                          AsyncProcessCallback completionHandler) {
    auto self = owned(*this, completionHandler);
    // The handler has already been told, so nothing is queued and no process number is used up.
    if (!self) return;
    // `self` goes in twice: as the source whose name is logged, and inside the work that calls the
    // blocking normalized(). The name is captured by value because the caller's string may be gone
    // when the job runs.
    ProcessFactory::shared().queue(
        kNormalize, self, [self, baseDir, name, newMaxLevel] { return self->normalized(baseDir, name, newMaxLevel); },
        std::move(completionHandler));
}

void BRAudioFile::reverseAsynchronously(BaseDirectory baseDir, const std::string& name,
                                        AsyncProcessCallback completionHandler) {
    auto self = owned(*this, completionHandler);
    if (!self) return;
    ProcessFactory::shared().queue(
        kReverse, self, [self, baseDir, name] { return self->reversed(baseDir, name); }, std::move(completionHandler));
}

void BRAudioFile::appendAsynchronously(std::shared_ptr<BRAudioFile> file, BaseDirectory baseDir,
                                       const std::string& name, AsyncProcessCallback completionHandler) {
    auto self = owned(*this, completionHandler);
    if (!self) return;
    ProcessFactory::shared().queue(
        kAppend, self,
        [self, file, baseDir, name]() -> std::shared_ptr<BRAudioFile> {
            // A null file is reported from the queue, not at the call: the process takes a number,
            // fails, and counts as completed. Capturing `file` also keeps the appended file alive
            // until then.
            if (!file) throw NSError(NSURLErrorDomain, -3000);
            return self->appendedBy(*file, baseDir, name);
        },
        std::move(completionHandler));
}

void BRAudioFile::extractAsynchronously(std::int64_t fromSample, std::int64_t toSample, BaseDirectory baseDir,
                                        const std::string& name, AsyncProcessCallback completionHandler) {
    auto self = owned(*this, completionHandler);
    if (!self) return;
    // The range is passed on unchecked, so an NSError that extracted() throws for it arrives
    // through the handler.
    ProcessFactory::shared().queue(
        kExtract, self,
        [self, fromSample, toSample, baseDir, name] { return self->extracted(fromSample, toSample, baseDir, name); },
        std::move(completionHandler));
}

// Includes the process now running, since its ID is removed only after its work ends.
std::int64_t BRAudioFile::queuedAsyncProcessCount() { return ProcessFactory::shared().counts().queued; }

// Never goes down, and leaves out calls turned away by owned().
std::int64_t BRAudioFile::scheduledAsyncProcessesCount() { return ProcessFactory::shared().counts().scheduled; }

std::int64_t BRAudioFile::completedAsyncProcessesCount() {
    // One snapshot serves both numbers. Two separate calls could let a process be scheduled or
    // finish in between; with 5 scheduled and 2 queued the result is 3.
    auto c = ProcessFactory::shared().counts();
    return c.scheduled - c.queued;
}
