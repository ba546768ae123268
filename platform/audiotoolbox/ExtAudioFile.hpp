#pragma once
// Extended audio files: a file read or written through a client data format that may differ from
// the file's in sample rate (libsoxr), channel count (as the engine maps channels), depth,
// float/integer and byte order. Reading takes every file the platform decodes (see
// ExtAudioFileDecoder); writing makes WAVE, AIFF or CAF with linear PCM, or M4A/MP4 with AAC.
// Until a client format is set, a PCM file's client format is its file format; a compressed file
// cannot be read or written without one.
// Every call returns a status; noErr is success.
#include <cstdint>

#include "platform/audiotoolbox/AudioBufferList.hpp"
#include "platform/audiotoolbox/AudioStreamBasicDescription.hpp"
#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/audiotoolbox/ExtAudioFileEncoder.hpp"
#include "platform/foundation/URL.hpp"

struct OpaqueExtAudioFile;
using ExtAudioFileRef = OpaqueExtAudioFile*;
using ExtAudioFilePropertyID = std::uint32_t;
struct AudioChannelLayout;  // layouts are not taken: channels are in their natural order

constexpr ExtAudioFilePropertyID kExtAudioFileProperty_FileDataFormat = 0x66666D74;    // 'ffmt'
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_ClientDataFormat = 0x63666D74;  // 'cfmt'
// std::int64_t: frames in the file at its own rate (for a file being written, the frames written so far).
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_FileLengthFrames = 0x2366726D;  // '#frm'

// Replace an existing file on create; without it an existing file is left alone and refused.
constexpr UInt32 kAudioFileFlags_EraseFile = 1;

constexpr OSStatus kExtAudioFileError_InvalidProperty = -66561;
constexpr OSStatus kExtAudioFileError_InvalidPropertySize = -66562;
constexpr OSStatus kExtAudioFileError_NonPCMClientFormat = -66563;
constexpr OSStatus kExtAudioFileError_InvalidOperationOrder = -66565;
constexpr OSStatus kExtAudioFileError_InvalidDataFormat = -66566;
constexpr OSStatus kAudioConverterErr_FormatNotSupported = 0x666D743F;  // 'fmt?'

OSStatus ExtAudioFileOpenURL(const URL& inURL, ExtAudioFileRef* outExtAudioFile);
OSStatus ExtAudioFileCreateWithURL(const URL& inURL, AudioFileTypeID inFileType,
                                   const AudioStreamBasicDescription* inStreamDesc,
                                   const AudioChannelLayout* inChannelLayout, UInt32 inFlags,
                                   ExtAudioFileRef* outExtAudioFile);
OSStatus ExtAudioFileGetProperty(ExtAudioFileRef inExtAudioFile, ExtAudioFilePropertyID inPropertyID,
                                 UInt32* ioPropertyDataSize, void* outPropertyData);
OSStatus ExtAudioFileSetProperty(ExtAudioFileRef inExtAudioFile, ExtAudioFilePropertyID inPropertyID,
                                 UInt32 inPropertyDataSize, const void* inPropertyData);
// Reads up to *ioNumberFrames frames (at most what the buffers hold) in the client format; sets
// *ioNumberFrames and the buffers' byte sizes to what was read, 0 at the end of the file.
OSStatus ExtAudioFileRead(ExtAudioFileRef inExtAudioFile, UInt32* ioNumberFrames, AudioBufferList* ioData);
OSStatus ExtAudioFileWrite(ExtAudioFileRef inExtAudioFile, UInt32 inNumberFrames, const AudioBufferList* ioData);
// Completes a written file and closes it; the reference is gone whatever the status.
OSStatus ExtAudioFileDispose(ExtAudioFileRef inExtAudioFile);

// For tests: make later calls fail as a full disk or a damaged file would. `readsBeforeFailure`
// reads succeed, then every read fails (negative: never); the same for writes; the dispose flags
// make disposing a written or a read file report a failure after closing it. Reset to "never" by `ExtAudioFileResetFaults()`.
struct ExtAudioFileFaults {
    int readsBeforeFailure = -1;
    int writesBeforeFailure = -1;
    bool failDisposeOfWrittenFiles = false;
    bool failDisposeOfReadFiles = false;
};
void ExtAudioFileSetFaults(const ExtAudioFileFaults& faults);
void ExtAudioFileResetFaults();
