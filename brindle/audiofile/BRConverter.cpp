/*
 * Converts an audio file by one of three routes, chosen in start from the extensions of the two
 * URLs: an export session when both are compressed, an asset reader and writer when only the
 * output is, and a PCM copy loop for the rest. Options fill in the target format, and what they
 * omit comes from the source file. Output is written to a temporary URL and replaces the target
 * only after success. Errors reach the caller through the completion handler, which the first two
 * routes may call after start has returned.
 */
#include "brindle/audiofile/BRConverter.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <limits>

#include "brindle/audiofile/BRFileReplacement.hpp"
#include "brindle/audiofile/BRRateConversion.hpp"
#include "brindle/internals/BRLog.hpp"
#include "platform/audiotoolbox/ExtAudioFile.hpp"
#include "platform/avfoundation/AVAssetExportSession.hpp"
#include "platform/avfoundation/AVAssetReader.hpp"
#include "platform/avfoundation/AVAssetWriter.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/avfoundation/AVURLAsset.hpp"
#include "platform/foundation/FileManager.hpp"

const std::string BRConverter::errorDomain = "io.brindle.BRConverter.error";

namespace {
const std::string kAssetQueueLabel = "io.brindle.BRConverter.assetConversion";
const std::string kFileExists = "The output file exists already. You need to choose a unique URL or delete the file.";
// The PCM loop moves this many bytes per round: with 16-bit stereo at 4 bytes a frame, that is
// 8192 frames.
constexpr std::uint32_t kCopyBufferBytes = 32768;

std::string lower(std::string text) {
    // The cast to unsigned char is required: passing a negative char to tolower is undefined, and
    // bytes of UTF-8 text can be negative.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool contains(const std::vector<std::string>& list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// Failures found by the converter itself share this domain and code 1, so callers can tell them
// apart only by the message.
NSError converterError(const std::string& message) {
    return NSError(BRConverter::errorDomain, 1, {{NSLocalizedDescriptionKey, message}});
}

// An empty handler is allowed: the failure is then dropped, since calling an empty std::function
// would throw.
void report(const BRConverter::CompletionHandler& handler, const std::string& message) {
    if (handler) handler(converterError(message));
}

std::string urlText(const URL& url) { return "file://" + url.path(); }

// Puts the finished output in place of the target; its error when it cannot.
std::optional<NSError> commit(BRFileReplacement& output) {
    try {
        output.commit();
    } catch (const NSError& e) {
        return e;
    }
    return std::nullopt;
}

// Hands on to the caller's handler once; later calls are dropped. The output goes in place of the
// target only on success; otherwise what was written of it is removed.
struct OnceHandler {
    OnceHandler(BRConverter::CompletionHandler h, std::shared_ptr<BRFileReplacement> o)
        : handler(std::move(h)), output(std::move(o)) {}
    void operator()(std::optional<NSError> error) {
        // The exchange is atomic, so if two threads report at once, exactly one passes and the
        // other returns without touching the output.
        if (called.exchange(true)) return;
        // A failed replacement turns a finished conversion into a failure, so the caller hears of
        // success only once the target is in place.
        if (!error) error = commit(*output);
        // The hold on the output is given up before the handler runs, so cleanup does not wait for
        // this object, which callbacks may keep alive longer.
        output.reset();
        if (handler) handler(std::move(error));
    }
    std::atomic<bool> called{false};
    BRConverter::CompletionHandler handler;
    std::shared_ptr<BRFileReplacement> output;
};

// Why the input may not be converted to `rate`; nothing when it may, or when it cannot be opened
// here (the conversion then fails on its own).
std::optional<std::string> rateRefusal(const URL& input, double rate) {
    try {
        auto file = AVAudioFile::forReading(input);
        return BRRateConversion::refusal(file->fileFormat()->sampleRate(), file->length(), rate);
    } catch (const NSError&) {
        return std::nullopt;
    }
}
}  // namespace

// Nothing is checked here; start reports missing URLs and unsupported formats.
BRConverter::BRConverter(URL inputURL, URL outputURL, std::optional<Options> options)
    : inputURL_(std::move(inputURL)), outputURL_(std::move(outputURL)), options_(std::move(options)) {}

const std::vector<std::string>& BRConverter::outputFormats() {
    static const std::vector<std::string> formats{"wav", "aif", "caf", "m4a"};
    return formats;
}

const std::vector<std::string>& BRConverter::inputFormats() {
    // The empty entry admits a file without an extension, which then counts as uncompressed.
    static const std::vector<std::string> formats{"wav", "aif", "caf", "m4a", "mp3", "snd", "au", "sd2",
                                                  "aiff", "aifc", "aac", "mp4", "m4v", "mov", ""};
    return formats;
}

// Judges by the extension alone and never opens the file. Since aac and mov are not listed, such
// an input bound for m4a takes the asset route rather than the export.
bool BRConverter::isCompressed(const URL& url) {
    static const std::vector<std::string> compressed{"m4a", "mp3", "mp4", "m4v", "mpg"};
    return contains(compressed, lower(url.pathExtension()));
}

// A format given in the options wins and is compared exactly as written, while the extension is
// lowercased first. Routing in start looks at the extension, not at this word.
std::string BRConverter::formatWord() const {
    if (options_ && options_->format) return *options_->format;
    return lower(outputURL_->pathExtension());
}

// A null result means the refusal has already been reported, so callers just return and must not
// call the handler again.
std::shared_ptr<BRFileReplacement> BRConverter::prepareOutput(const Options& options, bool announce,
                                                              const CompletionHandler& completionHandler) const {
    const std::string path = outputURL_->path();
    if (FileManager::defaultManager().fileExists(path)) {
        if (!options.eraseFile) {
            report(completionHandler, kFileExists);
            return nullptr;
        }
        // It goes only once the new file is complete.
        if (announce) BRLog("Warning: removing existing file at " + path);
    }
    // The existing target is not touched here. Callers write to the temporary URL, and dropping
    // this object without a commit leaves the target as it was.
    return std::make_shared<BRFileReplacement>(*outputURL_);
}

// The checks run in order and the first failure ends the call, so the handler gets a single error.
// The routes can rely on both URLs being set.
void BRConverter::start(CompletionHandler completionHandler) {
    if (!inputURL_) return report(completionHandler, "Input file can't be nil.");
    if (!outputURL_) return report(completionHandler, "Output file can't be nil.");
    if (!contains(inputFormats(), lower(inputURL_->pathExtension())))
        return report(completionHandler, "The input file format isn't able to be processed.");
    // For example, mp3 to m4a is exported, wav to m4a goes through the asset reader and writer,
    // and mp3 to wav is decoded in the PCM loop.
    if (isCompressed(*inputURL_) && isCompressed(*outputURL_)) {
        convertCompressed(std::move(completionHandler));
    } else if (isCompressed(*outputURL_)) {
        convertAsset(std::move(completionHandler));
    } else {
        convertToPCM(std::move(completionHandler));
    }
}

void BRConverter::convertCompressed(CompletionHandler completionHandler) {
    auto asset = AVURLAsset::URLAssetWithURL(*inputURL_);
    auto session = AVAssetExportSession::create(asset, AVAssetExportPresetAppleM4A);
    // Without a session there is nothing to wait for: say so rather than stay silent.
    if (!session) return report(completionHandler, "Unable to create an export session for the input file.");
    BRLog("Converting to AVAssetExportPresetAppleM4A with default settings.");
    // The export re-encodes at 44100 Hz whatever rate AAC does not take.
    if (auto why = rateRefusal(*inputURL_, 44100)) return report(completionHandler, *why);
    auto output = prepareOutput(options_.value_or(Options{}), true, completionHandler);
    if (!output) return;
    session->setOutputURL(output->temporaryURL());
    session->setOutputFileType(AVFileTypeAppleM4A);
    // The completion handler is moved from here on, so each early return that reports through it
    // has to come above this line.
    auto handler = std::make_shared<OnceHandler>(std::move(completionHandler), std::move(output));
    // Capturing the session keeps it alive after this method returns, until the export has called
    // back.
    session->exportAsynchronously([session, handler] {
        // Any status but completed counts as a failure. The session's own error is preferred, with
        // a general one when it has none.
        if (session->status() == AVAssetExportSessionStatus::completed) return (*handler)(std::nullopt);
        (*handler)(session->error().value_or(converterError("The export did not complete.")));
    });
}

void BRConverter::convertAsset(CompletionHandler completionHandler) {
    const std::string word = formatWord();
    BRLog("Converting Asset to " + word);
    // Checked before anything is opened; the container lookup below depends on the word being one
    // of the four.
    if (!contains(outputFormats(), word))
        return report(completionHandler, "The output file format isn't able to be produced by this class.");

    auto asset = AVAsset::assetWithURL(*inputURL_);
    std::shared_ptr<AVAssetReader> reader;
    try {
        reader = AVAssetReader::create(asset);
    } catch (const NSError& e) {
        if (completionHandler) completionHandler(e);
        return;
    }
    // The member keeps a reference to the reader beyond this call, next to the one held by the
    // block below.
    reader_ = reader;
    std::shared_ptr<AVAudioFile> input;
    try {
        // The input is opened a second time as an audio file because its format and length are
        // needed for defaults and the rate check; the reader supplies the samples.
        input = AVAudioFile::forReading(*inputURL_);
    } catch (const NSError& e) {
        if (completionHandler) completionHandler(e);
        return;
    }
    // The defaults are stored in the member as well, so the object has options after this call
    // even if it was built without them.
    if (!options_) options_ = Options{};
    const Options options = *options_;
    auto outputFile = prepareOutput(options, true, completionHandler);
    if (!outputFile) return;

    struct Container {
        const char* word;
        const AVFileType* fileType;
        AudioFormatID formatID;
    };
    // Ties each accepted word to its container and codec: m4a holds AAC, and the other three hold
    // linear PCM.
    static const Container containers[] = {{"m4a", &AVFileTypeAppleM4A, kAudioFormatMPEG4AAC},
                                           {"aif", &AVFileTypeAIFF, kAudioFormatLinearPCM},
                                           {"caf", &AVFileTypeCoreAudioFormat, kAudioFormatLinearPCM},
                                           {"wav", &AVFileTypeWAVE, kAudioFormatLinearPCM}};
    // Starts at m4a so the pointer is never null. Since the word passed the check above, the loop
    // always finds its own row.
    const Container* container = &containers[0];
    for (const auto& c : containers)
        if (word == c.word) container = &c;

    std::shared_ptr<AVAssetWriter> writer;
    try {
        writer = AVAssetWriter::create(outputFile->temporaryURL(), *container->fileType);
    } catch (const NSError& e) {
        if (completionHandler) completionHandler(e);
        return;
    }

    const auto& fileFormat = *input->fileFormat();
    const double sampleRate = options.sampleRate.value_or(fileFormat.sampleRate());
    const std::uint32_t channels = options.channels.value_or(fileFormat.channelCount());
    // The depth comes from the options, then from the source's settings, and is 16 when neither
    // has one, as can happen with a compressed source.
    const double bitDepth = options.bitDepth ? static_cast<double>(*options.bitDepth)
                                             : AVAudioSettingNumber(fileFormat.settings(), AVLinearPCMBitDepthKey)
                                                   .value_or(16);
    const bool interleaved = options.isInterleaved.value_or(fileFormat.isInterleaved());
    // AAC is held to 48000 Hz: a 96000 Hz source is written at 48000 as m4a but keeps 96000 as
    // wav.
    const double writtenRate = container->formatID == kAudioFormatLinearPCM ? sampleRate : std::min(sampleRate, 48000.0);
    // The check uses the capped rate, because that is the rate the conversion will produce.
    if (auto why = BRRateConversion::refusal(fileFormat.sampleRate(), input->length(), writtenRate))
        return report(completionHandler, *why);

    AVAudioSettings settings;
    if (container->formatID == kAudioFormatLinearPCM) {
        // A depth of 32 means float samples and other depths mean integers. WAVE is written
        // little-endian, and aif and caf big-endian.
        settings = {{AVFormatIDKey, std::int64_t{kAudioFormatLinearPCM}},
                    {AVSampleRateKey, writtenRate},
                    {AVNumberOfChannelsKey, std::int64_t{channels}},
                    {AVLinearPCMBitDepthKey, static_cast<std::int64_t>(bitDepth)},
                    {AVLinearPCMIsFloatKey, bitDepth == 32},
                    {AVLinearPCMIsBigEndianKey, container->fileType != &AVFileTypeWAVE},
                    {AVLinearPCMIsNonInterleaved, !interleaved}};
    } else {
        settings = {{AVFormatIDKey, std::int64_t{kAudioFormatMPEG4AAC}},
                    {AVSampleRateKey, writtenRate},
                    {AVNumberOfChannelsKey, std::int64_t{channels}},
                    {AVEncoderBitRateKey, std::int64_t{options.bitRate}},
                    {AVEncoderBitRateStrategyKey, AVAudioBitRateStrategy_Constant}};
    }
    auto writerInput = AVAssetWriterInput::create(AVMediaTypeAudio, settings);
    writer->addInput(writerInput);

    auto tracks = asset->tracksWithMediaType(AVMediaTypeAudio);
    // Returning from here on drops the prepared output without a commit, so an existing target
    // survives.
    if (tracks.empty()) return report(completionHandler, "No audio was found in the input file.");
    auto output = AVAssetReaderTrackOutput::create(tracks.front(), std::nullopt);
    // Adding an output that the reader cannot take raises an exception in AVFoundation, so it is
    // asked first.
    if (!reader->canAddOutput(output)) return report(completionHandler, "Unable to add reader output.");
    reader->addOutput(output);

    if (!writer->startWriting()) {
        auto error = writer->error();
        BRLog("Failed to start writing. " + (error ? error->localizedDescription() : std::string()));
        if (completionHandler) completionHandler(error.value_or(converterError("Failed to start writing.")));
        return;
    }
    // The session has to start after startWriting and before the first buffer is appended; time
    // zero puts the start of the source at the start of the output.
    writer->startSessionAtSourceTime(kCMTimeZero);
    if (!reader->startReading()) {
        auto error = reader->error();
        BRLog("Failed to start reading. " + (error ? error->localizedDescription() : std::string()));
        // Writing has already begun at this point, so it is cancelled before the error is
        // reported.
        writer->cancelWriting();
        if (completionHandler) completionHandler(error.value_or(converterError("Failed to start reading.")));
        return;
    }

    auto queue = std::make_shared<DispatchQueue>(kAssetQueueLabel);
    // From here the once-only handler owns both the completion handler and the output. It is made
    // after the last early return, since those still report directly.
    auto handler = std::make_shared<OnceHandler>(std::move(completionHandler), std::move(outputFile));
    // The captures keep reader, writer and handler alive after this method has returned; the work
    // runs on the queue.
    writerInput->requestMediaDataWhenReady(queue, [writerInput, reader, output, writer, handler] {
        while (writerInput->isReadyForMoreMediaData()) {
            CMSampleBufferRef buffer;
            // The status is tested first, so no buffer is requested from a reader that has
            // stopped. A null buffer means the end or a failure, and the switch below tells them
            // apart by status.
            if (reader->status() == AVAssetReaderStatus::reading && (buffer = output->copyNextSampleBuffer())) {
                writerInput->append(buffer);
                continue;
            }
            // Marks the end of input in every outcome; the writer can finish only after its input
            // is marked.
            writerInput->markAsFinished();
            switch (reader->status()) {
                case AVAssetReaderStatus::completed:
                    // Finishing is asynchronous. The handler is called from its callback, because
                    // the file must be complete before it is put in place of the target.
                    writer->finishWriting([writer, handler] {
                        if (writer->status() == AVAssetWriterStatus::failed)
                            (*handler)(writer->error().value_or(converterError("Unable to finish the output file.")));
                        else
                            (*handler)(std::nullopt);
                    });
                    break;
                case AVAssetReaderStatus::cancelled:
                    BRLog("Conversion cancelled");
                    writer->cancelWriting();
                    (*handler)(converterError("Conversion cancelled"));
                    break;
                case AVAssetReaderStatus::failed: {
                    auto error = reader->error();
                    BRLog("Conversion failed with error" + (error ? error->localizedDescription() : std::string("Unknown")));
                    writer->cancelWriting();
                    (*handler)(error.value_or(converterError("Conversion failed.")));
                    break;
                }
                // Covers the remaining states, such as a reader that still reports reading but
                // gave no buffer.
                default:
                    writer->cancelWriting();
                    (*handler)(converterError("Conversion failed."));
                    break;
            }
            return;
        }
        // The writer stopped taking data: the conversion ends with its error.
        if (!writerInput->isFinished()) {
            writerInput->markAsFinished();
            reader->cancelReading();
            (*handler)(writer->error().value_or(converterError("Conversion failed.")));
        }
    });
}

// Runs to the end before returning, unlike the other two routes. Once the input is open, every
// exit has to dispose it, and the output too once that exists.
void BRConverter::convertToPCM(CompletionHandler completionHandler) {
    const Options options = options_.value_or(Options{});
    const std::string word = formatWord();
    const std::string inputWord = lower(inputURL_->pathExtension());
    BRLog("convertToPCM() to " + urlText(*outputURL_));

    // Only the three PCM containers are accepted here; m4a is a valid output word elsewhere but is
    // refused on this route.
    AudioFileTypeID fileType = 0;
    if (word == "aif") fileType = kAudioFileAIFFType;
    else if (word == "wav") fileType = kAudioFileWAVEType;
    else if (word == "caf") fileType = kAudioFileCAFType;
    else return report(completionHandler, "Output file must be caf, wav or aif.");

    ExtAudioFileRef in = nullptr;
    if (ExtAudioFileOpenURL(*inputURL_, &in) != noErr || !in)
        return report(completionHandler, "Unable to open the input file.");
    AudioStreamBasicDescription source;
    // The size goes in as the room available, so it has to be set before the call.
    UInt32 size = sizeof source;
    if (ExtAudioFileGetProperty(in, kExtAudioFileProperty_FileDataFormat, &size, &source) != noErr) {
        ExtAudioFileDispose(in);
        return report(completionHandler, "Unable to get the input file data format.");
    }

    // What the options leave out is taken from the source, so a conversion without options changes
    // just the container.
    const double sampleRate = options.sampleRate.value_or(source.mSampleRate);
    const std::uint32_t channels = options.channels.value_or(source.mChannelsPerFrame);
    std::uint32_t bitDepth = options.bitDepth.value_or(source.mBitsPerChannel);
    // Compressed sources report no depth; they are written as 16-bit, and always need converting.
    if (bitDepth == 0) bitDepth = 16;
    // A 16-bit stereo wav going to wav without options is refused, while asking for one channel
    // makes it a real conversion. Both files stay untouched when it is refused.
    if (inputWord == word && sampleRate == source.mSampleRate && channels == source.mChannelsPerFrame &&
        bitDepth == source.mBitsPerChannel) {
        ExtAudioFileDispose(in);
        return report(completionHandler, "No conversion is needed, formats are the same.");
    }
    // With equal rates no resampling takes place, so the input is opened again for the check only
    // when the rate changes.
    if (sampleRate != source.mSampleRate) {
        if (auto why = rateRefusal(*inputURL_, sampleRate)) {
            ExtAudioFileDispose(in);
            return report(completionHandler, *why);
        }
    }

    AudioStreamBasicDescription target;
    // Computed in 64 bits because the product of two 32-bit values may not fit in 32. Stereo at 24
    // bits gives 48 bits, or 6 bytes a frame.
    const std::uint64_t frameBits = std::uint64_t{channels} * bitDepth;
    target.mSampleRate = sampleRate;
    target.mFormatID = kAudioFormatLinearPCM;
    target.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    // AIFF stores its samples big-endian; wav and caf are written little-endian here.
    if (fileType == kAudioFileAIFFType) target.mFormatFlags |= kAudioFormatFlagIsBigEndian;
    // 8-bit samples in WAVE are unsigned by definition, so the signed flag is dropped for that one
    // case.
    if (fileType == kAudioFileWAVEType && bitDepth == 8) target.mFormatFlags = kAudioFormatFlagIsPacked;
    target.mBytesPerFrame = frameBits <= std::numeric_limits<std::uint32_t>::max()
                                ? static_cast<std::uint32_t>(frameBits / 8)
                                : 0;  // refused by the create below
    target.mBytesPerPacket = target.mBytesPerFrame;
    // In linear PCM a packet is a single frame, which is why bytes per packet equals bytes per
    // frame.
    target.mFramesPerPacket = 1;
    target.mChannelsPerFrame = channels;
    target.mBitsPerChannel = bitDepth;

    // Comes after all format checks, so a refused conversion never gets as far as the output. This
    // route replaces an existing file without logging a warning.
    auto output = prepareOutput(options, false, completionHandler);
    if (!output) {
        ExtAudioFileDispose(in);
        return;
    }
    ExtAudioFileRef out = nullptr;
    // The erase flag applies to the temporary path, not to the caller's target.
    if (ExtAudioFileCreateWithURL(output->temporaryURL(), fileType, &target, nullptr, kAudioFileFlags_EraseFile, &out) != noErr) {
        ExtAudioFileDispose(in);
        return report(completionHandler, "Unable to create output file.");
    }
    if (!out) {
        ExtAudioFileDispose(in);
        return report(completionHandler, "Unable to create output file (2).");
    }
    auto closeBoth = [&] {
        ExtAudioFileDispose(out);
        ExtAudioFileDispose(in);
    };
    // Input and output get the same client format. Reading therefore already delivers samples in
    // the target's rate, depth and channel count, and writing passes them on unchanged.
    if (ExtAudioFileSetProperty(in, kExtAudioFileProperty_ClientDataFormat, sizeof target, &target) != noErr) {
        closeBoth();
        return report(completionHandler, "Unable to set data format on output file.");
    }
    if (ExtAudioFileSetProperty(out, kExtAudioFileProperty_ClientDataFormat, sizeof target, &target) != noErr) {
        closeBoth();
        return report(completionHandler, "Unable to set the output file data format.");
    }

    std::vector<unsigned char> buffer(kCopyBufferBytes, 0);
    AudioBufferList list;
    list.mNumberBuffers = 1;
    bool failed = false;
    for (;;) {
        // The list is filled in anew each round because a read overwrites the byte size with what
        // it delivered; a short read would otherwise shrink the next one.
        list.mBuffers[0].mNumberChannels = channels;
        list.mBuffers[0].mDataByteSize = kCopyBufferBytes;
        list.mBuffers[0].mData = buffer.data();
        // On the way in this is the room in whole frames, and on the way out the number read. With
        // 6-byte frames, 32768 / 6 gives 5461 and the last 2 bytes stay unused.
        UInt32 frames = target.mBytesPerFrame > 0 ? kCopyBufferBytes / target.mBytesPerFrame : 0;
        if (ExtAudioFileRead(in, &frames, &list) != noErr) {
            report(completionHandler, "Unable to read input file.");
            failed = true;
            break;
        }
        // Zero frames without an error is how the end of the file is signalled.
        if (frames == 0) break;
        if (ExtAudioFileWrite(out, frames, &list) != noErr) {
            report(completionHandler, "Unable to write output file.");
            failed = true;
            break;
        }
    }
    // Disposing the output completes the file, so its status matters as much as that of a write.
    // Both files are closed before either status is examined, so neither stays open.
    const OSStatus outStatus = ExtAudioFileDispose(out);
    const OSStatus inStatus = ExtAudioFileDispose(in);
    // The loop has already reported this failure; returning here keeps the handler from being
    // called twice and leaves the output uncommitted.
    if (failed) return;
    if (outStatus != noErr) return report(completionHandler, "Unable to dispose the output file object.");
    if (inStatus != noErr) return report(completionHandler, "Unable to dispose the input file object.");
    // Must follow the dispose, since before it the temporary file may be incomplete. The handler
    // receives either the commit's error or nothing, which means success.
    auto error = commit(*output);
    if (completionHandler) completionHandler(std::move(error));
}
