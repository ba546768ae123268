#pragma once
#include "brindle/samplers/core/ADSREnvelope.hpp"
#include "brindle/samplers/core/AHDSHREnvelope.hpp"
#include "brindle/samplers/core/FunctionTable.hpp"
#include "brindle/samplers/core/JunoFilter.hpp"
#include "brindle/samplers/core/LowPassFilter2.hpp"
#include "brindle/samplers/core/SampleBuffer.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace BrindleCore {

// One note of the sampler: an interpolated, looping read of one sample with amplitude, filter and
// pitch envelopes, glide and its own vibrato. A block of chunks renders in up to three passes:
// the sample is read (single precision, each position computed from where the read at its step
// began, so the loop vectorises and any split reads the same positions; chunks with a steady gain
// and pitch read as one run), straight into the output
// when no filter is on, otherwise into a chunk buffer that the filter runs over with its state
// held in registers (in double precision) before it is added to the output. The passes have an
// AVX2/FMA form, chosen once by a CPU check; other CPUs run the baseline form.
class SamplerVoice {
public:
    static constexpr int chunkSize = 16;
    static constexpr int maxChunks = 16;  // per renderChunks call

    // What every voice reads for one chunk, worked out once per chunk for all voices. A render
    // call may hold only a piece of a chunk: the voice prepares at a chunk's first piece (or its
    // first piece after it started) and goes on with the same values through the others.
    struct ChunkSettings {
        int frames = chunkSize;  // in this piece
        int length = chunkSize;  // from this piece's start to the chunk's end
        float frameReciprocal = 1.0f / chunkSize;  // 1 / length
        float masterVolume = 1.0f;
        float pitchOffset = 0.0f;     // semitones: bend and the global vibrato
        float cutoffMultiple = -1.0f; // negative: no filter
        float keyTracking = 1.0f;
        float cutoffEnvelopeStrength = 0.0f;
        float cutoffEnvelopeVelocityScaling = 0.0f;
        float resonance = 1.0f;
        float pitchADSRSemitones = 0.0f;
        float voiceVibratoDepth = 0.0f;
        float voiceVibratoFrequency = 5.0f;
        float userCutoff = 22050.0f;
        float glideRate = 0.0f;       // seconds per octave
        float glideStep = 0.0f;       // semitones a glide moves in `length` frames
        bool vintage = false;
        bool juno = false;
        // Chunks with the same non-zero serial hold the same values from masterVolume to juno,
        // glideStep aside (it follows the piece's length).
        std::uint64_t serial = 0;
    };
    // Whether two chunks' shared values, all that a preparation reads of them at rest, are alike
    // bit for bit.
    static bool sameShared(const ChunkSettings& a, const ChunkSettings& b) {
        static_assert(offsetof(ChunkSettings, glideRate) == offsetof(ChunkSettings, masterVolume) + 11 * sizeof(float) &&
                      offsetof(ChunkSettings, glideStep) == offsetof(ChunkSettings, glideRate) + sizeof(float));
        constexpr std::size_t floats = offsetof(ChunkSettings, glideStep) - offsetof(ChunkSettings, masterVolume);
        return std::memcmp(&a.masterVolume, &b.masterVolume, floats) == 0 && a.vintage == b.vintage &&
               a.juno == b.juno;
    }

    struct Reader {
        bool loopEnabled = false;
        double position = 0.0;   // frames
        double increment = 1.0;  // frames per output frame at unit pitch
        double pitchRatio = 1.0;
        // The straight read the position is on: `since` frames of `anchorStep` from `anchor`.
        double anchor = 0.0;
        double anchorStep = 0.0;
        std::int64_t since = 0;
    };

    SamplerVoice();
    SamplerVoice(const SamplerVoice&) = delete;
    SamplerVoice& operator=(const SamplerVoice&) = delete;

    void init(double sampleRate);

    void start(unsigned noteNumber, float sampleRate, float frequency, float volume,
               SampleBuffer* buffer, bool legato, bool glideOn, bool junoFilter);
    // A new note on a busy voice: the old one fades out first.
    void restartNewNote(unsigned noteNumber, float sampleRate, float frequency, float volume,
                        SampleBuffer* buffer, bool legato, bool glideOn, bool junoFilter);
    // Changes the pitch only.
    void restartNewNoteLegato(unsigned noteNumber, float sampleRate, float frequency, bool glideOn,
                              bool junoFilter);
    void restartSameNote(float volume, SampleBuffer* buffer);
    void release(bool loopThruRelease);
    void stop();
    // Preparations skipped at rest since init, for tests.
    std::uint32_t preparationsSkipped() const { return preparationsSkipped_ + restPending_; }

    // True when the voice has finished and should be freed.
    bool prepToGetSamples(int sampleCount, float masterVolume, float pitchOffset, float cutoffMultiple,
                          float keyTracking, float cutoffEnvelopeStrength,
                          float cutoffEnvelopeVelocityScaling, float resonance,
                          float pitchADSRSemitones, float voiceVibratoDepth,
                          float voiceVibratoFrequency, float isVintageFilterADSR, float isJunoFilter,
                          float isGlideOn, float userCutoff);
    // Adds the chunk into both buffers; true when the sample ran out during it.
    bool getSamples(int sampleCount, float* left, float* right, bool junoFilter);

    // Renders up to maxChunks chunks in turn and adds them into the output; `scratch` holds two
    // channels of maxChunks x chunkSize frames. True when the voice has finished (its envelope, or
    // its sample unless `holdWhenRunOut`) and should be freed; later chunks are not rendered.
    bool renderChunks(const ChunkSettings* chunks, int count, float* left, float* right, float* scratch,
                      bool holdWhenRunOut);

    // The voices as renderChunks calls, one after the other, would render them; `scratch` holds
    // four channels. finished[i]: what renderChunks answers for voices[i]. A voice's data is
    // fetched while the voices before it render. With a filter on, voices render in pairs whose
    // filters run side by side; without one a pair gains nothing. True when any voice finished.
    static bool renderVoices(SamplerVoice* const* voices, int count, const ChunkSettings* chunks, int chunkCount,
                             float* left, float* right, float* scratch, bool holdWhenRunOut, bool* finished);
    // Tests clear it to render pairs one voice after the other.
    static inline bool usePairs = true;
    // A voice at rest (every envelope it steps holding its level, no ramp, glide or own vibrato)
    // with the chunk's shared values unchanged skips the preparation, which would give what it
    // gave; tests clear it to compare with the full preparation.
    static inline bool skipAtRest = true;

    // Semitones a glide of `rate` seconds per octave moves in `frames` frames.
    static float glideStepFor(int frames, float sampleRate, float rate) {
        return (static_cast<float>(frames) / sampleRate) * 12.0f / rate;
    }
    // Whether this CPU runs the AVX2/FMA form; renderChunks uses it while useWideKernels is set
    // (tests clear it to run the baseline form).
    static bool wideKernelsAvailable();
    static inline bool useWideKernels = wideKernelsAvailable();

    // Laid out by use: what a call of a voice at rest reads comes first, on three cache lines,
    // then the rest of what every render call reads, then the low-pass pair and the envelopes
    // (each envelope's running state on a line of its own); what only a Juno filter reads comes
    // last. With many voices a short call mostly waits for these lines.
private:
    // The steady read of a voice at rest, set up for the calls that follow.
    struct SteadyRead {
        std::uint64_t serial = 0;  // the rest it was set up for (0: none); the voice's rest serial
        const float* left = nullptr;
        const float* right = nullptr;  // `left` for a mono sample
        std::int64_t until = 0;  // the reader's count of frames up to which it reads without a check
        float gain = 0.0f;
        std::uint8_t reach = 0;
        bool direct = false;  // no filter: read straight into the output
    } steady_;
    int chunkLeft_ = 0;  // frames of the prepared chunk still to render
    // Preparations skipped at rest whose own-vibrato steps are still to be taken.
    std::uint32_t restPending_ = 0;
    int prefetchFrames_ = 0;

public:
    Reader reader;
    SampleBuffer* currentBuffer = nullptr;

private:
    // The sample frame up to which prefetch asked for the current buffer's lines; while the
    // position stays in [prefetchFrom_, prefetchDue_), a read of up to prefetchFrames_ frames
    // needs nothing more asked. A new buffer empties the range.
    double prefetchFrom_ = 0.0, prefetchDue_ = 0.0;
    const SampleBuffer* prefetchedBuffer_ = nullptr;
    std::int64_t prefetchedTo_ = 0;

public:
    float sampleRate = 44100.0f;
    float chunkGain = 0.0f;
    float ampGain = 0.0f;
    float ampTarget = 0.0f;
    float ampStep = 0.0f;
    int ampStepsLeft = 0;
    int ampDone = 0;  // steps of the ramp from ampGain already rendered
    float noteGain = 0.0f;
    float fadingGain = 0.0f;
    float currentFrequency = 0.0f;
    float glideOffset = 0.0f;
    float pitchEnvOffset = 0.0f;
    float vibratoOffset = 0.0f;
    int noteNumber = -1;
    bool filterActive = false;
    bool lfoStarted = false;
    bool restartVoiceLFO = false;
    float* glideSecPerOctave = nullptr;
    SampleBuffer* pendingBuffer = nullptr;

private:
    double lowPassCutoff_ = -1.0, lowPassResonance_ = -1.0;  // last set on the low-pass pair
    float lastSemitones_ = 0.0f;
    float vibratoFrequency_ = 5.0f;
    // The fade of a restart has ended: the pending buffer starts with the next chunk, so the gain
    // passes through zero between the two sounds.
    bool switchPending_ = false;
    // The serial of the chunk whose preparation found the voice at rest (0: none since). Every
    // change of the voice from outside a preparation clears it.
    std::uint64_t restSerial_ = 0;
    std::uint32_t preparationsSkipped_ = 0;  // for tests, restPending_ aside

public:
    CountedPhaseOscillator ownVibrato;
    alignas(64) LowPassFilter2 leftFilter;
    LowPassFilter2 rightFilter;
    alignas(64) AHDSHREnvelope ampEnv;
    alignas(64) ADSREnvelope filterEnv;
    alignas(64) ADSREnvelope pitchEnv;
    JunoFilter leftJunoFilter, rightJunoFilter;

private:
    // Asks the memory system for the sample data the next `frames` frames read, so a voice's data
    // is on its way while another voice renders. Lines asked for by the last call are not asked
    // for again: at short cycles a voice moves on by less than a line per call.
    void prefetch(int frames);
    enum class FilterMode : std::uint8_t { none, lowPass, juno };
    struct Coefficients {
        double a0, a1, a2, b1, b2;
    };
    struct ChunkRecord {
        Coefficients coefficients;
        FilterMode filter;
        int at, frames, emitted;
    };

    // Every change of the voice from outside a preparation ends its rest.
    void leaveRest() {
        restSerial_ = 0;
        steady_.serial = 0;
    }
    // Takes the own-vibrato steps of the preparations skipped at rest.
    void catchUpRest() {
        ownVibrato.advance(restPending_);
        preparationsSkipped_ += restPending_;
        restPending_ = 0;
    }
    void setupBuffer(SampleBuffer* buffer, float frequency);
    double incrementFor(const SampleBuffer* buffer, float frequency) const;
    void setupGlide(float newFrequency);
    void setFilterRate(bool junoFilter);
    void restartLFOIfAsked();
    void rampTo(float value, int sampleCount, float reciprocal);
    void setFilters(double cutoff, double resonance, bool junoFilter);
    bool prep(const ChunkSettings& s);
    bool atRest(const ChunkSettings& s) const;
    ChunkRecord record(bool junoFilter) const;
    // Reads one chunk into the chunk buffer: frames the sample gives are written, the rest zeroed.
    int readChunk(int frames, float* left, float* right, bool& ranOut);
    // The gain ramp, `steps` steps long at the read, moved on by the `passed` frames read.
    void advanceRamp(int passed, int steps);
    void filter(const ChunkRecord* chunks, int count, float* left, float* right);
    // The filter sections of one channel pair: the low-pass ones or the Juno filter's first and second.
    void lanes(BiquadSection*& first, BiquadSection*& firstRight, BiquadSection*& second, BiquadSection*& secondRight,
               bool juno);
    // What a read of a block leaves for its filter pass.
    struct Pass {
        ChunkRecord records[maxChunks];
        int done = 0;
        bool finished = false;
        bool filtered = false;  // some chunk went through the chunk buffer
    };
    // What a block's first `count` chunks (at most maxChunks) hold for every voice, worked out once.
    struct Shape {
        int total = 0;  // frames
        // The serial all of them have, if skipping at rest is on; otherwise one no rest has.
        std::uint64_t serial = 0;
        std::uint32_t starts = 0;  // how many start a chunk
        int leftBefore = 0, leftAfter = 0;  // frames of a chunk left to render before and after them
    };
    static Shape shapeOf(const ChunkSettings* chunks, int count);
    template <bool Wide>
    void readChunks(const ChunkSettings* chunks, int count, const Shape& shape, float* left, float* right, float* sl,
                    float* sr, bool holdWhenRunOut, Pass& pass);
    bool setUpSteady(bool wide);
    // Whether the voice's steady read is set up for these chunks and reaches over them.
    bool steadyFor(const Shape& shape) const {
        return steady_.serial == shape.serial && chunkLeft_ == shape.leftBefore &&
               reader.since + shape.total <= steady_.until;
    }
    template <bool Wide, bool Accumulate>
    void readSteady(const Shape& shape, float* left, float* right);
    template <bool Wide>
    bool readAtRest(const ChunkSettings* chunks, const Shape& shape, float* left, float* right, float* sl, float* sr,
                    Pass& pass);
    void finishChunks(const Pass& pass, float* sl, float* sr, float* left, float* right);
    static bool pairable(const Pass& a, const Pass& b);
    // Adds the filtered chunks of the chunk buffer into the output.
    void addFiltered(const Pass& pass, float* sl, float* sr, float* left, float* right);
    template <bool Juno>
    static void filterPairInto(SamplerVoice& a, SamplerVoice& b, const Pass& pa, const Pass& pb, const float* sa,
                               const float* sb, float* left, float* right);
    template <bool Wide>
    void filterSteadyInto(const Shape& shape, bool juno, float* scratch, float* left, float* right);
    template <bool Juno>
    static void filterSteadyPairInto(SamplerVoice& a, SamplerVoice& b, const Shape& shape, const float* sa,
                                     const float* sb, float* left, float* right);
    template <bool Wide>
    bool renderChunksWith(const ChunkSettings* chunks, int count, const Shape& shape, float* left, float* right,
                          float* scratch, bool holdWhenRunOut);
    __attribute__((noinline)) bool renderChunksBaseline(const ChunkSettings*, int, const Shape&, float*, float*, float*,
                                                        bool);
    struct Prefetcher;
    template <bool Wide>
    static bool renderVoicesWith(SamplerVoice* const* voices, int count, const ChunkSettings* chunks, int chunkCount,
                                 float* left, float* right, float* scratch, bool holdWhenRunOut, bool* finished);
    static bool renderVoicesBaseline(SamplerVoice* const*, int, const ChunkSettings*, int, float*, float*, float*, bool,
                                     bool*);
#if defined(__x86_64__)
    __attribute__((target("avx2,fma"), noinline)) bool renderChunksAVX2(const ChunkSettings*, int, const Shape&, float*,
                                                                         float*, float*, bool);
    __attribute__((target("avx2,fma"), noinline)) static bool renderPairsAVX2(SamplerVoice* const*, int,
                                                                              const ChunkSettings*, int, const Shape&,
                                                                              float*, float*, float*, bool, bool*,
                                                                              Prefetcher&);
    __attribute__((target("avx2,fma"), noinline)) static bool renderPairAVX2(SamplerVoice&, SamplerVoice&,
                                                                             const ChunkSettings*, int, const Shape&,
                                                                             float*, float*, float*, bool, bool*);
    __attribute__((target("avx2,fma"))) static bool renderVoicesAVX2(SamplerVoice* const*, int, const ChunkSettings*,
                                                                     int, float*, float*, float*, bool, bool*);
#endif

    float glideRate() const { return glideSecPerOctave ? *glideSecPerOctave : 0.0f; }
};

}  // namespace BrindleCore
