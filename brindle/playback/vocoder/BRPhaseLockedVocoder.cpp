/*
 * Plays a sound file through a phase vocoder unit that works on a table of samples in memory.
 * create() instantiates the unit, looks up its parameters and gives it the starting values. The
 * setters share send(), which picks the way a value reaches the unit. start() reads the whole file
 * as mono float samples at the rate of the audio settings, hands the table to the unit and starts
 * it. Failures are logged, not thrown, so a node may exist without a unit or parameters.
 */
#include "brindle/playback/vocoder/BRPhaseLockedVocoder.hpp"

#include <cmath>
#include <new>
#include <string>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRNodeUnit.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/audiotoolbox/ExtAudioFile.hpp"

BRPhaseLockedVocoder::BRPhaseLockedVocoder(std::shared_ptr<AVAudioFile> file)
    : rampDuration_(BRSettings::rampDuration()), avAudiofile_(std::move(file)) {}

std::shared_ptr<BRPhaseLockedVocoder> BRPhaseLockedVocoder::create(std::shared_ptr<AVAudioFile> file, double position,
                                                                   double amplitude, double pitchRatio) {
    std::shared_ptr<BRPhaseLockedVocoder> node(new BRPhaseLockedVocoder(std::move(file)));
    node->position_ = position;
    node->amplitude_ = amplitude;
    node->pitchRatio_ = pitchRatio;
    BRInstantiateNodeUnit(node, [](const auto& self, auto unit) { self->internalAU_ = std::move(unit); });
    auto& unit = node->internalAU_;
    auto tree = unit ? unit->parameterTree() : nullptr;
    // The node is returned even so: its parameter pointers stay null, and send() then writes to
    // the unit directly, or only stores the value if there is no unit.
    if (!tree) {
        BRLog("Parameter Tree Failed");
        return node;
    }
    node->positionParameter_ = AUParameterTreeExt::parameterForKey(*tree, "position");
    node->amplitudeParameter_ = AUParameterTreeExt::parameterForKey(*tree, "amplitude");
    node->pitchRatioParameter_ = AUParameterTreeExt::parameterForKey(*tree, "pitchRatio");
    // Each starting value is written twice, to the unit's field and to its parameter address, the
    // same pair that send() writes before the unit is set up.
    unit->position = position;
    unit->setParameterWithAddress(0, static_cast<AUValue>(position));
    unit->amplitude = amplitude;
    unit->setParameterWithAddress(1, static_cast<AUValue>(amplitude));
    unit->pitchRatio = pitchRatio;
    unit->setParameterWithAddress(2, static_cast<AUValue>(pitchRatio));
    return node;
}

// Addresses 0, 1 and 2 stand for position, amplitude and pitch ratio and must match the field
// passed along. While isSetUp() is false, setAmplitude(0.5) writes the amplitude field and address
// 1; afterwards it goes through the amplitude parameter alone. A value equal to the stored one is
// not sent again.
void BRPhaseLockedVocoder::send(double& stored, double value, AUParameterAddress address,
                                const std::shared_ptr<AUParameter>& parameter,
                                double BRPhaseLockedVocoderAudioUnit::*field) {
    if (value != stored && internalAU_) {
        if (internalAU_->isSetUp() && parameter) {
            parameter->setValue(static_cast<AUValue>(value));
        } else {
            (*internalAU_).*field = value;
            internalAU_->setParameterWithAddress(address, static_cast<AUValue>(value));
        }
    }
    // Stored even when there is no unit, so the node keeps the last value it was given.
    stored = value;
}

void BRPhaseLockedVocoder::setPosition(double seconds) {
    send(position_, seconds, 0, positionParameter_, &BRPhaseLockedVocoderAudioUnit::position);
}
void BRPhaseLockedVocoder::setAmplitude(double value) {
    send(amplitude_, value, 1, amplitudeParameter_, &BRPhaseLockedVocoderAudioUnit::amplitude);
}
void BRPhaseLockedVocoder::setPitchRatio(double ratio) {
    send(pitchRatio_, ratio, 2, pitchRatioParameter_, &BRPhaseLockedVocoderAudioUnit::pitchRatio);
}

void BRPhaseLockedVocoder::setRampDuration(double seconds) {
    if (internalAU_) internalAU_->setRampDuration(seconds);  // writes the unit's field and sends address 3
    rampDuration_ = seconds;
}

namespace {
struct ExtAudioFileCloser {
    ExtAudioFileRef file;
    ~ExtAudioFileCloser() { ExtAudioFileDispose(file); }
};
}  // namespace

// Each early return leaves the unit as it was, since nothing is handed to it before the last two
// calls.
void BRPhaseLockedVocoder::start() {
    ExtAudioFileRef file = nullptr;
    OSStatus status = avAudiofile_ ? ExtAudioFileOpenURL(avAudiofile_->url(), &file) : kAudio_ParamError;
    if (status != noErr) {
        BRLog("ExtAudioFileOpenURL FAILED, Error = " + std::to_string(status));
        return;
    }
    // Made only after a successful open, so it never disposes a null file; from here on every
    // return closes the file.
    ExtAudioFileCloser closer{file};

    AudioStreamBasicDescription fileFormat;
    UInt32 size = sizeof fileFormat;
    status = ExtAudioFileGetProperty(file, kExtAudioFileProperty_FileDataFormat, &size, &fileFormat);
    if (status != noErr) {
        BRLog("ExtAudioFileGetProperty(kExtAudioFileProperty_FileDataFormat) FAILED, Error = " + std::to_string(status));
        return;
    }
    // Stereo is accepted although the table is mono: the client format below makes the converter
    // deliver one channel.
    if (fileFormat.mChannelsPerFrame > 2) {
        BRLog("Unsupported Format, channel count is greater than stereo");
        return;
    }
    // The negated comparison refuses a NaN rate as well; the rate is a divisor further down.
    if (fileFormat.mChannelsPerFrame == 0 || !(fileFormat.mSampleRate > 0)) {
        BRLog("Unsupported Format, no channels or no sample rate");
        return;
    }

    AudioStreamBasicDescription client;
    client.mSampleRate = BRSettings::audioFormat()->sampleRate();
    client.mFormatID = kAudioFormatLinearPCM;
    client.mFormatFlags = kAudioFormatFlagIsFloat;
    client.mBytesPerPacket = 4;
    client.mFramesPerPacket = 1;
    client.mBytesPerFrame = 4;
    client.mChannelsPerFrame = 1;
    client.mBitsPerChannel = 32;
    status = ExtAudioFileSetProperty(file, kExtAudioFileProperty_ClientDataFormat, sizeof client, &client);
    if (status != noErr) {
        BRLog("ExtAudioFileSetProperty(kExtAudioFileProperty_ClientDataFormat) FAILED, Error = " +
              std::to_string(status));
        return;
    }

    std::int64_t fileFrames = 0;
    size = sizeof fileFrames;
    status = ExtAudioFileGetProperty(file, kExtAudioFileProperty_FileLengthFrames, &size, &fileFrames);
    if (status != noErr) {
        BRLog("ExtAudioFileGetProperty(kExtAudioFileProperty_FileLengthFrames) FAILED, Error = " +
              std::to_string(status));
        return;
    }
    // Frames at the client rate; a few more for the converter's rounding.
    const double converted = std::ceil(double(fileFrames) * client.mSampleRate / fileFormat.mSampleRate);
    // Checked before the cast to UInt32, so an oversized count cannot wrap; the negated form also
    // refuses NaN.
    if (!(converted <= double(maximumFrames))) {
        BRLog("Unsupported Format, frame count is greater than " + std::to_string(maximumFrames));
        return;
    }
    // A file of 48000 frames at 48000 Hz with a client rate of 44100 converts to 44100 frames,
    // giving a capacity of 44116.
    const auto capacity = static_cast<UInt32>(std::min<double>(converted + 16, double(maximumFrames)));
    // The kernel takes the buffer over and frees it with delete[].
    float* data = new (std::nothrow) float[capacity];
    if (!data) {
        BRLog("Error = " + std::to_string(-108));  // memFullErr
        return;
    }
    UInt32 read = 0;
    // A read may return fewer frames than asked for, so each pass appends at data + read until the
    // buffer is full or a read gives zero frames, the end of the file.
    while (read < capacity) {
        AudioBufferList list;
        list.mNumberBuffers = 1;
        list.mBuffers[0] = {1, (capacity - read) * 4, data + read};
        // Goes in as the room left and comes back as the frames delivered.
        UInt32 frames = capacity - read;
        status = ExtAudioFileRead(file, &frames, &list);
        if (status != noErr) {
            delete[] data;
            BRLog("Error = " + std::to_string(status));
            return;
        }
        if (frames == 0) break;
        read += frames;
    }
    // The buffer still belongs to this method here, so it must be freed on this way out.
    if (read == 0 || !internalAU_) {
        delete[] data;
        if (read == 0) BRLog("Unsupported Format, the file holds no frames");
        return;
    }
    // Passes the frames read, not the capacity, because the rest of the buffer was never written.
    // The buffer now belongs to the kernel and must not be touched here again; the table has to be
    // in place before the unit starts.
    internalAU_->setupAudioFileTable(data, read);
    internalAU_->start();
}
