/*
 * Passes live input through and, on request, pulls the same upstream graph in a loop into a file
 * or a buffer. renderLive() stores the host's pull block in its first cycle after an allocation;
 * getPullInputBlock() waits for that block, and renderToFile() and renderToBuffer() hand it to
 * render() with a consumer that copies out each chunk. Live and offline rendering share the input
 * bus, so renderLock lets one of them use it at a time. Offline failures come back as a false or
 * null result with an optional NSError, while allocation reports its own by throwing.
 */
#include "brindle/internals/BROfflineRenderAudioUnit.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/foundation/NumberText.hpp"
#include "platform/foundation/UUID.hpp"

BROfflineRenderAudioUnit::BROfflineRenderAudioUnit(const AudioComponentDescription& desc,
                                                   AudioComponentInstantiationOptions options)
    : BRAudioUnit(desc, options) {
    // A virtual call from a constructor runs this class's version, even when a subclass overrides
    // it.
    createParameters();
}

void BROfflineRenderAudioUnit::createParameters() {
    // This format fixes the rate and channel count for the input bus, the silent buffer, the
    // offline buffers and the conversion from seconds to frames.
    defaultFormat = AVAudioFormat::standard(BRSettings::sampleRate(), BRSettings::channelCount());
    _inputBus.init(defaultFormat, 8);
    inputBusArray = std::make_shared<AUAudioUnitBusArray>(this, AUAudioUnitBusType::Input,
                                                          std::vector<std::shared_ptr<AUAudioUnitBus>>{_inputBus.bus});
    setParameterTree(AUParameterTreeExt::treeWithChildren({}));
}

void BROfflineRenderAudioUnit::allocateRenderResources() {
    BRAudioUnit::allocateRenderResources();
    // Makes the next live cycle store a new pull block, so one from an earlier allocation is not
    // reused. Until then getPullInputBlock() keeps waiting.
    renderPullSet_.store(false, std::memory_order_relaxed);
    renderPull = nullptr;
    // Each allocation turns live rendering back on, whatever setInternalRenderEnabled() was given
    // before.
    internalRenderEnabled_.store(true, std::memory_order_relaxed);
    // The live path copies channel by channel, so both sides need the same count. The base class
    // has already allocated by now, hence its flag is taken back before the throw.
    if (outputBus->format()->channelCount() != _inputBus.bus->format()->channelCount()) {
        setRenderResourcesAllocated(false);
        std::optional<NSError> error;
        outError(&error, NSOSStatusErrorDomain, kAudioUnitErr_FailedInitialization,
                 "BROfflineRenderAudioUnit self.outputBus.format.channelCount != _inputBus.bus.format.channelCount");
        throw *error;
    }
    _inputBus.allocateRenderResources(maximumFramesToRender());
    silentBuffer = AVAudioPCMBuffer::create(defaultFormat, maximumFramesToRender());
}

void BROfflineRenderAudioUnit::deallocateRenderResources() {
    BRAudioUnit::deallocateRenderResources();
    _inputBus.deallocateRenderResources();
}

AUInternalRenderBlock BROfflineRenderAudioUnit::internalRenderBlock() {
    // The block holds a plain pointer to the unit, so the unit must outlive it.
    return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp* ts, AUAudioFrameCount frames, NSInteger,
                  AudioBufferList* out, const AURenderEvent*, const AURenderPullInputBlock& pull) {
        return renderLive(ts, frames, out, pull);
    };
}

// Buffers that come without memory are pointed at the silent buffer, which avoids allocating on
// the render thread. Channels beyond those of the silent buffer stay null.
void BROfflineRenderAudioUnit::outputSilence(AudioBufferList* out, AUAudioFrameCount frameCount) {
    const AudioBufferList* silent = silentBuffer ? silentBuffer->audioBufferList() : nullptr;
    for (UInt32 c = 0; c < out->mNumberBuffers; ++c) {
        AudioBuffer& b = out->mBuffers[c];
        if (!b.mData) {
            if (!silent || c >= silent->mNumberBuffers) continue;
            b.mData = silent->mBuffers[c].mData;
            // Four bytes per float sample: 256 frames give 1024 bytes, capped at what the silent
            // buffer holds.
            b.mDataByteSize = std::min(frameCount * 4, silent->mBuffers[c].mDataByteSize);
        }
        std::memset(b.mData, 0, b.mDataByteSize);
    }
}

AUAudioUnitStatus BROfflineRenderAudioUnit::renderLive(const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
                                                       AudioBufferList* out, const AURenderPullInputBlock& pull) {
    if (frameCount > _inputBus.maxFrames) return kAudioUnitErr_TooManyFramesToProcess;
    // Done before the lock is tried, so the block is stored even when this cycle ends up silent.
    // The release store pairs with the acquire load in getPullInputBlock(): a thread that sees
    // true also sees the whole block.
    if (!renderPullSet_.load(std::memory_order_relaxed) && pull) {
        renderPull = pull;  // once per allocation: the only copy the live path makes
        renderPullSet_.store(true, std::memory_order_release);
    }
    // try_to_lock returns at once. If an offline render holds the lock, this cycle gives silence
    // and does not pull, because the input bus is in use.
    std::unique_lock<std::mutex> lock(renderLock, std::try_to_lock);
    if (!internalRenderEnabled_.load(std::memory_order_relaxed) || !lock.owns_lock()) {
        outputSilence(out, frameCount);
        return noErr;
    }
    AudioUnitRenderActionFlags flags = 0;
    const AUAudioUnitStatus status = _inputBus.pullInput(&flags, timestamp, frameCount, 0, pull);
    if (status != noErr) return status;
    const AudioBufferList* in = _inputBus.mutableAudioBufferList;
    const UInt32 count = std::min(out->mNumberBuffers, in->mNumberBuffers);
    for (UInt32 c = 0; c < count; ++c) {
        AudioBuffer& o = out->mBuffers[c];
        if (!o.mData) {
            // A null output buffer takes over the input bus's pointer and size, so nothing is
            // copied.
            o = in->mBuffers[c];
        } else {
            std::memcpy(o.mData, in->mBuffers[c].mData, std::min(in->mBuffers[c].mDataByteSize, o.mDataByteSize));
        }
    }
    return noErr;
}

// The constant false lets callers fill the error and fail in one return statement; a null `out`
// just drops the error.
bool BROfflineRenderAudioUnit::outError(std::optional<NSError>* out, const std::string& domain, std::int32_t code,
                                        const std::string& description) {
    if (out) *out = NSError(domain, code, {{NSLocalizedDescriptionKey, description}});
    return false;
}

bool BROfflineRenderAudioUnit::checkDuration(double seconds, std::optional<NSError>* error) {
    // Written as "greater than zero" so that NaN is refused as well.
    if (seconds > 0) return true;
    return outError(error, ErrorDomain, 1, "Can't render <= 0 seconds");
}

// Blocks the calling thread, so it must not run on the thread that does the live rendering.
std::optional<AURenderPullInputBlock> BROfflineRenderAudioUnit::getPullInputBlock(std::optional<NSError>* error) {
    const double rate = defaultFormat->sampleRate();
    // One buffer duration in microseconds: 4096 frames at 44100 Hz make about 92,900, so four
    // waits take some 0.37 s. A rate of 0 gives no wait.
    const auto wait = saturatingUInt32(rate > 0 ? maximumFramesToRender() / rate * 1e6 : 0);
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (renderPullSet_.load(std::memory_order_acquire)) return renderPull;
        usleep(wait);
    }
    outError(error, ErrorDomain, 1, "Node needs to be connected and engine needs to be running");
    return std::nullopt;
}

bool BROfflineRenderAudioUnit::render(AUAudioFrameCount frames, const AURenderPullInputBlock& pullInputBlock,
                                      const RenderConsumer& consumer, std::optional<NSError>* error,
                                      const RenderProgress& progress) {
    if (frames == 0) return outError(error, ErrorDomain, 1, "Can't render <= 0 seconds");
    if (!pullInputBlock || !consumer)
        return outError(error, ErrorDomain, 1, "BROfflineRenderAudioUnit.render !pullInputBlock || !renderBlock");
    // A bus of 512 frames splits 2000 frames into 512, 512, 512 and 464.
    const AUAudioFrameCount largest = std::min(kChunkFrames, _inputBus.maxFrames);
    // With a chunk size of 0 the loop below would never advance.
    if (largest == 0) return outError(error, ErrorDomain, 1, "BROfflineRenderAudioUnit.render !pullInputBlock || !renderBlock");

    using Clock = std::chrono::steady_clock;
    auto lastReport = Clock::now();
    auto report = [&](double fraction) {
        lastReport = Clock::now();
        return progress(fraction) || outError(error, ErrorDomain, 1, "Render cancelled");
    };

    AudioTimeStamp ts{};
    ts.mFlags = kAudioTimeStampSampleTimeValid | kAudioTimeStampHostTimeValid;
    // Held until the render ends, including the consumer and progress calls. The mutex is not
    // recursive, so neither of them may call render() on this unit.
    std::lock_guard<std::mutex> lock(renderLock);
    for (AUAudioFrameCount left = frames; left > 0;) {
        const AUAudioFrameCount chunk = std::min(left, largest);
        AudioUnitRenderActionFlags flags = 0;
        const AUAudioUnitStatus status = _inputBus.pullInput(&flags, &ts, chunk, 0, pullInputBlock);
        if (status != noErr) return outError(error, NSOSStatusErrorDomain, status, "Cached pullInputBlock failed");
        // The consumer fills in the error itself, so it is not replaced here.
        if (!consumer(_inputBus.mutableAudioBufferList, chunk, error)) return false;
        // Upstream sees a time line of its own that starts at sample 0 and moves on by each chunk.
        ts.mSampleTime += chunk;
        left -= chunk;
        // The last chunk is left out here, since the line after the loop reports 1.0.
        if (progress && left > 0 && std::chrono::duration<double>(Clock::now() - lastReport).count() >= kProgressInterval &&
            !report(double(frames - left) / double(frames)))
            return false;
    }
    // A progress call that returns false at 1.0 still fails the render, although all frames were
    // delivered.
    return !progress || report(1.0);
}

AVAudioSettings BROfflineRenderAudioUnit::fileSettings(const URL& url) const {
    std::string extension = url.pathExtension();
    // The cast matters because std::tolower is undefined for negative char values.
    for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "mp4" || extension == "m4a")
        return {{AVFormatIDKey, std::int64_t{kAudioFormatMPEG4AAC}},
                {AVSampleRateKey, defaultFormat->sampleRate()},
                {AVNumberOfChannelsKey, std::int64_t{defaultFormat->channelCount()}}};
    AVAudioSettings settings = BRSettings::audioFormat()->settings();
    settings[AVLinearPCMIsNonInterleaved] = false;
    return settings;
}

namespace {
// A hidden name beside the target with the same extension, so the file type is the target's.
std::string temporaryPathBeside(const URL& url) {
    // "out/take.wav" becomes "out/.take-", a new UUID and ".wav"; a bare file name goes to ".".
    // Staying in the target's folder lets the later rename work within one file system.
    const std::string folder = url.deletingLastPathComponent().path();
    const std::string extension = url.pathExtension();
    return (folder.empty() ? std::string(".") : folder) + "/." + url.deletingPathExtension().lastPathComponent() + "-" +
           UUID().uuidString() + (extension.empty() ? "" : "." + extension);
}
}  // namespace

bool BROfflineRenderAudioUnit::renderToFile(const URL& url, double seconds, const std::optional<AVAudioSettings>& settings,
                                            std::optional<NSError>* error, const RenderProgress& progress) {
    if (!checkDuration(seconds, error)) return false;
    auto pull = getPullInputBlock(error);
    if (!pull) return false;
    // 1.5 s at 44100 Hz are 66150 frames. A duration that rounds to 0 frames passes
    // checkDuration() but is refused by render().
    const auto frames = saturatingUInt32(std::round(defaultFormat->sampleRate() * seconds));
    const std::string temporary = temporaryPathBeside(url);
    // Stays false if anything below throws, and the temporary file is then removed at the end.
    bool done = false;
    try {
        std::shared_ptr<AVAudioFile> file;
        try {
            file = AVAudioFile::forWriting(URL::fileURLWithPath(temporary), settings ? *settings : fileSettings(url),
                                           defaultFormat->commonFormat(), defaultFormat->isInterleaved());
        } catch (const NSError&) {
            std::remove(temporary.c_str());  // a file made before the failure
            throw;
        }
        // Uses the same limit as render(), so no chunk can be larger than the slice.
        auto slice = AVAudioPCMBuffer::create(defaultFormat, std::min(kChunkFrames, _inputBus.maxFrames));
        if (!slice) throw NSError(ErrorDomain, 1, {{NSLocalizedDescriptionKey, std::string("renderToFile couldn't create buffer")}});
        done = render(
            frames, *pull,
            [&](const AudioBufferList* list, AUAudioFrameCount chunk, std::optional<NSError>* failure) {
                const UInt32 channels = std::min(list->mNumberBuffers, defaultFormat->channelCount());
                for (UInt32 c = 0; c < channels; ++c)
                    std::memcpy(slice->floatChannelData()[c], list->mBuffers[c].mData, chunk * sizeof(float));
                // The last chunk is often shorter; without this, stale frames from the previous
                // chunk would be written too.
                slice->setFrameLength(chunk);
                try {
                    // A write failure arrives as an exception and is turned into an error and
                    // false, which ends the loop in render().
                    file->write(*slice);
                } catch (const NSError& e) {
                    if (failure) *failure = e;
                    return false;
                }
                return true;
            },
            error, progress);
        // Closed and released before the rename, so a finished file takes the target's name.
        if (done) file->close();
        file.reset();
        if (done && std::rename(temporary.c_str(), url.path().c_str()) != 0)
            throw NSError(NSCocoaErrorDomain, 512,  // NSFileWriteUnknownError
                          {{NSLocalizedDescriptionKey, std::string("renderToFile couldn't move the file into place")},
                           {NSLocalizedFailureReasonErrorKey, std::string(std::strerror(errno))}});
    } catch (const NSError& e) {
        if (error) *error = e;
        done = false;
    }
    if (!done) std::remove(temporary.c_str());
    return done;
}

std::shared_ptr<AVAudioPCMBuffer> BROfflineRenderAudioUnit::renderToBuffer(double seconds, std::optional<NSError>* error,
                                                                           const RenderProgress& progress) {
    if (!checkDuration(seconds, error)) return nullptr;
    auto pull = getPullInputBlock(error);
    if (!pull) return nullptr;
    const auto frames = saturatingUInt32(std::round(defaultFormat->sampleRate() * seconds));
    auto buffer = AVAudioPCMBuffer::create(defaultFormat, frames);
    // The whole result is held in memory, so a long duration can fail here; one that rounds to 0
    // frames does too.
    if (!buffer || frames == 0) {
        outError(error, ErrorDomain, 1, "renderToBuffer couldn't create buffer");
        return nullptr;
    }
    // Offset of the next chunk in the result: 0, 1024, 2048 and so on with full chunks.
    AUAudioFrameCount written = 0;
    const bool ok = render(
        frames, *pull,
        [&](const AudioBufferList* list, AUAudioFrameCount chunk, std::optional<NSError>*) {
            const UInt32 channels = std::min(list->mNumberBuffers, defaultFormat->channelCount());
            for (UInt32 c = 0; c < channels; ++c)
                std::memcpy(buffer->floatChannelData()[c] + written, list->mBuffers[c].mData, chunk * sizeof(float));
            written += chunk;
            return true;
        },
        error, progress);
    if (!ok) return nullptr;
    buffer->setFrameLength(written);
    return buffer;
}

std::shared_ptr<AVAudioFormat> BROfflineRenderAudioUnit::defaultFileFormat() const {
    // The rate is 44100 whatever the unit runs at; only the channel count follows the unit.
    return AVAudioFormat::make(AVAudioCommonFormat::pcmFormatInt16, 44100, defaultFormat->channelCount(), true);
}
