#pragma once
// The framework's audio file: a platform audio file that also keeps, made on first use and then
// never refreshed, the whole file as one PCM buffer, the same samples as per-channel float arrays
// and the file's peak level in dB. A read that fails is logged and thrown, and nothing is kept,
// so the next use reads again.
// Besides the file itself: the names and parts of its URL, its MIME type, the base directories
// names are resolved against, the conveniences that make files there, and the processing
// operations that derive new files (all written as CAF, at the source's own sample rate), run
// now or on the shared processing queue, and exports of a range of frames through the platform.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "brindle/internals/BRBufferHelpers.hpp"
#include "platform/avfoundation/AVAsset.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/foundation/NSError.hpp"

class AVAssetExportSession;
class AVURLAsset;
class BRAppleSampler;
class BRMIDISampler;
class BRPlayer;

class BRAudioFile : public AVAudioFile, public std::enable_shared_from_this<BRAudioFile> {
public:
    using FloatChannelData = std::vector<std::vector<float>>;
    // (new file or none, error or none)
    using AsyncProcessCallback = std::function<void(std::shared_ptr<BRAudioFile>, std::optional<NSError>)>;
    using ExportCallback = AsyncProcessCallback;

    // The formats a range of the file can be exported to.
    class ExportFormat {
    public:
        enum Value : int { wav = 0, aif = 1, mp4 = 2, m4a = 3, caf = 4 };
        constexpr ExportFormat(Value value) : value_(value) {}
        constexpr Value value() const { return value_; }
        friend constexpr bool operator==(ExportFormat, ExportFormat) = default;
        // The case name: "wav", "aif", "mp4", "m4a", "caf".
        std::string text() const;
        // mp4 is written as Apple M4A, like m4a.
        const AVFileType& avFileType() const;

    private:
        Value value_;
    };

    // Where file names are resolved.
    class BaseDirectory {
    public:
        enum Value : int { temp = 0, documents = 1, resources = 2, custom = 3 };
        constexpr BaseDirectory(Value value) : value_(value) {}
        constexpr Value value() const { return value_; }
        friend constexpr bool operator==(BaseDirectory, BaseDirectory) = default;

        // The full path of `file` in this directory; `write` asks for a path to create a file at.
        // Throws NSURLErrorDomain -3000 for `resources` when writing or missing, for `custom`, and
        // for a name that holds "/" or ".." (it would leave the directory).
        std::string create(const std::string& file, bool write) const;

    private:
        Value value_;
    };

    // The four platform forms; errors are the platform's, unchanged.
    explicit BRAudioFile(const URL& fileURL) : AVAudioFile(fileURL) {}
    BRAudioFile(const URL& fileURL, AVAudioCommonFormat commonFormat, bool interleaved)
        : AVAudioFile(fileURL, commonFormat, interleaved) {}
    BRAudioFile(const URL& fileURL, const AVAudioSettings& settings) : AVAudioFile(fileURL, settings) {}
    BRAudioFile(const URL& fileURL, const AVAudioSettings& settings, AVAudioCommonFormat commonFormat, bool interleaved)
        : AVAudioFile(fileURL, settings, commonFormat, interleaved) {}

    static std::shared_ptr<BRAudioFile> forReading(const URL& fileURL);
    static std::shared_ptr<BRAudioFile> forReading(const URL& fileURL, AVAudioCommonFormat commonFormat,
                                                   bool interleaved);
    static std::shared_ptr<BRAudioFile> forWriting(const URL& fileURL, const AVAudioSettings& settings);
    static std::shared_ptr<BRAudioFile> forWriting(const URL& fileURL, const AVAudioSettings& settings,
                                                   AVAudioCommonFormat commonFormat, bool interleaved);

    // --- Cached contents ---
    // The whole file from the read position on, in the processing format.
    virtual std::shared_ptr<AVAudioPCMBuffer> pcmBuffer();
    virtual void setPCMBuffer(std::shared_ptr<AVAudioPCMBuffer> buffer);
    // One array per channel; none for an integer processing format.
    virtual const std::optional<FloatChannelData>& floatChannelData();
    virtual void setFloatChannelData(std::optional<FloatChannelData> data);
    // Peak in dB; `silenceMarker` for an empty or silent file.
    virtual float maxLevel();
    virtual void setMaxLevel(float level);
    static constexpr float silenceMarker = 1.17549435e-38f;

    // --- The file and its URL ---
    std::int64_t samplesCount() const { return length(); }
    double sampleRate() const { return fileFormat()->sampleRate(); }
    AVAudioChannelCount channelCount() const { return fileFormat()->channelCount(); }
    double duration() const;
    bool interleaved() const { return fileFormat()->isInterleaved(); }
    bool standard() const { return fileFormat()->isStandard(); }
    std::string commonFormatString() const { return commonFormatName(fileFormat()->commonFormat()); }
    URL directoryPath() const { return url().deletingLastPathComponent(); }
    std::string fileNamePlusExtension() const { return url().lastPathComponent(); }
    std::string fileName() const { return url().deletingPathExtension().lastPathComponent(); }
    std::string fileExt() const { return url().pathExtension(); }
    std::optional<std::string> mimeType() const { return mimeTypeForExtension(fileExt()); }
    std::string description() const;

    static std::string commonFormatName(AVAudioCommonFormat format);
    // By extension, in any case; nothing for one outside the table.
    static std::optional<std::string> mimeTypeForExtension(const std::string& extension);
    // Deletes the audio files (wav, caf, aif, mp4, m4a) from the temporary directory.
    static void cleanTempDirectory();

    // --- Making files (all CAF, stored interleaved) ---
    // An empty file named `name` (a new UUID when none) + ".caf" in the directory.
    static std::shared_ptr<BRAudioFile> writeIn(BaseDirectory baseDir, const std::optional<std::string>& name,
                                                AVAudioSettings settings);
    // The channels at the framework's rate; every channel must be as long as the first.
    static std::shared_ptr<BRAudioFile> createFileFromFloats(const FloatChannelData& floats, BaseDirectory baseDir,
                                                             const std::string& name);
    static std::shared_ptr<BRAudioFile> createFileFromFloats(const FloatChannelData& floats, double sampleRate,
                                                             BaseDirectory baseDir, const std::string& name);
    static std::shared_ptr<BRAudioFile> fromAVAudioPCMBuffer(const AVAudioPCMBuffer& buffer, BaseDirectory baseDir,
                                                             const std::string& name);
    static std::shared_ptr<BRAudioFile> readFileName(const std::string& name, BaseDirectory baseDir);
    // Stereo zeros at the framework's rate, opened for reading.
    static std::shared_ptr<BRAudioFile> silent(std::int64_t samples, BaseDirectory baseDir, const std::string& name);
    static double findPeak(const AVAudioPCMBuffer& buffer);

    // --- Playable nodes, a new one on every call, attached to the shared engine ---
    // The file must be held by a shared_ptr. A file the sampler cannot load is logged; the
    // sampler comes back all the same.
    std::shared_ptr<BRAppleSampler> sampler();
    std::shared_ptr<BRMIDISampler> midiSampler();
    // Plays the file reopened for reading.
    std::shared_ptr<BRPlayer> player();

    // --- Processing (results opened for reading, at this file's sample rate) ---
    std::shared_ptr<BRAudioFile> normalized(BaseDirectory baseDir, const std::string& name, float newMaxLevel);
    std::shared_ptr<BRAudioFile> reversed(BaseDirectory baseDir, const std::string& name);
    std::shared_ptr<BRAudioFile> appendedBy(BRAudioFile& file, BaseDirectory baseDir, const std::string& name);
    std::shared_ptr<BRAudioFile> extracted(std::int64_t fromSample, std::int64_t toSample, BaseDirectory baseDir,
                                           const std::string& name);

    // --- Asynchronous processing, one process at a time on "BRAudioFileProcessQueue" ---
    // The closure runs on that queue. The file must be held by a shared_ptr.
    void normalizeAsynchronously(BaseDirectory baseDir, const std::string& name, float newMaxLevel,
                                 AsyncProcessCallback completionHandler);
    void reverseAsynchronously(BaseDirectory baseDir, const std::string& name, AsyncProcessCallback completionHandler);
    void appendAsynchronously(std::shared_ptr<BRAudioFile> file, BaseDirectory baseDir, const std::string& name,
                              AsyncProcessCallback completionHandler);
    void extractAsynchronously(std::int64_t fromSample, std::int64_t toSample, BaseDirectory baseDir,
                               const std::string& name, AsyncProcessCallback completionHandler);
    // Processes scheduled and not finished / ever scheduled / finished (failed ones included).
    static std::int64_t queuedAsyncProcessCount();
    static std::int64_t scheduledAsyncProcessesCount();
    static std::int64_t completedAsyncProcessesCount();

    // --- Export ---
    // Frames [fromSample, toSample) (toSample 0: to the end) as a new file `name` (+ "." + the
    // format's text unless it already ends so). Refusals call the callback at once, on this thread;
    // accepted exports run one at a time in the order accepted and call back on the platform's
    // export thread with the new file opened for reading.
    void exportAsynchronously(const std::string& name, BaseDirectory baseDir, ExportFormat exportFormat,
                              std::int64_t fromSample, std::int64_t toSample, ExportCallback callback);

    // The asset over this file, made on first use; `urlAsset` is the same object.
    virtual std::shared_ptr<AVURLAsset> internalAVAsset();
    virtual std::shared_ptr<AVURLAsset> urlAsset();
    virtual std::shared_ptr<AVAssetExportSession> currentExportSession() const;
    virtual void setCurrentExportSession(std::shared_ptr<AVAssetExportSession> session);

private:
    // This file's samples, or one empty channel when it has no float data.
    FloatChannelData channelsOrEmpty();
    // The settings of the framework format at this file's rate and channel count.
    AVAudioSettings outputSettings(AVAudioChannelCount channels) const;

    std::shared_ptr<AVAudioPCMBuffer> pcmBuffer_;
    bool floatChannelDataReady_ = false;
    std::optional<FloatChannelData> floatChannelData_;
    std::optional<float> maxLevel_;
    std::shared_ptr<AVURLAsset> internalAVAsset_;
    std::shared_ptr<AVAssetExportSession> currentExportSession_;
    mutable std::mutex assetMutex_;
};
