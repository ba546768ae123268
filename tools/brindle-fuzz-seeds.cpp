// Writes the seed inputs of every fuzz target into DIR/<target>/: tiny valid files of each kind a
// reader takes, and the inputs that once broke a reader (named "regress-…"), rebuilt here so the
// ordinary build replays them without keeping binary files. Usage: brindle-fuzz-seeds DIR
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "brindle/testing/BRSampleTestFiles.hpp"
#include "platform/audiotoolbox/AUBuiltInEffect.hpp"
#include "platform/audiotoolbox/AUReverb2.hpp"
#include "platform/audiotoolbox/AudioComponent.hpp"
#include "platform/audiotoolbox/ExtAudioFileEncoder.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/testing/ClaimingAudioFiles.hpp"
#include "platform/testing/MPEGFrames.hpp"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Set once by main() before the first put(), which writes below it.
fs::path root;

// Copies by length and not up to a terminator, so zero bytes survive; the joined MPEG frames in
// audioFiles() pass through here as a string.
Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A file that cannot be opened gives an empty result and no error. audioFiles() relies on empty
// meaning that a format could not be made.
Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Makes the target's folder on demand. The unnamed stream closes at the end of the statement, so
// the seed is complete on return.
void put(const std::string& target, const std::string& name, const Bytes& bytes) {
    fs::create_directories(root / target);
    std::ofstream(root / target / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                               static_cast<std::streamsize>(bytes.size()));
}

// The left side is taken by value, so a chain such as text + Bytes{0} + samples grows a copy and
// leaves the named operands unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Interleaved samples, with channel c running at c + 1 times the first channel's frequency, so
// that the channels differ. Frame 1 in stereo is 0.5 * sin(0.2), about 0.099, then 0.5 * sin(0.4),
// about 0.195.
std::vector<float> sine(std::size_t frames, int channels) {
    std::vector<float> v(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) v[i * channels + c] = 0.5f * std::sin(0.2f * float(i) * float(c + 1));
    return v;
}

// A file written through libsndfile in `format`; empty when the library cannot write it.
Bytes sndfile(int format, int channels, int rate, std::size_t frames) {
    // Calls share this one scratch file, so its bytes are read back before the next call writes
    // over it.
    const fs::path path = fs::path(NSTemporaryDirectory()) / "seed";
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return {};
    const auto samples = sine(frames, channels);
    // sf_writef_float() counts frames, not single samples; `samples` holds frames * channels
    // values.
    sf_writef_float(f, samples.data(), static_cast<sf_count_t>(frames));
    // Closing comes before reading back, because libsndfile completes the header and flushes its
    // data then.
    sf_close(f);
    return readFile(path);
}

Bytes wavPack(const std::vector<float>& samples, const BRWavPackTestFormat& format) {
    const fs::path path = fs::path(NSTemporaryDirectory()) / "seed.wv";
    BRWriteWavPackTestFile(path.string(), samples, format);
    return readFile(path);
}

Bytes m4a() {
    const fs::path path = fs::path(NSTemporaryDirectory()) / "seed.m4a";
    // An encoder that fails with an NSError yields an empty result, and audioFiles() then leaves
    // the M4A seed out while the others are still made.
    try {
        AudioStreamBasicDescription format{};
        format.mSampleRate = 44100;
        format.mFormatID = kAudioFormatMPEG4AAC;
        format.mChannelsPerFrame = 1;
        auto encoder = ExtAudioFileEncoder::create(URL::fileURLWithPath(path.string()), kAudioFileM4AType, format);
        const auto floats = sine(2048, 1);
        // The encoder is handed doubles, so the float sine is widened first. With one channel the
        // number of values is also the number of frames.
        const std::vector<double> frames(floats.begin(), floats.end());
        encoder->write(frames.data(), frames.size());
        // The encoder is finished, and destroyed at the end of the block, before the file is read
        // back.
        encoder->finish();
    } catch (const NSError&) {
        return {};
    }
    return readFile(path);
}

// A 16-bit PCM WAVE header with any field, followed by `dataBytes` bytes of a ramp.
Bytes wavHeader(int channels, std::uint32_t rate, std::uint32_t dataBytes, std::uint32_t statedDataBytes) {
    // The size written in the header and the bytes that follow are separate arguments, so a header
    // can claim more than the file holds.
    Bytes b;
    auto u32 = [&](std::uint32_t v) {
        // WAVE fields are little-endian, so the low byte goes first: 44100, which is 0xAC44,
        // becomes 44 AC 00 00.
        for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        b.push_back(std::uint8_t(v));
        b.push_back(std::uint8_t(v >> 8));
    };
    // Copies exactly four characters, so a tag needs its padding, as in "fmt " with the trailing
    // space.
    auto text = [&](const char* s) { b.insert(b.end(), s, s + 4); };
    text("RIFF");
    // The RIFF size leaves out its own tag and size field: the header's 44 bytes less 8 are 36. A
    // stated 0xFFFFFF00 gives 0xFFFFFF24, which still fits 32 bits.
    u32(36 + statedDataBytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);
    u16(std::uint16_t(channels));
    u32(rate);
    // Bytes per second, then bytes per frame, at two bytes a sample. 65 channels make 130 bytes a
    // frame.
    u32(rate * std::uint32_t(channels) * 2);
    u16(std::uint16_t(channels * 2));
    u16(16);
    text("data");
    u32(statedDataBytes);
    // The ramp wraps at a byte: i = 36 gives 252 and i = 37 gives 259 - 256 = 3.
    for (std::uint32_t i = 0; i < dataBytes; ++i) b.push_back(std::uint8_t(i * 7));
    return b;
}

// A file one of the test helpers writes at a path.
template <class Write>
Bytes written(const char* name, Write write) {
    const fs::path path = fs::path(NSTemporaryDirectory()) / name;
    write(path.string());
    return readFile(path);
}

Bytes midiFile(std::uint16_t format, std::uint16_t division, const std::vector<Bytes>& tracks) {
    Bytes b = bytesOf("MThd");
    auto u32 = [](Bytes& o, std::uint32_t v) {
        // MIDI files are big-endian, so the high byte goes first, the reverse of wavHeader(): a
        // division of 480 becomes 01 E0.
        for (int i = 3; i >= 0; --i) o.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto u16 = [](Bytes& o, std::uint16_t v) {
        o.push_back(std::uint8_t(v >> 8));
        o.push_back(std::uint8_t(v));
    };
    u32(b, 6);
    u16(b, format);
    u16(b, std::uint16_t(tracks.size()));
    u16(b, division);
    // Each track's length is taken from its bytes, but nothing is added to them, so the caller
    // supplies the end-of-track event.
    for (const auto& t : tracks) {
        b = b + bytesOf("MTrk");
        u32(b, std::uint32_t(t.size()));
        b = b + t;
    }
    return b;
}

// The audio files every audio reader starts from, made once.
const std::vector<std::pair<std::string, Bytes>>& audioFiles() {
    // Built on the first call and kept until exit, so later audioSeeds() calls reuse the bytes and
    // do not encode again.
    static const std::vector<std::pair<std::string, Bytes>> files = [] {
        const struct {
            const char* name;
            int format, channels, rate;
        } kinds[] = {
            {"mono16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100},
            {"stereo-float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000},
            {"mono24.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 22050},
            {"stereo32.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_32, 2, 44100},
            {"mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 44100},
            {"stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100},
            {"mono.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 44100},
            {"ulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 8000},
            {"adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 44100},
        };
        std::vector<std::pair<std::string, Bytes>> made;
        // 300 frames keep the seeds tiny. A format this libsndfile cannot write comes back empty
        // and is dropped, so the set can differ between machines.
        for (const auto& k : kinds)
            if (auto b = sndfile(k.format, k.channels, k.rate, 300); !b.empty()) made.emplace_back(k.name, b);
        if (auto b = m4a(); !b.empty()) made.emplace_back("mono.m4a", b);
        // Two bytes changed in the Vorbis setup header: libsndfile refuses the file and leaks.
        Bytes damaged;
        // The size check keeps both offsets below inside the file. If the Ogg file was dropped or
        // came out shorter, `damaged` stays empty and no such seed is made.
        for (const auto& [name, bytes] : made)
            if (name == "stereo.ogg" && bytes.size() > 4489) damaged = bytes;
        if (!damaged.empty()) {
            damaged[3660] = 0xA6;
            damaged[4489] = 0x7C;
            made.emplace_back("regress-damaged-vorbis-setup.ogg", damaged);
        }
        // Damaged headers that once cost gigabytes, hours or file descriptors.
        made.emplace_back("regress-65-channels.wav", wavHeader(65, 44100, 260, 260));
        // 400 bytes of 16-bit mono are 200 frames, which at 1 Hz last 200 seconds.
        made.emplace_back("regress-1hz.wav", wavHeader(1, 1, 400, 400));
        // 64 bytes are 16 stereo frames, while the header states 0xFFFFFF00 bytes, close to the
        // 32-bit limit.
        made.emplace_back("regress-claims-4gb.wav", wavHeader(2, 44100, 64, 0xFFFFFF00u));
        // 1 << 34 is 17179869184 frames, the 2e10 of the name after rounding.
        made.emplace_back("regress-flac-claims-2e10-frames.flac", written("claims.flac", [](const std::string& path) {
                              WriteFLACClaimingFrames(path, 64, std::uint64_t{1} << 34);
                          }));
        made.emplace_back("regress-m4a-claims-1e9-frames.m4a", written("claims.m4a", [](const std::string& path) {
                              WriteM4AClaimingFrames(path, 2048, 1u << 30);
                          }));
        // An MPEG stream that turns from stereo to mono: the resampler once met a missing plane.
        const std::string joined = MPEGLayer2Frames(2, 44100, 1152) + MPEGLayer2Frames(1, 44100, 1152);
        made.emplace_back("regress-mpeg-stereo-then-mono.mp2", bytesOf(joined));
        return made;
    }();
    return files;
}

// The prefix goes in front of each file's bytes; left empty, the files are written as they are.
void audioSeeds(const std::string& target, const Bytes& prefix = {}) {
    for (const auto& [name, bytes] : audioFiles()) put(target, name, prefix + bytes);
}

// The instrument's files: the factory banks beside this program (a build tree links the assets
// in), and small texts of each kind its readers take.
void instrumentSeeds(const Bytes& wv) {
    // On Linux this link names the running program, so the banks are found whatever the working
    // directory is.
    const fs::path banks = fs::read_symlink("/proc/self/exe").parent_path() / "assets/Tessaline_Assets/PresetBanks";
    std::error_code ec;
    // With the error code a missing folder gives an empty loop and no exception, so the
    // hand-written seeds below are still made.
    for (const auto& entry : fs::directory_iterator(banks, ec)) {
        const Bytes bank = readFile(entry.path());
        put("PresetsManager_fuzz", entry.path().filename().string(), bank);
        // Parsing with exceptions off turns bad JSON into a value that is not an object. Such a
        // bank is still a seed for PresetsManager_fuzz but gives no preset to
        // InstrumentPreset_fuzz.
        const auto json = nlohmann::json::parse(bank.begin(), bank.end(), nullptr, false);
        if (json.is_object() && json.contains("presets") && json["presets"].is_array() && !json["presets"].empty())
            put("InstrumentPreset_fuzz", entry.path().filename().string(), bytesOf(json["presets"][0].dump()));
    }
    put("PresetsManager_fuzz", "lenient.json",
        bytesOf(R"({"uuid":"not a uuid","name":"Lenient","canDelete":true,"presets":[{"name":"p","uid":"x"}]})"));
    put("PresetsManager_fuzz", "empty.json", bytesOf(R"({"name":"","canDelete":false,"presets":[]})"));
    put("InstrumentPreset_fuzz", "sparse.json", bytesOf(R"({"name":"p","volume":1e30,"cutoff":-1e30,"uid":7})"));
    // Values out of range or of the wrong type: a MIDI channel of 300, a negative buffer length,
    // and a list of ids that mixes a string, a number and null.
    put("SettingsStore_fuzz", "edges.json",
        bytesOf(R"({"midiChannel":300,"octaveRange":50,"pitchBendUpperSemitones":1e9,"velocityTaper":-1,)"
                R"("deletedPresetBankIDs":["a",1,null],"bufferLength":-5,"midiLearn":[{}]})"));
    put("SettingsStore_fuzz", "array.json", bytesOf("[1,2]"));
    // SFZ text, one zero byte, then WavPack data, the same layout as the BRSamplerSFZ_fuzz seeds.
    // The loop from 10 to 90 lies within the 200 frames main() puts in `wv`.
    put("InstrumentSFZReader_fuzz", "region",
        bytesOf("lokey=60 hikey=72 pitch_keycenter=66 loop_mode=loop_continuous loop_start=10 loop_end=90\n"
                "<region> sample=s.wv\n<region> sample=s.wav hivel=64\n") + Bytes{0} + wv);
    // Lines end in CR LF; one id carries a plus sign, its row is a column short, and the last row
    // has only empty fields.
    put("DBFileReader_fuzz", "sounds.tsv", bytesOf("id\tpath\tname\r\n1\tPiano/p.sfz\tPiano\r\n+2\tx.sfz\r\n\t\t\r\n"));
    // 3.4e38 lies just below the largest float, while key 5 holds a string where the others hold
    // numbers.
    put("TessalineLV2Plugin_fuzz", "values.json",
        bytesOf(R"({"data":{"0":1e30,"1":-1e30,"2":0.5,"3":-0.0,"4":3.4e38,"5":"x"},"name":"n"})"));
    // Valid JSON, 1000 arrays deep, to exercise a reader's handling of nesting.
    put("TessalineLV2Plugin_fuzz", "nested.json", bytesOf(std::string(1000, '[') + std::string(1000, ']')));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    root = argv[1];
    fs::create_directories(root);

    audioSeeds("AVAudioFile_fuzz");
    audioSeeds("BRTable_fuzz");
    audioSeeds("BRConvolution_fuzz");
    for (std::uint8_t pick : {0x00, 0x17, 0x39, 0x86, 0xEB}) audioSeeds("BRConverter_fuzz", Bytes{pick});

    // Kept for reuse: the same 200 mono frames also serve the SFZ seeds below and
    // instrumentSeeds().
    const auto wv = wavPack(sine(200, 1), {});
    put("BRWavPackDecoder_fuzz", "mono16.wv", wv);
    put("BRWavPackDecoder_fuzz", "stereo-float.wv", wavPack(sine(200, 2), {.channels = 2, .isFloat = true}));
    put("BRWavPackDecoder_fuzz", "regress-3-channels.wv", wavPack(sine(200, 3), {.channels = 3}));
    // Holds 20 frames but states 1 << 30, that is 1073741824.
    put("BRWavPackDecoder_fuzz", "regress-claims-5gb.wv", wavPack(sine(20, 1), {.statedFrames = std::int64_t{1} << 30}));

    // The two velocity layers meet at 63 and 64, and the loop from 10 to 150 fits within the 200
    // frames of `wv`.
    const std::string sfz = "<group> lokey=48 hikey=72 pitch_keycenter=60\n"
                            "<region> lovel=0 hivel=63 sample=s.wv\n"
                            "<region> lovel=64 hivel=127 loop_mode=loop_continuous loop_start=10 loop_end=150 sample=s.wav\n";
    put("BRSamplerSFZ_fuzz", "two-regions", bytesOf(sfz) + Bytes{0} + wv);
    put("BRSamplerSFZ_fuzz", "stereo", bytesOf("<region> key=60 sample=s.wv\n") + Bytes{0} +
                                           wavPack(sine(300, 2), {.channels = 2, .isFloat = true}));
    std::string many;
    // All the regions name the same sample, so the text grows large while the audio data stays a
    // single short file.
    for (int i = 0; i < 10000; ++i) many += "<region> sample=s.wv\n";
    put("BRSamplerSFZ_fuzz", "regress-10000-regions", bytesOf(many) + Bytes{0} + wv);
    put("BRSamplerSFZ_fuzz", "regress-3-channels", bytesOf("<region> sample=s.wv\n") + Bytes{0} +
                                                       wavPack(sine(200, 3), {.channels = 3}));

    const Bytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04,
                         0x04, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x2F, 0x00};
    const Bytes notes = {0x00, 0xFF, 0x03, 0x04, 'l',  'e',  'a',  'd',  0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80,
                         0x3C, 0x00, 0x00, 0x90, 0x40, 0x50, 0x60, 0x40, 0x00, 0x00, 0xF0, 0x03, 0x43, 0x10, 0xF7,
                         0x81, 0x40, 0xB0, 0x07, 0x64, 0x00, 0xFF, 0x2F, 0x00};
    put("BRMIDIFile_fuzz", "format1.mid", midiFile(1, 480, {tempo, notes}));
    put("BRMIDIFile_fuzz", "format0.mid", midiFile(0, 96, {notes}));
    // The top bit of the division is set, which in a MIDI file selects SMPTE time in place of
    // ticks per quarter note.
    put("BRMIDIFile_fuzz", "smpte.mid", midiFile(0, 0xE728, {notes}));
    put("MusicSequenceFile_fuzz", "format1.mid", midiFile(1, 480, {tempo, notes}));
    put("MusicSequenceFile_fuzz", "format0.mid", midiFile(0, 96, {notes}));

    put("BRMIDIPacketDecoder_fuzz", "notes", {3, 0x90, 0x3C, 0x64, 6, 0x80, 0x3C, 0x00, 0xC2, 0x05, 0xF8});
    put("BRMIDIPacketDecoder_fuzz", "sysex", {3, 0xF0, 0x43, 0x10, 2, 0x4C, 0xF7, 5, 0xF0, 0x7E, 0xF7, 0xB0, 0x07});
    put("BRMIDIPacketDecoder_fuzz", "bluetooth", {5, 0x80, 0x80, 0x90, 0x3C, 0x64, 7, 0x80, 0x80, 0xF0, 0x01, 0x02, 0x85, 0xF7});

    const std::string json = R"({"name":"Piano \u00e9","values":[1,-2.5,3e10,true,null],"nested":{"a":[],"b":{}}})";
    put("JSONFile_fuzz", "object.json", bytesOf(json));
    put("JSONFile_fuzz", "array.json", bytesOf("[0.1, \"x\", [[]], -0]"));
    // 1e400 is beyond the largest double, about 1.8e308, so no finite value can hold it.
    put("JSONFile_fuzz", "regress-1e400.json", bytesOf("{\"big\": 1e400}"));

    const std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                              "\t<key>name</key>\n\t<string>a &amp; b</string>\n\t<key>gain</key>\n\t<real>0.5</real>\n"
                              "\t<key>n</key>\n\t<integer>-3</integer>\n\t<key>on</key>\n\t<true/>\n\t<key>list</key>\n"
                              "\t<array><data>AAAABA==</data><dict/></array>\n</dict>\n</plist>\n";
    put("PropertyListSerialization_fuzz", "preset.plist", bytesOf(plist));

    put("plumber_fuzz", "metronome.sp", bytesOf("(0 p) bpm2rate metro (_f fe) dup 0.001 0.01 0.001 tenvx swap (1 p) 0 count "
                                                "dup 2 pset 0 eq (4 p) (3 p) branch 0.4 sine * dup"));
    put("plumber_fuzz", "tables.sp", bytesOf("\"br\" \"0 0 \" gen_vals \n \"t\" 4096 \"0 -1 2048 1 4096 -1\" gen_line \n"
                                             "220 0.5 0 \"t\" osc 0 \"br\" tset 0 \"br\" tget 1000 0.5 moogladder dup"));
    put("plumber_fuzz", "effects.sp", bytesOf("1 dmetro 0.5 0.1 delay 0.2 0.8 10000 revsc 0.5 pan + (14 p) 0.3 1024 smoothdelay"));
    // Malformed on purpose: the parenthesis and the quote are never closed, and the number is far
    // too long for an integer type.
    put("plumber_fuzz", "bad.sp", bytesOf("(1 2 \"open _ ) 99999999999999999999999999999999999999999 p"));

    // The built-in effects are registered first so that instantiate() can find the reverb by its
    // description.
    AUBuiltInEffect::registerAll();
    AudioComponentDescription desc{};
    desc.componentType = kAudioUnitType_Effect;
    desc.componentSubType = AUReverb2::kSubType;
    desc.componentManufacturer = kAudioUnitManufacturer_Apple;
    // Without a unit or a state this seed is left out; the two written by hand below do not depend
    // on it.
    if (auto unit = AUAudioUnit::instantiate(desc))
        if (auto state = unit->fullState()) put("AUAudioUnit_fuzz", "reverb.json", bytesOf(state->dump()));
    // 1e-45 is so small that a float can hold it only as a subnormal; the keys skip 6, and key 8
    // holds a string.
    put("AUAudioUnit_fuzz", "extremes.json",
        bytesOf(R"({"data":{"0":-1e30,"1":1e30,"2":0,"3":-0.0,"4":3.4e38,"5":1e-45,"7":12,"8":"x"}})"));
    put("AUAudioUnit_fuzz", "regress-1e400.json", bytesOf(R"({"data":{"0":1e400}})"));
    instrumentSeeds(wv);
    return 0;
}
