/*
 * Loads one preset of a SoundFont file into a private FluidSynth instance and plays it from raw
 * MIDI bytes. load() turns the bank bytes into a FluidSynth bank number and build() does the rest:
 * checks the file's form, configures the synth, loads the bank, settles the preset and selects it
 * on every channel, throwing NSError at the first step that fails. An object is returned only
 * after all of that, so midi(), setTuning(), reset() and render() use synth_ without testing it.
 * FluidSynth's log text is gathered through a thread-local pointer during build() and joined to
 * some of the errors thrown.
 */
#include "platform/avfoundation/AVAudioUnitSamplerSoundFont.hpp"

#include <fluidsynth.h>

#include <cmath>
#include <mutex>

#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/FoundationErrors.hpp"
#include "platform/foundation/NSError.hpp"

namespace {
// The low nibble of a status byte names one of 16 channels, so midi() cannot address a channel the
// synth lacks.
constexpr int kChannels = 16;
constexpr std::uint8_t kPercussionMSB = 120, kMelodicMSB = 121;
constexpr int kPercussionBank = 128;

// FluidSynth's messages go to the error of the load that caused them, never to stderr; a message
// raised on the render thread is dropped there (formatting it would allocate).
thread_local std::string* tMessages = nullptr;

void collect(int, const char* message, void*) {
    if (!tMessages) return;
    if (!tMessages->empty()) *tMessages += "; ";
    *tMessages += message;
}

void quietFluidSynth() {
    static std::once_flag once;
    // fluid_set_log_function is process-wide, so one registration serves every later load, and
    // tMessages decides per thread where the text goes.
    std::call_once(once, [] {
        for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, collect, nullptr);
    });
}

[[noreturn]] void fail(OSStatus code, std::string reason) {
    throw NSError(NSOSStatusErrorDomain, code, {{NSLocalizedFailureReasonErrorKey, std::move(reason)}});
}
}  // namespace

bool AVAudioUnitSamplerSoundFont::isSoundFont(const std::string& bytes) {
    return bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "sfbk") == 0;
}

std::unique_ptr<AVAudioUnitSamplerSoundFont> AVAudioUnitSamplerSoundFont::load(const std::string& path, int program,
                                                                               std::uint8_t bankMSB,
                                                                               std::uint8_t bankLSB, double sampleRate) {
    // A negative program skips this test because build() then replaces the bank with that of the
    // file's first preset.
    if (program >= 0 && bankMSB != kMelodicMSB && bankMSB != kPercussionMSB)
        fail(kAudioUnitErr_InvalidPropertyValue,
             "bank MSB " + std::to_string(bankMSB) + " is neither 121 (melodic) nor 120 (percussion)");
    return build(path, bankMSB == kPercussionMSB ? kPercussionBank : bankLSB, program, sampleRate);
}

std::unique_ptr<AVAudioUnitSamplerSoundFont> AVAudioUnitSamplerSoundFont::build(const std::string& path, int bank,
                                                                                int program, double sampleRate) {
    // Throws the file's own error when it cannot be read.
    const std::string bytes = FileManager::defaultManager().contentsOfFile(path);
    if (!isSoundFont(bytes)) fail(kAudioUnitErr_InvalidFile, "not a SoundFont bank: " + path);
    quietFluidSynth();
    std::string messages;
    tMessages = &messages;
    // Declared after messages, so it is destroyed first: tMessages is cleared on return and on
    // every throw before the string it points to goes away.
    struct Restore {
        ~Restore() { tMessages = nullptr; }
    } restore;

    // From here a throw destroys font, whose destructor frees whichever of settings_ and synth_
    // was already made.
    std::unique_ptr<AVAudioUnitSamplerSoundFont> font(new AVAudioUnitSamplerSoundFont);
    font->path_ = path;
    font->sampleRate_ = sampleRate;
    font->settings_ = new_fluid_settings();
    if (!font->settings_) fail(kAudioUnitErr_InvalidFile, "FluidSynth settings could not be made");
    fluid_settings_setnum(font->settings_, "synth.sample-rate", sampleRate);
    fluid_settings_setnum(font->settings_, "synth.gain", 1.0);
    fluid_settings_setint(font->settings_, "synth.midi-channels", kChannels);
    fluid_settings_setint(font->settings_, "synth.audio-channels", 1);
    fluid_settings_setint(font->settings_, "synth.effects-channels", 1);
    fluid_settings_setint(font->settings_, "synth.reverb.active", 0);
    fluid_settings_setint(font->settings_, "synth.chorus.active", 0);
    fluid_settings_setint(font->settings_, "synth.threadsafe-api", 0);
    fluid_settings_setint(font->settings_, "synth.cpu-cores", 1);
    fluid_settings_setint(font->settings_, "synth.dynamic-sample-loading", 0);
    fluid_settings_setint(font->settings_, "synth.polyphony", 256);
    font->synth_ = new_fluid_synth(font->settings_);
    if (!font->synth_) fail(kAudioUnitErr_InvalidFile, "FluidSynth could not be started: " + messages);

    // The 0 keeps the load from reassigning channel programs; the loop below selects them
    // explicitly.
    const int id = fluid_synth_sfload(font->synth_, path.c_str(), 0);
    fluid_sfont_t* sfont = id == FLUID_FAILED ? nullptr : fluid_synth_get_sfont_by_id(font->synth_, id);
    if (!sfont) fail(kAudioUnitErr_InvalidFile, "damaged SoundFont bank " + path + (messages.empty() ? "" : ": " + messages));
    if (program < 0) {
        fluid_sfont_iteration_start(sfont);
        fluid_preset_t* first = fluid_sfont_iteration_next(sfont);
        if (!first) fail(kAudioUnitErr_InvalidFile, "SoundFont bank " + path + " holds no preset");
        bank = fluid_preset_get_banknum(first);
        program = fluid_preset_get_num(first);
    }
    // Tested before the selection loop so the error can name the missing bank and program.
    if (!fluid_sfont_get_preset(sfont, bank, program))
        fail(kAudioUnitErr_InvalidPropertyValue,
             "SoundFont bank " + path + " has no preset " + std::to_string(program) + " in bank " + std::to_string(bank));
    for (int channel = 0; channel < kChannels; ++channel)
        if (fluid_synth_program_select(font->synth_, channel, id, bank, program) != FLUID_OK)
            fail(kAudioUnitErr_InvalidPropertyValue, "SoundFont preset could not be selected: " + messages);
    font->bank_ = bank;
    font->program_ = program;
    return font;
}

AVAudioUnitSamplerSoundFont::~AVAudioUnitSamplerSoundFont() {
    // The synth goes first because it still uses the settings object it was made from.
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
}

void AVAudioUnitSamplerSoundFont::midi(std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
    const int kind = status & 0xF0, channel = status & 0x0F;
    d1 &= 0x7F;
    d2 &= 0x7F;
    // A note-on with velocity 0 falls through to note-off. Bend bytes join as 14 bits: d1 0 and d2
    // 64 give 8192, the centre.
    if (kind == 0x90 && d2 > 0) fluid_synth_noteon(synth_, channel, d1, d2);
    else if (kind == 0x80 || kind == 0x90) fluid_synth_noteoff(synth_, channel, d1);
    else if (kind == 0xE0) fluid_synth_pitch_bend(synth_, channel, d2 << 7 | d1);
    else if (kind == 0xB0 && (d1 == 64 || d1 == 120 || d1 == 123)) fluid_synth_cc(synth_, channel, d1, d2);
}

void AVAudioUnitSamplerSoundFont::setTuning(float cents) {
    if (cents == cents_) return;
    cents_ = cents;
    // Truncating towards zero gives both parts the sign of cents: -1250 becomes -12 semitones and
    // -50 cents, 150 becomes 1 and 50.
    const double coarse = std::trunc(cents / 100.0);
    for (int channel = 0; channel < kChannels; ++channel) {
        fluid_synth_set_gen(synth_, channel, GEN_COARSETUNE, static_cast<float>(coarse));
        fluid_synth_set_gen(synth_, channel, GEN_FINETUNE, static_cast<float>(cents - coarse * 100));
    }
}

// The -1 silences every channel at once, without release. The pedal is lifted and the bend
// centred, while the tuning stays, in step with cents_.
void AVAudioUnitSamplerSoundFont::reset() {
    fluid_synth_all_sounds_off(synth_, -1);
    for (int channel = 0; channel < kChannels; ++channel) {
        fluid_synth_cc(synth_, channel, 64, 0);
        fluid_synth_pitch_bend(synth_, channel, 8192);
    }
}

void AVAudioUnitSamplerSoundFont::render(float* left, float* right, std::uint32_t frames) {
    if (frames == 0) return;
    float* out[2] = {left, right};
    fluid_synth_process(synth_, static_cast<int>(frames), 0, nullptr, 2, out);
}
