/*
 * Turns note, parameter and wave-table messages into summed audio for the polyphonic units.
 * Control threads leave notes in a queue, values in atomics with a bit mask and tables in slots;
 * applyPending() collects them at the start of process(), which then steps the ramps and renders
 * in chunks. noteOn() links a voice into the active list and render() takes it off once its
 * release has faded. A member class must have filled all 128 voice slots before a reset or a note
 * reaches them.
 */
#include "brindle/kernels/synths/BRPolyphonicKernel.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/audiotoolbox/TakePending.hpp"

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kFreeBelow = 0.00001;
}  // namespace

BRPolyVoice::BRPolyVoice(BRPolyphonicKernel* kernel) : owner(kernel) { sp_adsr_create(&ampEnvelope); }

BRPolyVoice::~BRPolyVoice() {
    for (auto*& t : tables) BRVoiceTableSlot::unbind(t);
    sp_adsr_destroy(&ampEnvelope);
}

// Leaves prevNote and nextNote as they are: render() calls this before unlink(), which still needs
// them.
void BRPolyVoice::clear() {
    stage = idle;
    ampLevel = 0;
    for (auto*& t : tables) BRVoiceTableSlot::unbind(t);
}

BRPolyphonicKernel::BRPolyphonicKernel(std::span<const BRPolyParameter> parameters, int tableCount)
    : parameters_(parameters), tableCount_(std::clamp(tableCount, 0, BRPolyVoice::kMaxTables)) {
    for (const auto& row : parameters_) {
        if (row.address >= kAddresses) continue;
        auto& ramp = ramps_[static_cast<std::size_t>(row.address)];
        const float v = std::clamp(row.initial, row.kernelMin, row.kernelMax);
        ramp.ramper = std::make_unique<ParameterRamper>(v);
        // Points into the caller's table, which the span doesn't own, so that table has to outlive
        // the kernel.
        ramp.row = &row;
        values_[row.address] = v;
    }
    for (auto& v : immediateValues_) v.store(0, std::memory_order_relaxed);
    tableSlots_ = std::make_unique<BRVoiceTableSlot[]>(static_cast<std::size_t>(std::max(tableCount_, 1)));
}

// Voices unbind their tables before the slots go.
BRPolyphonicKernel::~BRPolyphonicKernel() {
    // Members are destroyed in reverse order of declaration, which would take tableSlots_ before
    // noteStates_, so the voices are dropped by hand first.
    for (auto& v : noteStates_) v.reset();
}

const BRPolyParameter* BRPolyphonicKernel::parameterAt(AUParameterAddress address) const {
    if (address >= kAddresses) return nullptr;
    return ramps_[static_cast<std::size_t>(address)].row;
}

// Twelve semitones double the frequency from 440 Hz at note 69: note 81 gives 880, note 60 gives
// 440 · 2^(-9/12), about 261.63.
float BRPolyphonicKernel::equalTemperedFrequency(int note) {
    return static_cast<float>(440.0 * std::pow(2.0, (note - 69) / 12.0));
}

void BRPolyphonicKernel::setParameter(AUParameterAddress address, AUValue value) {
    if (const auto* row = parameterAt(address))
        ramps_[static_cast<std::size_t>(address)].ramper->setUIValue(std::clamp(value, row->kernelMin, row->kernelMax));
}

AUValue BRPolyphonicKernel::getParameter(AUParameterAddress address) const {
    return parameterAt(address) ? ramps_[static_cast<std::size_t>(address)].ramper->getUIValue() : 0.0f;
}

void BRPolyphonicKernel::setImmediate(AUParameterAddress address, AUValue value) {
    if (!parameterAt(address)) return;
    const auto a = static_cast<std::size_t>(address);
    // The UI value holds it until the render applies it (and an `init` before then takes it too).
    ramps_[a].ramper->setUIValue(value);
    // The value goes in before its bit, and the bit is set with release order, so a render that
    // takes the bit sees this value or a later one. Two sets before one segment leave a single bit
    // and the last value.
    immediateValues_[a].store(value, std::memory_order_relaxed);
    immediateMask_.fetch_or(1u << a, std::memory_order_release);
}

void BRPolyphonicKernel::startNote(std::uint8_t note, std::uint8_t velocity) {
    if (note < kNotes) startNote(note, velocity, equalTemperedFrequency(note));
}

void BRPolyphonicKernel::startNote(std::uint8_t note, std::uint8_t velocity, float frequency) {
    if (note >= kNotes) return;
    BRVoiceEvent e;
    e.kind = velocity > 0 ? BRVoiceEvent::play : BRVoiceEvent::stop;
    e.note = note;
    e.velocity = velocity;
    e.value = frequency;
    events_.post(e);
}

void BRPolyphonicKernel::stopNote(std::uint8_t note) {
    if (note >= kNotes) return;
    BRVoiceEvent e;
    e.kind = BRVoiceEvent::stop;
    e.note = note;
    events_.post(e);
}

void BRPolyphonicKernel::setupWaveform(std::uint32_t table, std::int32_t size) {
    if (static_cast<int>(table) >= tableCount_ || size < 0) return;
    tableSlots_[table].setUp(sp, static_cast<std::uint32_t>(size));
}

void BRPolyphonicKernel::setWaveformValue(std::uint32_t table, std::uint32_t index, float value) {
    if (static_cast<int>(table) < tableCount_) tableSlots_[table].write(index, value);
}

const BRVoiceTableSlot* BRPolyphonicKernel::tableSlot(std::uint32_t table) const {
    return static_cast<int>(table) < tableCount_ ? &tableSlots_[table] : nullptr;
}

void BRPolyphonicKernel::init(std::int32_t channelCount, double rate) {
    BRSoundpipeKernel::init(channelCount, rate);
    for (auto& ramp : ramps_)
        if (ramp.ramper) ramp.ramper->init();
}

// frameCounter_ isn't touched, so the modulation phase runs on across a reset. The flag set at the
// end is what isSetUp() reports.
void BRPolyphonicKernel::reset() {
    for (auto& v : noteStates_) v->clear();
    firstActiveNote_ = nullptr;
    activeNoteCount_ = 0;
    for (auto& ramp : ramps_)
        if (ramp.ramper) ramp.ramper->reset();
    resetted_.store(true, std::memory_order_release);
}

void BRPolyphonicKernel::startRamp(AUParameterAddress address, float value, std::uint32_t duration) {
    if (const auto* row = parameterAt(address))
        ramps_[static_cast<std::size_t>(address)].ramper->startRamp(std::clamp(value, row->kernelMin, row->kernelMax),
                                                                     duration);
}

void BRPolyphonicKernel::handleMIDIEvent(const AUMIDIEvent& event) {
    if (event.length != 3) return;
    const std::uint8_t note = event.data[1], velocity = event.data[2];
    // The mask drops the channel, so 0x91 is read as 0x90. These events already arrive on the
    // render thread and go straight to noteOn(), not through the queue.
    switch (event.data[0] & 0xF0) {
        case 0x80:
            if (note < kNotes) noteOn(note, 0, equalTemperedFrequency(note));
            break;
        case 0x90:
            if (note < kNotes && velocity < 128) noteOn(note, velocity, equalTemperedFrequency(note));
            break;
        case 0xB0:
            if (note == 123) allNotesOff();
            break;
        default:
            break;
    }
}

// Moves a slot through its stages. From idle it binds tables, is made ready and joins the list at
// the head; a start on a held or releasing voice keeps its tables and list place and only takes
// the new pitch and velocity. A stop acts on a held voice alone, so a doubled note-off changes
// nothing.
void BRPolyphonicKernel::noteOn(int note, std::uint8_t velocity, float frequency) {
    BRPolyVoice* v = noteStates_[static_cast<std::size_t>(note)].get();
    if (velocity == 0) {
        if (v->stage == BRPolyVoice::held) {
            v->stage = BRPolyVoice::releasing;
            v->gate = 0;
        }
        return;
    }
    if (v->stage == BRPolyVoice::idle) {
        // A MIDI note may come before the segment that takes up a table sent just now.
        for (int k = 0; k < tableCount_; ++k) {
            tableSlots_[k].takeUp();
            v->tables[k] = tableSlots_[k].bind();
        }
        v->init();
        v->prevNote = nullptr;
        v->nextNote = firstActiveNote_;
        if (firstActiveNote_) firstActiveNote_->prevNote = v;
        firstActiveNote_ = v;
        ++activeNoteCount_;
    }
    v->stage = BRPolyVoice::held;
    v->gate = 1;
    v->frequency = frequency;
    v->velocity = velocity;
    v->start(frequency, velocity);
}

void BRPolyphonicKernel::allNotesOff() {
    // Voices go silent with no release. The list is emptied as a whole afterwards, so none is
    // unlinked singly.
    for (BRPolyVoice* v = firstActiveNote_; v;) {
        BRPolyVoice* next = v->nextNote;
        v->clear();
        v = next;
    }
    firstActiveNote_ = nullptr;
    activeNoteCount_ = 0;
}

void BRPolyphonicKernel::unlink(BRPolyVoice* v) {
    if (v->prevNote)
        v->prevNote->nextNote = v->nextNote;
    else
        firstActiveNote_ = v->nextNote;
    if (v->nextNote) v->nextNote->prevNote = v->prevNote;
    --activeNoteCount_;
}

void BRPolyphonicKernel::applyPending() {
    // The order counts. With the reset first, notes still queued when it was requested start after
    // it instead of being cleared by it. Values and tables come before the notes, so a note
    // starting in this segment already uses them.
    if (takePending(resetRequested_, false)) reset();
    std::uint32_t mask = takePending<std::uint32_t>(immediateMask_, 0, std::memory_order_acquire);
    while (mask) {
        const int a = std::countr_zero(mask);
        // Clears the lowest set bit: mask 10 (binary 1010) yields address 1, becomes 8, yields
        // address 3 and ends at 0. setImmediate() sets bits only for addresses with a row, so the
        // ramper exists.
        mask &= mask - 1;
        ramps_[static_cast<std::size_t>(a)].ramper->setImmediate(immediateValues_[a].load(std::memory_order_relaxed));
    }
    for (int k = 0; k < tableCount_; ++k) tableSlots_[k].takeUp();
    events_.drain([this](const BRVoiceEvent& e) {
        if (e.note >= static_cast<std::uint32_t>(kNotes)) return;
        const int note = static_cast<int>(e.note);
        if (e.kind == BRVoiceEvent::play)
            noteOn(note, static_cast<std::uint8_t>(std::min<std::uint32_t>(e.velocity, 127)), static_cast<float>(e.value));
        else if (e.kind == BRVoiceEvent::stop)
            noteOn(note, 0, 0);
    });
}

void BRPolyphonicKernel::process(std::uint32_t frameCount, std::uint32_t bufferOffset) {
    applyPending();
    for (auto& ramp : ramps_)
        if (ramp.ramper) values_[ramp.row->address] = ramp.ramper->getAndStep(frameCount);

    // Buffers without memory are skipped and the others packed to the front. With none at all the
    // voices still run, so envelopes and the frame counter advance.
    float* outs[2] = {};
    std::uint32_t outCount = 0;
    if (outBufferListPtr)
        for (std::uint32_t c = 0; c < std::min<std::uint32_t>(2, outBufferListPtr->mNumberBuffers); ++c)
            if (outBufferListPtr->mBuffers[c].mData) outs[outCount++] = AudioBufferListChannel(outBufferListPtr, c) + bufferOffset;

    for (std::uint32_t done = 0; done < frameCount;) {
        // mix_ holds kChunk frames, so a segment of 1200 is rendered as 512, 512 and 176.
        const std::uint32_t n = std::min(kChunk, frameCount - done);
        render(n, outs, outCount);
        for (std::uint32_t c = 0; c < outCount; ++c) outs[c] += n;
        done += n;
    }
}

void BRPolyphonicKernel::render(std::uint32_t frames, float* const* outs, std::uint32_t outCount) {
    BRPolySegment segment;
    prepare(frames, segment);
    float* mix = mix_.data();
    std::fill_n(mix, frames, 0.0f);
    for (BRPolyVoice* v = firstActiveNote_; v;) {
        BRPolyVoice* next = v->nextNote;
        v->run(frames, mix, segment);
        // Tested after the voice has added its frames, and only while releasing, so a held note
        // with a sustain of 0 stays listed.
        if (v->stage == BRPolyVoice::releasing && static_cast<double>(v->ampLevel) < kFreeBelow) {
            v->clear();
            unlink(v);
        }
        v = next;
    }
    frameCounter_ += frames;
    for (std::uint32_t c = 0; c < outCount; ++c)
        for (std::uint32_t i = 0; i < frames; ++i) outs[c][i] = 0.5f * mix[i];
}

bool BRPolyphonicKernel::fillModulation(float* out, std::uint32_t frames, float rate, float depth) const {
    if (depth == 0.0f || rate == 0.0f || !(sampleRate > 0.0f)) return false;
    const double step = kTwoPi * static_cast<double>(rate) / static_cast<double>(sampleRate);
    // Each chunk takes its phase afresh from the counter and accumulates only within itself, so
    // rounding errors don't build up over a long run. At rate 5 and 44100 Hz a cycle is 8820
    // frames, so a counter of 8820 is back near phase 0.
    double phase = std::fmod(step * static_cast<double>(frameCounter_), kTwoPi);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Depth counts in octaves: 1 swings the factor between 0.5 and 2.
        out[i] = std::exp2(depth * std::sin(static_cast<float>(phase)));
        phase += step;
        if (phase >= kTwoPi) phase = std::fmod(phase, kTwoPi);
    }
    return true;
}
