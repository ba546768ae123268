// Renders the instrument's sounds: multi-sampled SFZ instruments from the General MIDI SoundFont
// (through libfluidsynth) and from STK's physical models, with the sound database and the licence
// file, into a sound-assets bundle. The same inputs give byte-identical files on every run.
//
//   tessaline-make-sounds --out BUNDLE [--full] [--soundfont FILE] [--rawwaves FOLDER]
//
// Decaying notes are held until they die away, as a held key of their source does. The default
// set is small enough to commit: few notes per sound, shorter loops, and lossless WavPack files
// only (the instrument's reader never opens a ".wav" whose ".wv" twin exists).
// --full renders every General MIDI melodic program and every STK model, closer spaced and
// lossless, with WAV files beside the WavPack twins.
#include <fluidsynth.h>
#include <sndfile.h>
#include <wavpack/wavpack.h>

#include <BeeThree.h>
#include <Bowed.h>
#include <Brass.h>
#include <Clarinet.h>
#include <FMVoices.h>
#include <Flute.h>
#include <HevyMetl.h>
#include <Mandolin.h>
#include <ModalBar.h>
#include <PercFlut.h>
#include <Plucked.h>
#include <Rhodey.h>
#include <Saxofony.h>
#include <Sitar.h>
#include <StifKarp.h>
#include <Stk.h>
#include <TubeBell.h>
#include <Wurley.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tessaline/testing/PartialsPitch.hpp"

namespace fs = std::filesystem;

namespace {

// One rate for FluidSynth, STK and the written files, so a sample index means the same in all of
// them: loop points, fades and trims are counted in these frames without conversion.
constexpr int kRate = 44100;
constexpr int kLowestKey = 21, kHighestKey = 108;
// Used once per sound in makeSound, on the note nearest middle C. The other notes follow with the
// same gain, so they may lie above or below this level.
constexpr double kTargetRMS = 0.1;   // −20 dBFS over a note's first half second
constexpr double kPeakCeiling = 0.7;  // about −3 dBFS, whatever the note
constexpr double kChorusSpread = 12;  // cents between a note's partials past which it is chorused

// Equal temperament around A4: key 69 gives 440 Hz and key 60 about 261.63 Hz.
double keyFrequency(double key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// ---------------------------------------------------------------------------------------------
// The sounds

enum class Source { soundFont, stk };

// One instrument to render. The source decides which of program and model is read; the other keeps
// its default. The id becomes the database key and the number at the front of the file names, so
// it must be unique within a set.
struct Sound {
    std::int64_t id = 0;
    std::string name;
    Source source = Source::soundFont;
    int program = 0;        // General MIDI program, 1…128
    std::string model;      // STK class
    bool sustaining = false;
    int lowKey = kLowestKey, highKey = kHighestKey;  // rendered range; the outer samples stretch
};

// Indexed by program − 1, because programs count from 1 here while the array counts from 0.
const char* const kGeneralMIDINames[128] = {
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano", "Electric Piano 1",
    "Electric Piano 2", "Harpsichord", "Clavinet", "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba",
    "Xylophone", "Tubular Bells", "Dulcimer", "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ",
    "Reed Organ", "Accordion", "Harmonica", "Tango Accordion", "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)",
    "Electric Guitar (jazz)", "Electric Guitar (clean)", "Electric Guitar (muted)", "Overdriven Guitar",
    "Distortion Guitar", "Guitar Harmonics", "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)",
    "Fretless Bass", "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2", "Violin", "Viola", "Cello",
    "Contrabass", "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani", "String Ensemble 1",
    "String Ensemble 2", "Synth Strings 1", "Synth Strings 2", "Choir Aahs", "Voice Oohs", "Synth Voice",
    "Orchestra Hit", "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "Synth Brass 1",
    "Synth Brass 2", "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon",
    "Clarinet", "Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)", "Lead 5 (charang)",
    "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)", "Pad 1 (new age)", "Pad 2 (warm)",
    "Pad 3 (polysynth)", "Pad 4 (choir)", "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)", "FX 5 (brightness)",
    "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)", "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe",
    "Fiddle", "Shanai", "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom",
    "Synth Drum", "Reverse Cymbal", "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring",
    "Helicopter", "Applause", "Gunshot"};

// Organs, bowed strings, ensembles and choirs, brass, reeds, pipes, leads, pads, and the
// sustained folk reeds and bows.
bool programSustains(int p) {
    // The ranges count from 1. Programs 46 to 48 (pizzicato strings, harp, timpani) fall between
    // two of them and so count as decaying. The answer picks the path in makeSound: a sustaining
    // program is held briefly and looped, any other rings out and is stored without a loop.
    return (p >= 17 && p <= 23) || (p >= 41 && p <= 45) || (p >= 49 && p <= 54) || (p >= 57 && p <= 96) ||
           (p >= 110 && p <= 112);
}

// The program must lie in 1 to 128, since it indexes the name table directly. It also serves as
// the id, and the key range stays at the full default.
Sound soundFontSound(int program) {
    Sound s;
    s.id = program;
    s.name = kGeneralMIDINames[program - 1];
    s.source = Source::soundFont;
    s.program = program;
    s.sustaining = programSustains(program);
    return s;
}

// The key range is narrowed for each model here, unlike the SoundFont sounds, which keep the
// default. Keys outside it are not rendered; the nearest outer sample covers them in the SFZ file.
Sound stkSound(std::int64_t id, std::string name, std::string model, bool sustaining, int lowKey, int highKey) {
    Sound s;
    s.id = id;
    s.name = std::move(name);
    s.source = Source::stk;
    s.model = std::move(model);
    s.sustaining = sustaining;
    s.lowKey = lowKey;
    s.highKey = highKey;
    return s;
}

// Ids start at 200, clear of the 1 to 128 that the General MIDI programs use as theirs. Each model
// string must be one that makeModel knows, because renderModel uses the returned object without a
// null check.
std::vector<Sound> stkSounds() {
    return {
        stkSound(200, "STK Rhodes", "Rhodey", false, 28, 100),
        stkSound(201, "STK Wurlitzer", "Wurley", false, 28, 100),
        stkSound(202, "STK Tubular Bell", "TubeBell", false, 48, 96),
        stkSound(203, "STK Mandolin", "Mandolin", false, 43, 96),
        stkSound(204, "STK Clarinet", "Clarinet", true, 50, 91),
        stkSound(205, "STK Flute", "Flute", true, 60, 96),
        stkSound(206, "STK Organ", "BeeThree", true, 36, 96),
        stkSound(207, "STK Saxophone", "Saxofony", true, 49, 81),
        stkSound(208, "STK Bowed String", "Bowed", true, 43, 93),
        stkSound(209, "STK Marimba", "ModalBar", false, 45, 96),
        stkSound(210, "STK Stiff String", "StifKarp", false, 28, 88),
        stkSound(211, "STK Sitar", "Sitar", false, 40, 84),
        stkSound(212, "STK Plucked String", "Plucked", false, 36, 96),
        stkSound(213, "STK Heavy Metal", "HevyMetl", true, 36, 96),
        stkSound(214, "STK Percussive Flute", "PercFlut", true, 48, 96),
        stkSound(215, "STK FM Voices", "FMVoices", true, 40, 84),
        stkSound(216, "STK Brass", "Brass", true, 40, 84),
    };
}

// Five General MIDI programs (bright piano, vibraphone, church organ, strings, warm pad) and three
// STK models. Decaying and sustaining sounds are both present from each source, so the small set
// runs both paths of makeSound.
std::vector<Sound> defaultSet() {
    std::vector<Sound> out = {soundFontSound(2), soundFontSound(12), soundFontSound(20), soundFontSound(49),
                              soundFontSound(90)};
    // Picked by id out of the full list, so that name, model and key range are stated in one
    // place. Changing an id there silently drops the sound from this set.
    for (const Sound& s : stkSounds())
        if (s.id == 200 || s.id == 203 || s.id == 204) out.push_back(s);
    return out;
}

std::vector<Sound> fullSet() {
    std::vector<Sound> out;
    for (int p = 1; p <= 128; ++p) out.push_back(soundFontSound(p));
    for (const Sound& s : stkSounds()) out.push_back(s);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Velocity layers: whether a SoundFont preset plays other samples at other velocities, read from
// the file's preset and instrument zones. (Velocity zones that only change envelope times or
// levels do not count: the sampler shapes those itself.)
struct SoundFontZones {
    std::map<int, bool> programSplitsVelocity;  // bank 0, by program 0…127

    // Walks the RIFF chunks to the "pdta" list, indexes its sub-chunks, then follows each bank 0
    // preset through its zones to instruments and samples. Returns false if the file is no RIFF
    // file or lacks one of the six tables it needs; the map is filled only after those checks.
    bool read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        char id[4];
        std::uint32_t size;
        // Reads a chunk's four-letter id and its size into the shared variables above. It yields
        // false at the end of the file, which is what ends the loop below.
        auto readChunk = [&]() { return in.read(id, 4) && in.read(reinterpret_cast<char*>(&size), 4); };
        if (!readChunk() || std::memcmp(id, "RIFF", 4) != 0) return false;
        in.seekg(4, std::ios::cur);  // "sfbk"
        std::vector<char> pdta;
        while (readChunk()) {
            char type[4] = {};
            // The list type is read only for a "LIST" chunk. Those four bytes count towards the
            // chunk's size, hence the size − 4 for the data that follows.
            if (std::memcmp(id, "LIST", 4) == 0 && in.read(type, 4) && std::memcmp(type, "pdta", 4) == 0) {
                pdta.resize(size - 4);
                in.read(pdta.data(), static_cast<std::streamsize>(pdta.size()));
                break;
            }
            // Moves to the next chunk. A list has already had its four type bytes consumed;
            // another chunk is skipped whole, with the pad byte that RIFF adds after an odd size.
            in.seekg(std::memcmp(id, "LIST", 4) == 0 ? size - 4 : size + (size & 1), std::ios::cur);
        }
        if (pdta.empty()) return false;
        // The pointers lead into pdta's own storage, so pdta must not be resized or destroyed
        // while they are in use.
        std::map<std::string, std::pair<const unsigned char*, std::uint32_t>> sub;
        for (std::size_t at = 0; at + 8 <= pdta.size();) {
            std::uint32_t n;
            std::memcpy(&n, &pdta[at + 4], 4);
            sub[std::string(&pdta[at], 4)] = {reinterpret_cast<const unsigned char*>(&pdta[at + 8]), n};
            // Eight bytes of header, the data, and a pad byte if the length is odd: a chunk of 5
            // bytes moves the position on by 14.
            at += 8 + n + (n & 1);
        }
        // Assembles a little-endian 16-bit value byte by byte, so the records need no alignment.
        auto u16 = [](const unsigned char* p) { return static_cast<unsigned>(p[0] | (p[1] << 8)); };
        // Looking up an absent sub-chunk inserts an entry with a null pointer, which the check
        // below turns into a failed read.
        const unsigned char *phdr = sub["phdr"].first, *pbag = sub["pbag"].first, *pgen = sub["pgen"].first;
        const unsigned char *inst = sub["inst"].first, *ibag = sub["ibag"].first, *igen = sub["igen"].first;
        if (!phdr || !pbag || !pgen || !inst || !ibag || !igen) return false;
        // A preset header takes 38 bytes and an instrument header 22. Each table ends with a
        // terminal record that is no real entry, hence the − 1. That record still matters: its bag
        // index marks where the last real entry's zones end.
        const unsigned presets = sub["phdr"].second / 38 - 1, instruments = sub["inst"].second / 22 - 1;
        // The zones of one preset or instrument, each as its generators (operator → amount).
        auto zones = [&](const unsigned char* bags, unsigned firstBag, unsigned endBag, const unsigned char* gens) {
            std::vector<std::map<unsigned, unsigned>> out;
            for (unsigned b = firstBag; b < endBag; ++b) {
                auto& zone = out.emplace_back();
                // A bag record is 4 bytes and starts with the index of its first generator, so the
                // next bag's index ends this zone. Within a zone a later generator with the same
                // operator replaces an earlier one.
                for (unsigned g = u16(bags + 4 * b); g < u16(bags + 4 * (b + 1)); ++g)
                    zone[u16(gens + 4 * g)] = u16(gens + 4 * g + 2);
            }
            return out;
        };
        // The first three are generator operators of the SoundFont format. A range amount holds
        // its low end in the low byte and its high end in the high byte: 80 to 127 is stored as 80
        // + 127 × 256 = 32592, and `full` stands for 0 to 127.
        constexpr unsigned velRange = 44, instrument = 41, sampleID = 53, full = 127u << 8;
        auto rangeOf = [&](const std::map<unsigned, unsigned>& zone) {
            auto it = zone.find(velRange);
            return it == zone.end() ? full : it->second;
        };
        for (unsigned p = 0; p < presets; ++p) {
            const unsigned char* h = phdr + 38 * p;
            // The bytes at 20, 22 and 24 of a preset header are its program, its bank and its
            // first zone.
            if (u16(h + 22) != 0) continue;  // bank 0 only
            std::map<std::pair<unsigned, unsigned>, std::set<unsigned>> samplesByVelocity;
            // The zones run up to the first zone of the next header, 38 bytes on. For the last
            // preset that is the terminal record.
            for (const auto& pz : zones(pbag, u16(h + 24), u16(h + 38 + 24), pgen)) {
                auto which = pz.find(instrument);
                // A zone that names no instrument has no samples to follow, and an index beyond
                // the table would lead outside it.
                if (which == pz.end() || which->second >= instruments) continue;
                const unsigned i = which->second;
                for (const auto& iz : zones(ibag, u16(inst + 22 * i + 20), u16(inst + 22 * (i + 1) + 20), igen)) {
                    auto sample = iz.find(sampleID);
                    if (sample == iz.end()) continue;
                    // A sample sounds where the preset zone and the instrument zone both allow the
                    // velocity, so the two ranges are intersected. 0–127 with 80–127 gives 80–127;
                    // 0–79 with 80–127 gives a low end of 80 above a high end of 79 and is
                    // dropped.
                    const unsigned a = rangeOf(pz), b = rangeOf(iz);
                    const unsigned lo = std::max(a & 0xFF, b & 0xFF), hi = std::min(a >> 8, b >> 8);
                    if (lo <= hi) samplesByVelocity[{lo, hi}].insert(sample->second);
                }
            }
            // Compares what the ranges play, not how many there are. If 0–63 and 64–127 both use
            // samples 3 and 4, one distinct set remains and the program does not count as split;
            // if the upper range uses 5 and 6, there are two sets and it does.
            std::set<std::set<unsigned>> distinct;
            for (const auto& [range, samples] : samplesByVelocity) distinct.insert(samples);
            programSplitsVelocity[static_cast<int>(u16(h + 20))] = distinct.size() > 1;
        }
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// Rendering one note, mono

class FluidRenderer {
public:
    // The synth refers to the settings, so these are filled in first and live as long as it does.
    // A SoundFont that fails to load is not reported here: the caller must ask ok() before
    // rendering.
    explicit FluidRenderer(const std::string& soundFont) {
        settings_ = new_fluid_settings();
        fluid_settings_setnum(settings_, "synth.sample-rate", kRate);
        // With reverb and chorus off the output holds just the note's own voices. Effects would
        // otherwise be baked into the samples and run on across the loop points.
        fluid_settings_setint(settings_, "synth.reverb.active", 0);
        fluid_settings_setint(settings_, "synth.chorus.active", 0);
        fluid_settings_setint(settings_, "synth.cpu-cores", 1);
        fluid_settings_setnum(settings_, "synth.gain", 0.5);
        synth_ = new_fluid_synth(settings_);
        sfont_ = fluid_synth_sfload(synth_, soundFont.c_str(), 1);
        // Channel −1 applies the setting to every channel.
        fluid_synth_set_interp_method(synth_, -1, FLUID_INTERP_HIGHEST);
    }
    // The synth goes first, because it still uses the settings while it is being deleted.
    ~FluidRenderer() {
        delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
    }
    bool ok() const { return sfont_ != FLUID_FAILED; }

    // `tune` is a frequency ratio within a semitone, reached through the pitch wheel.
    std::vector<float> render(int program, int key, int velocity, double hold, double release, double tune) {
        // One synth serves all notes, so what is left of the previous note and its pitch bend must
        // be cleared first. The program, wheel range and bend are set after the reset, which would
        // undo them.
        fluid_synth_system_reset(synth_);
        // Bank 0; the synth counts programs from 0, the Sound from 1.
        fluid_synth_program_select(synth_, 0, sfont_, 0, program - 1);
        // A range of 2 semitones makes a full bend 200 cents, the figure the conversion below
        // divides by. Change both together.
        fluid_synth_pitch_wheel_sens(synth_, 0, 2);
        // The wheel rests at 8192. A ratio 50 cents sharp gives 8192 + 50 / 200 × 8192 = 10240.
        // The clamp at 100 cents keeps the value between 4096 and 12288, well inside the wheel's
        // 14 bits.
        const double cents = std::clamp(1200 * std::log2(tune), -100.0, 100.0);
        fluid_synth_pitch_bend(synth_, 0, static_cast<int>(std::lround(8192 + cents / 200 * 8192)));
        fluid_synth_noteon(synth_, 0, key, velocity);
        std::vector<float> out;
        run(out, hold);
        fluid_synth_noteoff(synth_, 0, key);
        run(out, release);
        return out;
    }

private:
    void run(std::vector<float>& out, double seconds) {
        // Works in blocks of 64 frames and finishes the last one, so the result can be up to 63
        // frames longer than asked: 0.7 s is about 30870 frames and yields 483 blocks, 30912
        // frames.
        const auto frames = static_cast<std::size_t>(seconds * kRate);
        std::vector<float> l(64), r(64);
        for (std::size_t done = 0; done < frames; done += 64) {
            fluid_synth_write_float(synth_, 64, l.data(), 0, 1, r.data(), 0, 1);
            // The mean of left and right, so a centred sound keeps its level and cannot exceed the
            // louder side.
            for (int i = 0; i < 64; ++i) out.push_back(0.5f * (l[i] + r[i]));
        }
    }
    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
    int sfont_;
};

// The 20.0 is the lowest frequency in Hz that a model's delay lines must hold; the lowest STK key
// used, 28, is about 41 Hz. The sample rate and the raw wave folder must be set before this is
// called, since models take them up while being built. An unknown name gives null.
std::unique_ptr<stk::Instrmnt> makeModel(const std::string& model) {
    using namespace stk;
    if (model == "Rhodey") return std::make_unique<Rhodey>();
    if (model == "Wurley") return std::make_unique<Wurley>();
    if (model == "TubeBell") return std::make_unique<TubeBell>();
    if (model == "Mandolin") return std::make_unique<Mandolin>(20.0);
    if (model == "Clarinet") return std::make_unique<Clarinet>(20.0);
    if (model == "Flute") return std::make_unique<Flute>(20.0);
    if (model == "BeeThree") return std::make_unique<BeeThree>();
    if (model == "Saxofony") return std::make_unique<Saxofony>(20.0);
    if (model == "Bowed") return std::make_unique<Bowed>(20.0);
    if (model == "ModalBar") return std::make_unique<ModalBar>();
    if (model == "StifKarp") return std::make_unique<StifKarp>(20.0);
    if (model == "Sitar") return std::make_unique<Sitar>(20.0);
    if (model == "Plucked") return std::make_unique<Plucked>(20.0);
    if (model == "HevyMetl") return std::make_unique<HevyMetl>();
    if (model == "PercFlut") return std::make_unique<PercFlut>();
    if (model == "FMVoices") return std::make_unique<FMVoices>();
    if (model == "Brass") return std::make_unique<Brass>(20.0);
    return nullptr;
}

// Builds a new model for each note, so nothing of an earlier note can leak into this one.
std::vector<float> renderModel(const std::string& model, double frequency, double amplitude, double hold,
                               double release) {
    auto instrument = makeModel(model);
    // STK's noise generators share rand(), seeded from the clock when they are made.
    std::srand(1);
    instrument->noteOn(frequency, amplitude);
    std::vector<float> out;
    // When release is 0 the total equals the held length, the index never reaches it and noteOff
    // is not called: the recording simply stops while the note sounds. Both lengths are cut to
    // whole frames separately.
    const auto held = static_cast<std::size_t>(hold * kRate), total = held + static_cast<std::size_t>(release * kRate);
    for (std::size_t i = 0; i < total; ++i) {
        if (i == held) instrument->noteOff(0.5);
        out.push_back(static_cast<float>(instrument->tick()));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Measuring and shaping

double peakOf(const std::vector<float>& x) {
    // The largest absolute sample, or 0 for empty input. makeSound relies on that 0 to recognise a
    // note with nothing in it.
    float p = 0;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

// Covers the samples from `from` up to but not including `to`, with `to` cut to the length, so a
// short note is averaged over what it has. An empty range gives 0, not a division by zero.
double rmsOf(const std::vector<float>& x, std::size_t from, std::size_t to) {
    to = std::min(to, x.size());
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// Leading silence off, with a short fade-in so the first sample is 0.
void trimStart(std::vector<float>& x) {
    // The threshold is relative, about −50 dB of the note's own peak, so soft and loud notes are
    // cut alike. For an all-zero note it is 0, the comparison fails at once and nothing is
    // removed.
    const double threshold = peakOf(x) * 0.003;
    std::size_t onset = 0;
    while (onset < x.size() && std::fabs(x[onset]) < threshold) ++onset;
    // Keeps 32 samples (0.7 ms) before the onset as room for the fade, so the attack itself is not
    // weakened. With the onset at 100 the first 68 samples go.
    x.erase(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(onset > 32 ? onset - 32 : 0));
    for (std::size_t i = 0; i < std::min<std::size_t>(32, x.size()); ++i) x[i] *= float(i) / 32.0f;
}

// Everything below −60 dB of the peak at the end goes, and the rest fades to silence.
void trimAndFadeEnd(std::vector<float>& x) {
    const double threshold = peakOf(x) * 0.001;
    std::size_t last = x.size();
    while (last > 0 && std::fabs(x[last - 1]) < threshold) --last;
    // Leaves 50 ms (2205 samples) after the last sample above the threshold, if the note has that
    // many, so the fade does not bite straight into it.
    x.resize(std::min(x.size(), last + kRate / 20));
    // A quarter of a second at most, and no more than a third of the note, so that a very short
    // sound keeps its beginning at full level. A note still ringing when its recording stops is
    // brought to silence by this fade as well.
    const std::size_t fade = std::min<std::size_t>(x.size() / 3, kRate / 4);
    for (std::size_t i = 0; i < fade; ++i) {
        // Half a cosine from nearly 1 down to 0: at the last sample i + 1 equals fade and the
        // weight is 0, so the file ends without a click.
        const double w = 0.5 * (1 + std::cos(M_PI * double(i + 1) / double(fade)));
        x[x.size() - fade + i] *= static_cast<float>(w);
    }
}

// Sample positions in the finished audio of a take, with end equal to start plus the loop's
// length. Both stay 0 for a decaying note, whose region is written without them.
struct Loop {
    std::size_t start = 0, end = 0;
};

// A loop of whole periods late in the sustain, placed where the waveform at its two ends agrees
// best, then cross-faded so the samples before its end continue into its start; the file ends with
// a short faded tail that continues the loop's start.
Loop makeLoop(std::vector<float>& x, double frequency, double held, double loopSeconds) {
    // Usually not a whole number of samples: 168.56 for key 60. The loop is therefore measured in
    // many periods at once and rounded a single time.
    const double period = kRate / frequency;
    // The nearest whole number of periods, at least one, then rounded to samples. Key 60 with 0.5
    // s: 130.8 becomes 131 periods, × 168.56 = 22082 samples. The rounding error of at most half a
    // sample is spread over the whole loop, so it hardly touches the pitch.
    const auto length = static_cast<std::size_t>(std::lround(std::max(1.0, std::round(loopSeconds * frequency)) * period));
    // A tenth of a second before the end, which leaves room for the search and the comparison
    // window behind the loop's end. The audio must be longer than the loop by that much and more,
    // or the unsigned subtractions below wrap round; makeSound's length check sees to that.
    const auto endGuess = static_cast<std::size_t>((held - 0.1) * kRate);
    const std::size_t window = 256;
    std::size_t bestStart = endGuess - length;
    double bestScore = 1e300;
    // A little over one period to either side, so each phase of the wave is tried as a starting
    // point. Key 60 gives a reach of 170 samples and 341 candidates.
    const auto reach = static_cast<std::size_t>(std::ceil(period)) + 1;
    for (std::size_t s = endGuess - length - reach; s <= endGuess - length + reach; ++s) {
        double score = 0;
        // Sums the squared differences over 512 samples centred on the start and on the end of the
        // candidate loop. The smaller the sum, the more alike the wave is at both ends, in slope
        // as well as in value.
        for (std::size_t w = 0; w < 2 * window; ++w) {
            const double d = double(x[s - window + w]) - x[s + length - window + w];
            score += d * d;
        }
        // The strict comparison keeps the earliest of equally good places.
        if (score < bestScore) {
            bestScore = score;
            bestStart = s;
        }
    }
    Loop loop{bestStart, bestStart + length};
    // At most 0.1 s. It may not exceed the loop's start, because the blend reads that many samples
    // before it, nor half the loop, which keeps the samples written apart from those read.
    const std::size_t fade = std::min<std::size_t>({length / 2, loop.start, kRate / 10});
    // The weight reaches 1 at the last step, so the sample at end − 1 becomes a copy of the one at
    // start − 1. Jumping back to start then continues the wave exactly as it was recorded.
    for (std::size_t i = 0; i < fade; ++i) {
        const float w = float(i + 1) / float(fade);
        const std::size_t at = loop.end - fade + i;
        x[at] = x[at] * (1 - w) + x[loop.start - fade + i] * w;
    }
    // The 50 ms tail repeats the samples from the loop's start, which is what follows the
    // cross-faded end. A reader that looks a few samples past the end, as interpolation does, thus
    // finds the wave going on and not a break.
    const std::size_t tail = kRate / 20;
    std::vector<float> out(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(loop.end));
    for (std::size_t j = 0; j < tail; ++j) {
        const double w = 0.5 * (1 + std::cos(M_PI * double(j + 1) / double(tail)));
        out.push_back(static_cast<float>(x[loop.start + j] * w));
    }
    // Replaced at the very end, since both the cross-fade and the tail still read the original
    // samples. Everything recorded after the loop is discarded.
    x = std::move(out);
    return loop;
}

// ---------------------------------------------------------------------------------------------
// Files

std::vector<std::int16_t> toPCM16(const std::vector<float>& x, double gain) {
    // Full scale is 32768, but the largest positive 16-bit value is 32767, so the clamp stops one
    // step below 1.0; without it a sample of 1.0 would wrap to −32768. A sample at the 0.7 ceiling
    // becomes 22938.
    std::vector<std::int16_t> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(double(x[i]) * gain, -1.0, 32767.0 / 32768) * 32768));
    return out;
}

bool writeWAV(const fs::path& path, const std::vector<std::int16_t>& pcm) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const bool ok = sf_write_short(f, pcm.data(), static_cast<sf_count_t>(pcm.size())) == sf_count_t(pcm.size());
    // The file is closed whether or not the write was complete, and either failure makes the
    // result false.
    return sf_close(f) == 0 && ok;
}

bool writeWavPack(const fs::path& path, const std::vector<std::int16_t>& pcm) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // WavPack hands back the FILE pointer as id and takes a non-zero return as success, so a short
    // write is reported as failure.
    auto write = [](void* id, void* data, int32_t bytes) -> int {
        return std::fwrite(data, 1, static_cast<std::size_t>(bytes), static_cast<std::FILE*>(id)) ==
               static_cast<std::size_t>(bytes);
    };
    WavpackContext* wpc = WavpackOpenFileOutput(write, f, nullptr);
    WavpackConfig config{};
    config.bytes_per_sample = 2;
    config.bits_per_sample = 16;
    config.num_channels = 1;
    config.channel_mask = 4;
    config.sample_rate = kRate;
    config.flags = CONFIG_HIGH_FLAG;  // lossless
    // WavPack takes its samples as 32-bit integers whatever the stored width, so the 16-bit values
    // are widened first.
    std::vector<int32_t> ints(pcm.begin(), pcm.end());
    // These calls must run in this order, and the first failure skips the rest. The total sample
    // count is given up front, so it goes into the header without a later rewrite.
    bool ok = WavpackSetConfiguration(wpc, &config, static_cast<uint32_t>(ints.size())) && WavpackPackInit(wpc) &&
              WavpackPackSamples(wpc, ints.data(), static_cast<uint32_t>(ints.size())) && WavpackFlushSamples(wpc);
    // The context is closed on failure too, and before the file, which its write callback still
    // uses. A failing fclose counts as a failed write, since buffered data may not reach the disk
    // until then.
    WavpackCloseFile(wpc);
    return std::fclose(f) == 0 && ok;
}

// Rows end in CR LF, as the instrument's database reader wants.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Both licences are MIT-style; STK's adds one paragraph before the warranty disclaimer.
std::string licenceText() {
    // Shared word for word by both licences below. The lines are indented and end in CR LF like
    // the rest of the text, so the parts can be joined as they are.
    const std::string grant =
        "   Permission is hereby granted, free of charge, to any person obtaining a copy of this\r\n"
        "   software and associated documentation files (the \"Software\"), to deal in the Software\r\n"
        "   without restriction, including without limitation the rights to use, copy, modify, merge,\r\n"
        "   publish, distribute, sublicense, and/or sell copies of the Software, and to permit persons\r\n"
        "   to whom the Software is furnished to do so, subject to the following conditions:\r\n"
        "\r\n"
        "   The above copyright notice and this permission notice shall be included in all copies or\r\n"
        "   substantial portions of the Software.\r\n"
        "\r\n";
    const std::string disclaimer =
        "   THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED,\r\n"
        "   INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR\r\n"
        "   PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE\r\n"
        "   FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR\r\n"
        "   OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER\r\n"
        "   DEALINGS IN THE SOFTWARE.\r\n";
    // The id ranges named in this text mirror soundFontSound and stkSounds. Whoever renumbers
    // sounds there must change them here too.
    return "The sounds in this bundle (Sounds/) were rendered by the project's own generator,\r\n"
           "tools/tessaline-make-sounds, from two sources. Their licences follow.\r\n"
           "\r\n"
           "1. Sounds whose ids are General MIDI program numbers (1 to 128) were rendered from the\r\n"
           "   Fluid (R3) General MIDI SoundFont, Debian package fluid-soundfont-gm.\r\n"
           "   Copyright (c) 2000-2002, 2008 Frank Wen; Copyright (c) 2008 Toby Smithe.\r\n"
           "   Released by its author under the MIT licence:\r\n"
           "\r\n" +
           grant + disclaimer +
           "\r\n"
           "2. Sounds whose ids are 200 and above were rendered from the physical models of the\r\n"
           "   Synthesis ToolKit in C++ (STK), Debian packages libstk-dev and stk (raw waves).\r\n"
           "   The Synthesis ToolKit in C++ (STK), Copyright (c) 1995-2021 Perry R. Cook and\r\n"
           "   Gary P. Scavone. STK's licence:\r\n"
           "\r\n" +
           grant +
           "   Any person wishing to distribute modifications to the Software is asked to send the\r\n"
           "   modifications to the original developer so that they can be incorporated into the\r\n"
           "   canonical version. This is, however, not a binding provision of this license.\r\n"
           "\r\n" +
           disclaimer;
}

// ---------------------------------------------------------------------------------------------
// One sound, start to end

struct Options {
    // No default on purpose of use: main refuses to start while this is empty.
    fs::path out;
    bool full = false;
    std::string soundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    std::string rawwaves = "/usr/share/stk/rawwaves/";
};

// The velocity range a region answers to, and the one velocity at which its sample is rendered.
struct Layer {
    int lowVelocity, highVelocity, velocity;
};

// One rendered note. The layer is an index into makeSound's list of layers, and also gives the
// "_v1" or "_v2" of the file name.
struct Take {
    int key;
    std::size_t layer;
    std::vector<float> audio;
    Loop loop;
};

// Builds the name shared by a sound's folder and its .sfz file. Each run of other characters
// becomes one underscore and a trailing one is dropped: id 88, "Lead 8 (bass + lead)", gives
// "088_Lead_8_bass_lead". The number at the front keeps stems apart even if two names reduce to
// the same letters.
std::string stemOf(const Sound& s) {
    std::string stem;
    // Room for six digits, the underscore and the closing zero; snprintf cuts anything longer.
    char number[8];
    std::snprintf(number, sizeof number, "%03lld_", static_cast<long long>(s.id));
    stem = number;
    for (char c : s.name) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (std::isalnum(static_cast<unsigned char>(c)))
            stem += c;
        else if (!stem.empty() && stem.back() != '_')
            stem += '_';
    }
    while (stem.back() == '_') stem.pop_back();
    return stem;
}

// Turns the options into a bundle. run prepares the two sources and walks the chosen set;
// makeSound renders one sound through renderInTune and render, shapes it and writes its files. The
// renderer and the zones must be ready before makeSound, which uses both unchecked.
class Generator {
public:
    Generator(Options o) : o_(std::move(o)) {}

    int run() {
        // Both settings are global to STK and must stand before the first model is made.
        stk::Stk::setSampleRate(kRate);
        stk::Stk::setRawwavePath(o_.rawwaves);
        fluid_ = std::make_unique<FluidRenderer>(o_.soundFont);
        // Loads the SoundFont twice over: FluidSynth plays it, and zones_ reads the velocity
        // splits from the same file. It is needed even for a set's STK sounds, since a failure
        // ends the run before anything is written.
        if (!fluid_->ok() || !zones_.read(o_.soundFont)) {
            std::cerr << "cannot read the SoundFont " << o_.soundFont << "\n";
            return 1;
        }
        const fs::path sounds = o_.out / "Sounds", instruments = sounds / "Sampler Instruments";
        std::error_code ec;
        // Clears the samples and .sfz files of an earlier run, so that sounds no longer in the set
        // do not linger. Everything in this folder is lost, including files put there by hand. The
        // error code keeps a missing folder from throwing.
        fs::remove_all(instruments, ec);
        fs::create_directories(instruments);
        std::string db = "id\tpath\tname\r\n";
        for (const Sound& s : o_.full ? fullSet() : defaultSet()) {
            std::cout << s.id << " " << s.name << std::endl;
            const std::string stem = stemOf(s);
            // A sound that fails gets no row, so the database does not list an instrument that was
            // not finished, and the run goes on with the next.
            if (!makeSound(s, instruments, stem)) {
                std::cerr << "  left out: nothing audible\n";
                continue;
            }
            db += std::to_string(s.id) + "\t" + stem + ".sfz\t" + s.name + "\r\n";
        }
        // Written after the sounds, when the rows of those that succeeded are known.
        writeText(sounds / "TessalineSFZDB.tsv", db);
        writeText(o_.out / "LICENSE-sounds.txt", licenceText());
        return 0;
    }

private:
    // In semitones: 6 gives two sampled keys per octave, 3 gives four.
    int spacing() const { return o_.full ? 3 : 6; }
    double loopSeconds() const { return o_.full ? 1.0 : 0.5; }
    // Must stay well above loopSeconds. makeSound accepts a note from 80% of this length, 1.12 s
    // in the default set, and makeLoop has to fit the loop of 0.5 s, the 0.1 s margin and its
    // search into that. The full set has 2.0 s for a loop of 1.0 s.
    double heldSustain() const { return o_.full ? 2.5 : 1.4; }
    // A decaying note is held this long at most; trimAndFadeEnd cuts it where it has died away.
    static constexpr double kLongestRing = 30.0;

    std::vector<float> render(const Sound& s, int key, int velocity, double hold, double release, double tune) {
        // The two sources take the tuning differently: the SoundFont note is bent by the pitch
        // wheel, limited to a semitone, while a model is simply given the scaled frequency. The
        // velocity becomes an amplitude for the model, 100 giving about 0.79.
        if (s.source == Source::soundFont) return fluid_->render(s.program, key, velocity, hold, release, tune);
        return renderModel(s.model, keyFrequency(key) * tune, velocity / 127.0, hold, release);
    }

    // Neither the models nor every SoundFont preset sound exactly at their key: the models tune
    // their delay lines by formula (the mandolin falls flat up the keyboard), the piano is
    // stretched sharp in its top octaves. Measure the steady part of a note by its partials and
    // correct, twice. A sustained preset whose partials disagree is chorused (ensembles, organ
    // ranks, pads): its maker tuned the voices as a whole and it plays as the SoundFont does. A
    // struck string's partials disagree by their stretch, which the median already weighs.
    std::vector<float> renderInTune(const Sound& s, int key, int velocity, double hold, double release) {
        const double target = keyFrequency(key);
        double tune = 1.0;
        for (int pass = 0; pass < 2; ++pass) {
            // A short probe of 0.7 s is enough to measure and much cheaper than the final note,
            // which can last 30 s. It uses the note's own velocity, because another layer may play
            // other samples with another tuning.
            auto probe = render(s, key, velocity, 0.7, 0.0, tune);
            trimStart(probe);
            const PartialsPitch p = partialsPitch(probe, target, kRate);
            // An unmeasurable probe ends the correction, but what an earlier pass found is kept.
            if (!p.measured()) break;
            if (s.sustaining && s.source == Source::soundFont && p.spread > kChorusSpread) break;
            // The deviation is positive when the note is sharp, so the ratio goes down: 20 cents
            // sharp gives a factor of about 0.9885. The second probe is already rendered with the
            // first correction, so its result is multiplied in as a remainder.
            tune *= std::exp2(-p.cents / 1200);
        }
        return render(s, key, velocity, hold, release, tune);
    }

    // Renders each key and layer, sets one gain for all of them, then writes the samples and the
    // SFZ text. Returns false if no note was usable or a sample file could not be written.
    bool makeSound(const Sound& s, const fs::path& instruments, const std::string& stem) {
        // One layer for the whole velocity range unless the SoundFont changes samples with
        // velocity, in which case two are rendered, divided between 79 and 80. The zones count
        // programs from 0, hence the − 1.
        std::vector<Layer> layers = {{0, 127, 100}};
        if (s.source == Source::soundFont && zones_.programSplitsVelocity[s.program - 1])
            layers = {{0, 79, 64}, {80, 127, 112}};
        // Keys every few semitones, through middle C, inside the rendered range.
        std::vector<int> keys;
        // Inserting at the front keeps the list ascending, which the key ranges further down
        // depend on. With a spacing of 6 and a range of 50 to 91 the keys are 54, 60, 66, 72, 78,
        // 84 and 90.
        for (int k = 60; k >= s.lowKey; k -= spacing()) keys.insert(keys.begin(), k);
        for (int k = 60 + spacing(); k <= s.highKey; k += spacing()) keys.push_back(k);

        std::vector<Take> takes;
        for (int key : keys)
            for (std::size_t l = 0; l < layers.size(); ++l) {
                Take t{key, l, {}, {}};
                if (s.sustaining) {
                    t.audio = renderInTune(s, key, layers[l].velocity, heldSustain(), 0.0);
                    trimStart(t.audio);
                    // Tested after trimming, since a slow or late onset shortens the note. Below
                    // 80% of the held time makeLoop could run out of samples, so the key is given
                    // up and its neighbours stretch over it.
                    if (peakOf(t.audio) <= 0 || t.audio.size() < std::size_t(heldSustain() * kRate * 0.8)) {
                        std::cerr << "  key " << key << " left out: too short to loop\n";
                        continue;
                    }
                    // The length is taken from the trimmed audio, not from the time it was held,
                    // so that the search stays inside the samples. The key's nominal frequency
                    // serves for the period because renderInTune has tuned the note towards it.
                    t.loop = makeLoop(t.audio, keyFrequency(key), double(t.audio.size()) / kRate, loopSeconds());
                } else {
                    // Held to the limit with no release, so the note decays by itself;
                    // trimAndFadeEnd then removes what is inaudible.
                    t.audio = renderInTune(s, key, layers[l].velocity, kLongestRing, 0.0);
                    trimStart(t.audio);
                    if (peakOf(t.audio) <= 0) {
                        std::cerr << "  key " << key << " left out: silent\n";
                        continue;
                    }
                    trimAndFadeEnd(t.audio);
                }
                takes.push_back(std::move(t));
            }
        if (takes.empty()) return false;
        // The keys that gave a note; their ranges close the gaps of those that did not.
        keys.clear();
        // Takes come in ascending key order with the layers of a key side by side, so comparing
        // with the last entry is enough to drop repeats.
        for (const Take& t : takes)
            if (keys.empty() || keys.back() != t.key) keys.push_back(t.key);

        // One gain for the sound: its middle loud note at the target level, no note too loud.
        const Take* middle = &takes.front();
        // Picks the key nearest middle C and, on that key, the highest layer. If 60 is missing and
        // 54 and 66 are equally near, the lower one stays, because the comparison is strict.
        for (const Take& t : takes)
            if (std::abs(t.key - 60) < std::abs(middle->key - 60) ||
                (t.key == middle->key && t.layer > middle->layer))
                middle = &t;
        // Measured over the first half second, as kTargetRMS is defined: an RMS of 0.25 gives a
        // gain of 0.4. The floor of 1e-9 prevents a division by zero.
        double gain = kTargetRMS / std::max(1e-9, rmsOf(middle->audio, 0, kRate / 2));
        double peak = 0;
        for (const Take& t : takes) peak = std::max(peak, peakOf(t.audio) * gain);
        // Checks the loudest peak of all takes at that gain. A peak of 1.4 halves the gain, for
        // every note alike, so the balance between keys and layers is preserved and the sound ends
        // up quieter than the target.
        if (peak > kPeakCeiling) gain *= kPeakCeiling / peak;

        const fs::path folder = instruments / stem;
        fs::create_directories(folder);
        std::ostringstream sfz;
        sfz << "// " << s.name << ", rendered by tools/tessaline-make-sounds from "
            << (s.source == Source::soundFont ? "the Fluid (R3) General MIDI SoundFont" : "STK's " + s.model + " model")
            << ".\r\n";
        // No key is negative, so the first take always opens a group. The layers of one key then
        // share that group.
        int lastKey = -1;
        for (const Take& t : takes) {
            if (t.key != lastKey) {
                lastKey = t.key;
                // Each key's range runs to halfway to its neighbours; the outer ones to the ends.
                const int index = static_cast<int>(std::find(keys.begin(), keys.end(), t.key) - keys.begin());
                // Both ends use the same rounded-down midpoint, so neighbours meet with neither
                // gap nor overlap. For keys 54, 60 and 66 the ranges are 0–57, 58–63 and 64–127.
                const int lo = index == 0 ? 0 : (keys[index - 1] + t.key) / 2 + 1;
                const int hi = index + 1 == int(keys.size()) ? 127 : (t.key + keys[index + 1]) / 2;
                sfz << "<group> lokey=" << lo << " hikey=" << hi << " pitch_keycenter=" << t.key << "\r\n";
            }
            char name[32];
            // Key 60 in the first layer becomes "060_v1"; the layer counts from 1 in the name.
            std::snprintf(name, sizeof name, "%03d_v%zu", t.key, t.layer + 1);
            const auto pcm = toPCM16(t.audio, gain);
            if (o_.full && !writeWAV(folder / (std::string(name) + ".wav"), pcm)) return false;
            if (!writeWavPack(folder / (std::string(name) + ".wv"), pcm)) return false;
            const Layer& layer = layers[t.layer];
            sfz << "<region> lovel=" << layer.lowVelocity << " hivel=" << layer.highVelocity;
            if (s.sustaining)
                sfz << " loop_mode=loop_continuous loop_start=" << t.loop.start << " loop_end=" << t.loop.end;
            else
                sfz << " loop_mode=no_loop";
            // The path is relative to the .sfz file, which lies beside the sound's folder. It
            // names the .wav in both modes, although the default set holds just the .wv twin.
            sfz << " sample=" << stem << "/" << name << ".wav\r\n";
        }
        // Comes last, so the instrument file is written only when all the samples it names have
        // been.
        writeText(instruments / (stem + ".sfz"), sfz.str());
        return true;
    }

    Options o_;
    // Empty until run creates it, because building it loads the whole SoundFont.
    std::unique_ptr<FluidRenderer> fluid_;
    SoundFontZones zones_;
};

}  // namespace

// Returns 2 for a wrong command line, 1 when a source cannot be used and 0 on success.
int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value but stands last fails its i + 1 test and falls through to
        // the usage message, like an unknown one.
        const std::string a = argv[i];
        if (a == "--full")
            o.full = true;
        else if (a == "--out" && i + 1 < argc)
            o.out = argv[++i];
        else if (a == "--soundfont" && i + 1 < argc)
            o.soundFont = argv[++i];
        else if (a == "--rawwaves" && i + 1 < argc)
            o.rawwaves = std::string(argv[++i]) + "/";
        else {
            std::cerr << "usage: tessaline-make-sounds --out BUNDLE [--full] [--soundfont FILE] [--rawwaves FOLDER]\n";
            return 2;
        }
    }
    if (o.out.empty()) {
        std::cerr << "usage: tessaline-make-sounds --out BUNDLE [--full] [--soundfont FILE] [--rawwaves FOLDER]\n";
        return 2;
    }
    try {
        // STK reports trouble such as a raw wave file it cannot open by throwing, from deep inside
        // makeSound. The bundle may then be partly written, with its old instruments already
        // removed.
        return Generator(o).run();
    } catch (stk::StkError& e) {
        std::cerr << "STK: " << e.getMessage() << "\n";
        return 1;
    }
}
