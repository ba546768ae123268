/*
 * Reads and writes audio files in a PCM layout the client chooses, converting channels first and
 * sample rate second. Reading decodes chunks into a queue of converted frames and hands out as
 * many as the client's buffers take; writing runs the same steps towards the encoder. Each handle
 * comes from open or create, may be given a client format, and ends with dispose, which also
 * completes a written file. Decoder, encoder and resampler errors are caught as NSError and
 * returned as statuses. Fault counters shared by all handles can make calls fail on demand.
 */
#include "platform/audiotoolbox/ExtAudioFile.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audiotoolbox/ExtAudioFileDecoder.hpp"
#include "platform/audiotoolbox/ExtAudioFileResampler.hpp"
#include "platform/audiotoolbox/ExtAudioFileSamples.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSError.hpp"

// A handle has either a decoder or an encoder, never both, and the calls tell reading from writing
// by which one is set.
struct OpaqueExtAudioFile {
    URL url;
    std::unique_ptr<ExtAudioFileDecoder> decoder;  // reading
    // Fractional, because the client's rate may differ: 512 client frames at 48000 from a 44100
    // file advance it by 470.4 file frames.
    double delivered = 0;  // file frames handed to the client so far (reading)
    std::unique_ptr<ExtAudioFileEncoder> encoder;  // writing
    AudioStreamBasicDescription fileFormat;
    AudioStreamBasicDescription client;
    bool hasClient = false;
    std::unique_ptr<ExtAudioFileResampler> resampler;
    bool inputEnded = false;
    std::vector<double> held;  // converted frames not yet delivered, in client channels
    std::size_t heldAt = 0;    // frames of `held` already delivered
    // Work buffers kept between calls to reuse their memory. Reading has file channels in raw and
    // client channels in mapped; writing has them the other way round.
    std::vector<double> raw, mapped;
};

namespace {
// Decoding goes in whole chunks, so a request for 100 frames may leave up to 3996 waiting in held,
// or a different number if the rate is converted.
constexpr std::size_t kChunkFrames = 4096;

std::mutex gFaultsMutex;
ExtAudioFileFaults gFaults;

// Takes one use from a "succeed n times, then fail" counter; true when this use fails.
bool spend(int ExtAudioFileFaults::*counter) {
    std::lock_guard lock(gFaultsMutex);
    int& left = gFaults.*counter;
    // With a counter of 2, two uses pass while it falls to 0, and every use after that fails. A
    // negative counter never fails and is never changed.
    if (left < 0) return false;
    if (left == 0) return true;
    --left;
    return false;
}

bool faultFlag(bool ExtAudioFileFaults::*flag) {
    std::lock_guard lock(gFaultsMutex);
    return gFaults.*flag;
}

OSStatus statusOf(const NSError& e) {
    return e.domain() == NSOSStatusErrorDomain ? static_cast<OSStatus>(e.code()) : kAudioFileUnspecifiedError;
}

// The client format in force: the one set, else the file's own when it is PCM.
const AudioStreamBasicDescription* clientFormat(const OpaqueExtAudioFile& f) {
    if (f.hasClient) return &f.client;
    // A compressed file has no usable layout until the client sets one; the null result makes
    // reads and writes fail.
    return ExtAudioFileIsSupportedPCM(f.fileFormat) ? &f.fileFormat : nullptr;
}

// Fills `held` until it has `frames` frames or the input has ended.
void fill(OpaqueExtAudioFile& f, const AudioStreamBasicDescription& client, std::size_t frames) {
    const std::uint32_t inCh = f.decoder->channelCount();
    const std::uint32_t outCh = client.mChannelsPerFrame;
    // Frames delivered by the last read are dropped only now, so held starts at the next frame the
    // client needs. The count is in frames, hence the factor: 100 stereo frames are 200 samples.
    if (f.heldAt > 0) {
        f.held.erase(f.held.begin(), f.held.begin() + static_cast<std::ptrdiff_t>(f.heldAt * outCh));
        f.heldAt = 0;
    }
    while (f.held.size() / outCh < frames && !f.inputEnded) {
        f.raw.resize(kChunkFrames * inCh);
        const std::size_t got = f.decoder->read(f.raw.data(), kChunkFrames);
        if (got == 0) {
            f.inputEnded = true;
            // The converter still holds the end of the sound, which has to be added before the
            // queue runs dry. inputEnded keeps this from happening a second time.
            if (f.resampler) f.resampler->flush(f.held);
            break;
        }
        f.mapped.resize(got * outCh);
        // Channels are matched before the rate is converted, so the resampler must have been built
        // for the client's channel count.
        ExtAudioFileMapChannels(f.raw.data(), inCh, f.mapped.data(), outCh, got);
        if (f.resampler) {
            f.resampler->process(f.mapped.data(), got, f.held);
        } else {
            f.held.insert(f.held.end(), f.mapped.begin(), f.mapped.end());
        }
    }
}
}  // namespace

void ExtAudioFileSetFaults(const ExtAudioFileFaults& faults) {
    std::lock_guard lock(gFaultsMutex);
    gFaults = faults;
}

void ExtAudioFileResetFaults() { ExtAudioFileSetFaults({}); }

OSStatus ExtAudioFileOpenURL(const URL& inURL, ExtAudioFileRef* outExtAudioFile) {
    if (!outExtAudioFile) return kAudio_ParamError;
    *outExtAudioFile = nullptr;
    try {
        auto f = std::make_unique<OpaqueExtAudioFile>();
        // Kept so that a later change of client format can open the file again.
        f->url = inURL;
        f->decoder = ExtAudioFileDecoder::open(inURL);
        f->fileFormat = f->decoder->fileFormat();
        *outExtAudioFile = f.release();
        return noErr;
    } catch (const NSError& e) {
        return statusOf(e);
    }
}

OSStatus ExtAudioFileCreateWithURL(const URL& inURL, AudioFileTypeID inFileType,
                                   const AudioStreamBasicDescription* inStreamDesc, const AudioChannelLayout*,
                                   UInt32 inFlags, ExtAudioFileRef* outExtAudioFile) {
    if (!outExtAudioFile || !inStreamDesc) return kAudio_ParamError;
    *outExtAudioFile = nullptr;
    // An existing file is replaced only if the caller asked for it. The test comes before the
    // encoder is created.
    if ((inFlags & kAudioFileFlags_EraseFile) == 0 && FileManager::defaultManager().fileExists(inURL.path()))
        return kAudioFilePermissionsError;
    try {
        auto f = std::make_unique<OpaqueExtAudioFile>();
        f->encoder = ExtAudioFileEncoder::create(inURL, inFileType, *inStreamDesc);
        f->fileFormat = f->encoder->fileFormat();
        *outExtAudioFile = f.release();
        return noErr;
    } catch (const NSError& e) {
        return statusOf(e);
    }
}

OSStatus ExtAudioFileGetProperty(ExtAudioFileRef file, ExtAudioFilePropertyID id, UInt32* ioSize, void* out) {
    if (!file || !ioSize || !out) return kAudio_ParamError;
    if (id == kExtAudioFileProperty_FileLengthFrames) {
        if (*ioSize < sizeof(std::int64_t)) return kExtAudioFileError_InvalidPropertySize;
        // Counts frames at the file's rate, not the client's. For a file being written it is what
        // the encoder has counted so far.
        const std::int64_t frames = file->decoder ? file->decoder->length() : file->encoder->framesWritten();
        std::memcpy(out, &frames, sizeof frames);
        *ioSize = sizeof(std::int64_t);
        return noErr;
    }
    const AudioStreamBasicDescription* value = nullptr;
    if (id == kExtAudioFileProperty_FileDataFormat) {
        value = &file->fileFormat;
    } else if (id == kExtAudioFileProperty_ClientDataFormat) {
        // With no client format set this reports the file's own, even a compressed one that reads
        // and writes would not accept as a client format.
        value = file->hasClient ? &file->client : &file->fileFormat;
    } else {
        return kExtAudioFileError_InvalidProperty;
    }
    if (*ioSize < sizeof(AudioStreamBasicDescription)) return kExtAudioFileError_InvalidPropertySize;
    std::memcpy(out, value, sizeof(AudioStreamBasicDescription));
    *ioSize = sizeof(AudioStreamBasicDescription);
    return noErr;
}

OSStatus ExtAudioFileSetProperty(ExtAudioFileRef file, ExtAudioFilePropertyID id, UInt32 size, const void* data) {
    if (!file || !data) return kAudio_ParamError;
    if (id == kExtAudioFileProperty_FileDataFormat) return kExtAudioFileError_InvalidOperationOrder;
    if (id != kExtAudioFileProperty_ClientDataFormat) return kExtAudioFileError_InvalidProperty;
    if (size < sizeof(AudioStreamBasicDescription)) return kExtAudioFileError_InvalidPropertySize;
    AudioStreamBasicDescription client;
    std::memcpy(&client, data, sizeof client);
    if (client.mFormatID != kAudioFormatLinearPCM) return kExtAudioFileError_NonPCMClientFormat;
    if (!ExtAudioFileIsSupportedPCM(client)) return kAudioConverterErr_FormatNotSupported;
    // Conversion runs from file to client when reading and from client to file when writing. The
    // channel count is that of the destination, because channels are mapped before the resampler
    // sees them.
    const double from = file->decoder ? file->fileFormat.mSampleRate : client.mSampleRate;
    const double to = file->decoder ? client.mSampleRate : file->fileFormat.mSampleRate;
    const std::uint32_t channels = file->decoder ? client.mChannelsPerFrame : file->fileFormat.mChannelsPerFrame;
    try {
        // Flushes what a writing file's old converter still holds before the new one takes over.
        if (file->encoder && file->resampler) {
            std::vector<double> rest;
            file->resampler->flush(rest);
            file->encoder->write(rest.data(), rest.size() / file->fileFormat.mChannelsPerFrame);
        }
        // A reading file goes on from the frame the client has reached: what was decoded for the
        // old format is decoded again for the new one.
        if (file->decoder && (!file->held.empty() || file->inputEnded)) {
            auto decoder = ExtAudioFileDecoder::open(file->url);
            // Skips to the nearest whole file frame: 470.4 becomes 470. The new decoder replaces
            // the old one only after the skip has worked.
            decoder->skip(static_cast<std::int64_t>(std::llround(file->delivered)));
            file->decoder = std::move(decoder);
            file->inputEnded = false;
        }
        // Built anew on each call, so no sound from the earlier format stays inside. Equal rates
        // need none.
        file->resampler = from != to ? std::make_unique<ExtAudioFileResampler>(from, to, channels) : nullptr;
    } catch (const NSError& e) {
        return statusOf(e);
    }
    // Stored only after the steps that can throw, so a failed change leaves the previous client
    // format in force. Frames in held have the old layout and are dropped.
    file->client = client;
    file->hasClient = true;
    file->held.clear();
    file->heldAt = 0;
    return noErr;
}

OSStatus ExtAudioFileRead(ExtAudioFileRef file, UInt32* ioNumberFrames, AudioBufferList* ioData) {
    if (!file || !ioNumberFrames || !ioData) return kAudio_ParamError;
    if (!file->decoder) return kExtAudioFileError_InvalidOperationOrder;
    const AudioStreamBasicDescription* client = clientFormat(*file);
    if (!client) return kExtAudioFileError_NonPCMClientFormat;
    // Comes after the argument checks, so a call they reject uses up nothing from the counter.
    if (spend(&ExtAudioFileFaults::readsBeforeFailure)) return kAudioFileInvalidFileError;
    const std::size_t room = ExtAudioFileFramesIn(*client, *ioData);
    // The smaller of the request and the room in the buffers decides, so small buffers shorten the
    // read without an error.
    const std::size_t wanted = std::min<std::size_t>(*ioNumberFrames, room);
    try {
        fill(*file, *client, wanted);
    } catch (const NSError& e) {
        *ioNumberFrames = 0;
        return statusOf(e);
    }
    const std::uint32_t channels = client->mChannelsPerFrame;
    // At the end of the input fewer frames may be left than wanted. Zero frames with noErr tells
    // the client that the file is finished.
    const std::size_t n = std::min(wanted, file->held.size() / channels);
    ExtAudioFilePack(*client, file->held.data(), n, *ioData, 0);
    file->heldAt = n;
    file->delivered += static_cast<double>(n) * file->fileFormat.mSampleRate / client->mSampleRate;
    // Interleaved data fills one buffer, otherwise each channel has its own. For 512 frames of
    // 32-bit stereo that is 4096 bytes in one buffer or 2048 in each of two.
    const std::uint32_t buffers = ExtAudioFileIsInterleaved(*client) ? 1 : channels;
    for (std::uint32_t b = 0; b < buffers; ++b)
        ioData->mBuffers[b].mDataByteSize = static_cast<std::uint32_t>(n * client->mBytesPerFrame);
    *ioNumberFrames = static_cast<UInt32>(n);
    return noErr;
}

OSStatus ExtAudioFileWrite(ExtAudioFileRef file, UInt32 inNumberFrames, const AudioBufferList* ioData) {
    if (!file || !ioData) return kAudio_ParamError;
    if (!file->encoder) return kExtAudioFileError_InvalidOperationOrder;
    const AudioStreamBasicDescription* client = clientFormat(*file);
    if (!client) return kExtAudioFileError_NonPCMClientFormat;
    // Unlike a read, a write is not shortened to fit: asking for more frames than the buffers hold
    // is an error and writes nothing.
    if (inNumberFrames > ExtAudioFileFramesIn(*client, *ioData)) return kAudio_ParamError;
    if (spend(&ExtAudioFileFaults::writesBeforeFailure)) return kAudioFileUnspecifiedError;
    const std::uint32_t inCh = client->mChannelsPerFrame;
    const std::uint32_t outCh = file->fileFormat.mChannelsPerFrame;
    try {
        file->raw.resize(std::size_t{inNumberFrames} * inCh);
        ExtAudioFileUnpack(*client, *ioData, 0, inNumberFrames, file->raw.data());
        file->mapped.resize(std::size_t{inNumberFrames} * outCh);
        ExtAudioFileMapChannels(file->raw.data(), inCh, file->mapped.data(), outCh, inNumberFrames);
        if (file->resampler) {
            // Cleared first because the resampler appends its output. Here held is only a work
            // buffer, in file channels, and nothing in it waits for a later call.
            file->held.clear();
            file->resampler->process(file->mapped.data(), inNumberFrames, file->held);
            file->encoder->write(file->held.data(), file->held.size() / outCh);
        } else {
            file->encoder->write(file->mapped.data(), inNumberFrames);
        }
    } catch (const NSError& e) {
        return statusOf(e);
    }
    return noErr;
}

OSStatus ExtAudioFileDispose(ExtAudioFileRef file) {
    if (!file) return kAudio_ParamError;
    // Takes ownership at once, so the handle is freed on every path after this, errors included,
    // and must not be used again.
    std::unique_ptr<OpaqueExtAudioFile> owned(file);
    OSStatus status = noErr;
    if (owned->encoder) {
        try {
            if (owned->resampler) {
                std::vector<double> rest;
                // The last converted frames have to reach the encoder before it finishes the file,
                // or the end of the sound would be lost.
                owned->resampler->flush(rest);
                owned->encoder->write(rest.data(), rest.size() / owned->fileFormat.mChannelsPerFrame);
            }
            owned->encoder->finish();
        } catch (const NSError& e) {
            status = statusOf(e);
        }
        // Tested after finishing, so a forced failure changes only the status and not the written
        // file.
        if (status == noErr && faultFlag(&ExtAudioFileFaults::failDisposeOfWrittenFiles))
            status = kAudioFileUnspecifiedError;
    } else if (faultFlag(&ExtAudioFileFaults::failDisposeOfReadFiles)) {
        status = kAudioFileUnspecifiedError;
    }
    return status;
}
