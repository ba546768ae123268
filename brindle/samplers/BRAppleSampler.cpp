/*
 * Puts file lookup, logging and unit conversion in front of the platform's sampler unit. A named
 * load first resolves the name to a URL, then has the unit load it and resets the unit; a failure
 * is logged with the name or location and thrown on. The setters convert to the unit's cents,
 * decibels or percent and send at once. Notes go straight to the unit, but play() first requires
 * the shared engine to be running.
 */
#include "brindle/samplers/BRAppleSampler.hpp"

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/internals/BRError.hpp"
#include "brindle/internals/BRHelpers.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRTry.hpp"
#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSBundle.hpp"

namespace {
std::shared_ptr<AVAudioUnit> newSamplerUnit() { return std::make_shared<AVAudioUnitSampler>(); }

constexpr std::int64_t kFileNotFound = 256;
constexpr std::int64_t kMelodicBank = 121;
constexpr std::int64_t kPercussionBank = 120;

std::string urlText(const URL& url) { return "file://" + url.path(); }
}  // namespace

// The unit is created in the base initialiser because bases are built before members. samplerUnit_
// then takes the same object back from the base, and the cast holds because newSamplerUnit makes
// nothing else.
BRAppleSampler::BRAppleSampler()
    : BRNode(newSamplerUnit(), true), samplerUnit_(std::static_pointer_cast<AVAudioUnitSampler>(avAudioUnit())) {}

void BRAppleSampler::setAudioFiles(const std::vector<std::shared_ptr<BRAudioFile>>& files) {
    try {
        // The loader logs its own line before it throws, so a failure here leaves two lines in the
        // log.
        loadAudioFiles(files);
    } catch (const NSError&) {
        BRLog("Could not load audio files");
    }
}

// The unit holds cents as a float, so a value can come back slightly rounded: 0.1 semitones is
// stored as 10 and read as about 0.1000000015.
double BRAppleSampler::tuning() const { return static_cast<double>(samplerUnit_->globalTuning() / 100.0f); }
void BRAppleSampler::setTuning(double semitones) { samplerUnit_->setGlobalTuning(static_cast<float>(semitones * 100)); }

void BRAppleSampler::setAmplitude(double decibels) {
    // Only this setter changes amplitude_, so after a later setVolume() it no longer tells the
    // unit's gain.
    amplitude_ = decibels;
    samplerUnit_->setMasterGain(static_cast<float>(decibels));
}

void BRAppleSampler::setVolume(double volume) {
    volume_ = volume;
    // Volume 1 gives 0 dB, 0.5 gives -45 dB and 0 gives -90 dB, which is very quiet but not
    // digital silence.
    samplerUnit_->setMasterGain(static_cast<float>(denormalized(volume, -90.0, 0.0, 1)));
}

void BRAppleSampler::setPan(double pan) {
    pan_ = pan;
    samplerUnit_->setStereoPan(static_cast<float>(pan * 100));
}

std::optional<URL> BRAppleSampler::resolveFile(const std::string& name, const std::string& extension) {
    if (name.starts_with("/")) {
        // The extension is always added, so a name must come without one: "/a/b.wav" would be
        // looked for as "/a/b.wav.wav".
        const std::string path = name + "." + extension;
        if (FileManager::defaultManager().fileExists(path)) return URL::fileURLWithPath(path);
    }
    return NSBundle::mainBundle().urlForResource(name, extension);
}

void BRAppleSampler::loadURLs(const std::vector<URL>& urls) {
    BRTry([&] {
        samplerUnit_->loadAudioFiles(urls);
        // Skipped when the load throws.
        samplerUnit_->reset();
    });
}

void BRAppleSampler::loadWav(const std::string& name) {
    const auto url = resolveFile(name, "wav");
    if (!url) {
        BRLog("WAV file not found.");
        throw NSError(NSURLErrorDomain, kFileNotFound);
    }
    try {
        loadURLs({*url});
    } catch (const NSError&) {
        BRLog("Error loading wav file at " + urlText(*url));
        throw;
    }
}

void BRAppleSampler::loadAudioFile(const std::shared_ptr<BRAudioFile>& file) {
    // Stored before the load, which is why the file stays listed after a failure. The pointer must
    // not be null, as its URL is read next.
    audioFiles_ = {file};
    try {
        loadURLs({file->url()});
    } catch (const NSError&) {
        BRLog("Error loading audio file \"" + file->fileNamePlusExtension() + "\"");
        throw;
    }
}

void BRAppleSampler::loadAudioFiles(const std::vector<std::shared_ptr<BRAudioFile>>& files) {
    audioFiles_ = files;
    std::vector<URL> urls;
    for (const auto& file : files) urls.push_back(file->url());
    try {
        loadURLs(urls);
    } catch (const NSError&) {
        std::string list = "[";
        for (std::size_t i = 0; i < urls.size(); ++i) list += (i ? ", " : "") + urlText(urls[i]);
        BRLog("Error loading audio files " + list + "]");
        throw;
    }
}

void BRAppleSampler::loadEXS24(const std::string& name) { loadInstrument(name, "exs"); }

void BRAppleSampler::loadInstrument(const std::string& name, const std::string& type) {
    const auto url = resolveFile(name, type);
    if (!url) {
        BRLog("File not found: " + name);
        throw NSError(NSURLErrorDomain, kFileNotFound);
    }
    try {
        BRTry([&] {
            samplerUnit_->loadInstrument(*url);
            samplerUnit_->reset();
        });
    } catch (const NSError&) {
        BRLog("Error loading instrument resource " + name);
        throw;
    }
}

void BRAppleSampler::loadPath(const std::string& path) {
    try {
        BRTry([&] {
            // Takes the path as it stands, with no extension added and no bundle lookup, so a
            // missing file is reported by the unit and not with code 256.
            samplerUnit_->loadInstrument(URL::fileURLWithPath(path));
            samplerUnit_->reset();
        });
    } catch (const NSError&) {
        BRLog("Error BRSampler.loadPath loading file at " + path);
        throw;
    }
}

void BRAppleSampler::loadSoundFontBytes(const std::string& name, std::int64_t preset, std::int64_t msb,
                                        std::int64_t lsb) {
    // Without this check the casts below would wrap: program 256 would become 0 and load another
    // sound. The LSB needs no check, since the callers pass 0 or a bank modulo 128.
    const auto byte = [](std::int64_t v) { return v >= 0 && v <= 255; };
    if (!byte(preset) || !byte(msb)) {
        BRLog("Error loading SoundFont " + name);
        throw NSError(NSOSStatusErrorDomain, kAudio_ParamError,
                      {{NSLocalizedFailureReasonErrorKey, std::string("program and bank must each fit a byte")}});
    }
    // Looked up after the range check, so a bad number is reported even when the file is missing
    // too.
    const auto url = resolveFile(name, "sf2");
    if (!url) {
        BRLog("Soundfont file not found: " + name);
        throw NSError(NSURLErrorDomain, kFileNotFound);
    }
    try {
        samplerUnit_->loadSoundBankInstrument(*url, static_cast<std::uint8_t>(preset), static_cast<std::uint8_t>(msb),
                                              static_cast<std::uint8_t>(lsb));
        samplerUnit_->reset();
    } catch (const NSError&) {
        BRLog("Error loading SoundFont " + name);
        throw;
    }
}

void BRAppleSampler::loadSoundFont(const std::string& name, std::int64_t preset, std::int64_t bank) {
    // A bank of -1 would otherwise count as melodic with a remainder of -1, which the cast turns
    // into LSB 255. Passing -1 as MSB makes the range check refuse it.
    if (bank < 0) {
        loadSoundFontBytes(name, preset, -1, 0);  // refused
        return;
    }
    // Bank 3 becomes MSB 121 and LSB 3; bank 200 becomes MSB 120 and LSB 72.
    loadSoundFontBytes(name, preset, bank <= 127 ? kMelodicBank : kPercussionBank, bank % 128);
}

void BRAppleSampler::loadMelodicSoundFont(const std::string& name, std::int64_t preset) {
    loadSoundFontType(name, preset, kMelodicBank);
}

void BRAppleSampler::loadPercussiveSoundFont(const std::string& name, std::int64_t preset) {
    loadSoundFontType(name, preset, kPercussionBank);
}

void BRAppleSampler::loadSoundFontType(const std::string& name, std::int64_t preset, std::int64_t type) {
    // The type goes out unchanged as the MSB, so values other than the two bank constants are
    // accepted if they fit a byte.
    loadSoundFontBytes(name, preset, type, 0);
}

void BRAppleSampler::play(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel) {
    BRTry([&] {
        // Asked on each note, because the engine can be stopped between notes.
        if (!BRManager::engine()->isRunning()) {
            BRLog("Cannot play note - Brindle not running");
            throwBRError(BRError::BrindleNotRunning);
        }
        samplerUnit_->startNote(noteNumber, velocity, channel);
    });
}

void BRAppleSampler::stop(std::uint8_t noteNumber, std::uint8_t channel) {
    // Has no engine check, so a note can be released after the engine has stopped.
    BRTry([&] { samplerUnit_->stopNote(noteNumber, channel); });
}

void BRAppleSampler::setPitchbend(std::uint16_t amount, std::uint8_t channel) {
    // MIDI pitch bend has 14 bits: 0 to 16383 with 8192 as the centre. The amount is passed on
    // without a range check.
    samplerUnit_->sendPitchBend(amount, channel);
}
