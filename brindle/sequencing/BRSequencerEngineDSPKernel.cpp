/*
 * Turns events and notes placed in beats into MIDI sends with frame offsets, one render cycle at a
 * time. Edits pass through edit(), which changes either the published snapshot or, while an
 * EditBatch lives, a staged copy. process() reads one snapshot for the whole cycle, and render()
 * applies tempo, seek and stop requests in that order before it works out which positions to send.
 * Positions and note ends are counted in samples, and beats stay the source from which a new tempo
 * recomputes them.
 */
#include "brindle/sequencing/BRSequencerEngineDSPKernel.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Narrows a 64-bit offset to what the MIDI call takes: negative values become 0 and too large ones
// the maximum, so a cast cannot wrap them around.
UInt32 frameOffset(std::int64_t offset) {
    if (offset < 0) return 0;
    return offset > std::numeric_limits<UInt32>::max() ? std::numeric_limits<UInt32>::max()
                                                       : static_cast<UInt32>(offset);
}
}  // namespace

BRSequencerEngineDSPKernel::BRSequencerEngineDSPKernel() : snapshot_(Snapshot{}) {
    // A default snapshot has loopSamples 0, so it is timed once here. At 44100 Hz the default 4
    // beats at 120 BPM give 88200 samples, and renderLoop_ starts from the same length.
    snapshot_.update([this](Snapshot& s) {
        retime(s);
        return true;
    });
    renderLoop_ = beatToSamples(4.0, 120.0);
}

std::int32_t BRSequencerEngineDSPKernel::beatToSamples(double beat, double tempo) const {
    const double x = ((beat / tempo) * 60.0) * static_cast<double>(sampleRate);
    // The range checks come before the cast because converting NaN or an out-of-range double to an
    // integer is undefined. With tempo 0, beat 0 gives NaN and so 0, while beat 1 gives infinity
    // and so the 32-bit maximum.
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

void BRSequencerEngineDSPKernel::startRamp(AUParameterAddress address, float value, std::uint32_t duration) {
    if (address == 0) startPointRamper.startRamp(std::clamp(value, 0.0f, 10.0f), duration);
}

void BRSequencerEngineDSPKernel::reset() { startPointRamper.reset(); }

std::int64_t BRSequencerEngineDSPKernel::loopPosition(std::int64_t p, std::int64_t loop) const {
    if (p == 0 || loop <= 0) return 0;
    // A position before the start is a lead-in and is not folded into the loop; position 90000 in
    // a loop of 88200 becomes 1800.
    if (p < 0) return p;
    return p % loop;
}

double BRSequencerEngineDSPKernel::positionInBeats(std::int64_t p, std::int64_t loop, double tempo) const {
    return (tempo / 60.0) * (static_cast<double>(loopPosition(p, loop)) / static_cast<double>(sampleRate));
}

double BRSequencerEngineDSPKernel::currentPosition() const {
    // The tempo is read once so that the loop length and the conversion to beats use the same
    // value.
    const double t = tempo();
    return positionInBeats(positionInSamples(), beatToSamples(length(), t), t);
}

// --- Edits (caller's threads) ---

template <class Change>
void BRSequencerEngineDSPKernel::edit(Change&& change) {
    std::lock_guard lock(batchMutex_);
    // While a batch is open, an edit from any thread lands in the staged copy, and the render side
    // does not see it until the last batch ends.
    if (batchDepth_ > 0) {
        change(*staged_);
        return;
    }
    snapshot_.update([&](Snapshot& s) {
        change(s);
        return true;
    });
}

BRSequencerEngineDSPKernel::EditBatch::EditBatch(BRSequencerEngineDSPKernel& kernel) : kernel_(kernel) {
    std::lock_guard lock(kernel_.batchMutex_);
    // Only the outermost batch copies the snapshot. An inner one just raises the depth and shares
    // that copy, so nested batches still publish once.
    if (kernel_.batchDepth_++ == 0)
        kernel_.staged_ = kernel_.snapshot_.read([](const Snapshot& s) { return std::make_unique<Snapshot>(s); });
}

BRSequencerEngineDSPKernel::EditBatch::~EditBatch() {
    std::lock_guard lock(kernel_.batchMutex_);
    if (--kernel_.batchDepth_ > 0) return;
    kernel_.snapshot_.update([&](Snapshot& s) {
        s = std::move(*kernel_.staged_);
        return true;
    });
    kernel_.staged_.reset();
}

void BRSequencerEngineDSPKernel::retime(Snapshot& s) const {
    // Samples are recomputed from the beats and not scaled from the old samples, so rounding does
    // not add up over many tempo changes.
    s.loopSamples = beatToSamples(s.length, s.tempo);
    for (auto& e : s.events) e.sample = beatToSamples(e.event.beat, s.tempo);
    for (auto& n : s.notes) {
        n.on = beatToSamples(n.note.noteOn.beat, s.tempo);
        n.off = beatToSamples(n.note.noteOff.beat, s.tempo);
    }
}

void BRSequencerEngineDSPKernel::setTempo(double bpm) {
    // The musical position stays; the caller sees it at once, the render side folds its own.
    const double beat = currentPosition();
    // The beat above must be read before tempo_ changes, since the same sample count then means
    // another beat. At 44100 Hz, position 44100 is beat 2 at 120 BPM; at 60 BPM beat 2 is 88200.
    edit([&](Snapshot& s) {
        s.tempo = bpm;
        retime(s);
    });
    tempo_.store(bpm, std::memory_order_release);
    // Raised before the position is stored: a render cycle that finds the epoch changed since it
    // began leaves position_ alone.
    positionEpoch_.fetch_add(1, std::memory_order_acq_rel);
    position_.store(beatToSamples(beat, bpm), std::memory_order_release);
}

void BRSequencerEngineDSPKernel::setLength(double beats) {
    // Event and note samples depend on the tempo and not on the length, so the loop length alone
    // is recomputed.
    edit([&](Snapshot& s) {
        s.length = beats;
        s.loopSamples = beatToSamples(beats, s.tempo);
    });
    length_.store(beats, std::memory_order_release);
}

void BRSequencerEngineDSPKernel::setTarget(AudioUnit target, std::shared_ptr<ComponentInstanceRecord> keepAlive) {
    // Unit and record change in the same edit, so a cycle sees a matching pair, and a replaced
    // snapshot holds on to its record until it is freed.
    edit([&](Snapshot& s) {
        s.target = target;
        s.keepAlive = std::move(keepAlive);
    });
}

AudioUnit BRSequencerEngineDSPKernel::target() const {
    return snapshot_.read([](const Snapshot& s) { return s.target; });
}

void BRSequencerEngineDSPKernel::addMIDIEvent(std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                                              double beat) {
    edit([&](Snapshot& s) {
        // Timed with the snapshot's own tempo, which in a batch is the staged one. upper_bound
        // then puts a new event behind those with the same sample, which keeps the order of
        // adding.
        const TimedEvent e{{status, data1, data2, beat}, beatToSamples(beat, s.tempo)};
        auto at = std::upper_bound(s.events.begin(), s.events.end(), e.sample,
                                   [](std::int32_t t, const TimedEvent& x) { return t < x.sample; });
        s.events.insert(at, e);
    });
}

void BRSequencerEngineDSPKernel::addMIDINote(std::uint8_t note, std::uint8_t velocity, double beat, double duration,
                                             std::uint8_t channel) {
    // Channels wrap to 0–15, so channel 17 becomes 1 and the status bytes 0x91 and 0x81.
    const auto ch = static_cast<std::uint8_t>(channel & 0x0F);
    edit([&](Snapshot& s) {
        TimedNote n;
        n.note.noteOn = {static_cast<std::uint8_t>(0x90 | ch), note, velocity, beat};
        n.note.noteOff = {static_cast<std::uint8_t>(0x80 | ch), note, velocity, beat + duration};
        n.on = beatToSamples(beat, s.tempo);
        n.off = beatToSamples(beat + duration, s.tempo);
        auto at = std::upper_bound(s.notes.begin(), s.notes.end(), n.on,
                                   [](std::int32_t t, const TimedNote& x) { return t < x.on; });
        s.notes.insert(at, n);
    });
}

void BRSequencerEngineDSPKernel::removeEvent(double beat) {
    // Beats are compared exactly, so the caller must pass the very value used when adding: 0.1 +
    // 0.2 does not match 0.3. All events at that beat go.
    edit([&](Snapshot& s) { std::erase_if(s.events, [&](const TimedEvent& e) { return e.event.beat == beat; }); });
}

void BRSequencerEngineDSPKernel::removeNote(double beat) {
    edit([&](Snapshot& s) { std::erase_if(s.notes, [&](const TimedNote& n) { return n.note.noteOn.beat == beat; }); });
}

void BRSequencerEngineDSPKernel::clear() {
    // Notes already sounding still get their note-off, because the playing list holds its own copy
    // of the bytes.
    edit([](Snapshot& s) {
        s.events.clear();
        s.notes.clear();
    });
}

void BRSequencerEngineDSPKernel::stopPlayingNotes() { stopNotesSerial_.fetch_add(1, std::memory_order_acq_rel); }

void BRSequencerEngineDSPKernel::seekTo(double beat) {
    // The beat is stored before the serial is raised, so a render cycle that sees the new serial
    // also sees this beat or a later one.
    seekBeat_.store(beat, std::memory_order_relaxed);
    seekSerial_.fetch_add(1, std::memory_order_acq_rel);
    positionEpoch_.fetch_add(1, std::memory_order_acq_rel);
    position_.store(beatToSamples(beat, tempo()), std::memory_order_release);
}

std::vector<MIDIEvent> BRSequencerEngineDSPKernel::events() const {
    // Reads the published snapshot, so edits waiting in an open batch do not show yet.
    return snapshot_.read([](const Snapshot& s) {
        std::vector<MIDIEvent> out;
        for (const auto& e : s.events) out.push_back(e.event);
        return out;
    });
}

std::vector<MIDINote> BRSequencerEngineDSPKernel::notes() const {
    return snapshot_.read([](const Snapshot& s) {
        std::vector<MIDINote> out;
        for (const auto& n : s.notes) out.push_back(n.note);
        return out;
    });
}

// --- Render thread ---

void BRSequencerEngineDSPKernel::process(std::uint32_t frameCount, std::uint32_t) {
    snapshot_.read([&](const Snapshot& s) { render(s, frameCount); });
}

void BRSequencerEngineDSPKernel::send(const Snapshot& s, std::uint8_t status, std::uint8_t d1, std::uint8_t d2,
                                      std::int64_t offset) const {
    // With sending off or no target the message is dropped here, while the callers go on updating
    // the playing list.
    if (!seqEnabled.load(std::memory_order_relaxed) || !s.target) return;
    MusicDeviceMIDIEvent(s.target, status, d1, d2, frameOffset(offset));
}

void BRSequencerEngineDSPKernel::endPlayingNotes(const Snapshot& s, std::int64_t offset) {
    for (std::size_t i = 0; i < playingCount_; ++i)
        send(s, playing_[i].status, playing_[i].note, playing_[i].velocity, offset);
    playingCount_ = 0;
}

void BRSequencerEngineDSPKernel::startNote(const Snapshot& s, const TimedNote& n, std::int64_t offset,
                                           std::int64_t windowEnd) {
    const MIDIEvent& on = n.note.noteOn;
    const MIDIEvent& off = n.note.noteOff;
    // A note-on with velocity 0 means note-off in MIDI, so the note-off alone is sent and nothing
    // enters the playing list.
    if (on.data2 == 0) {
        send(s, off.status, off.data1, off.data2, offset);
        return;
    }
    send(s, on.status, on.data1, on.data2, offset);
    // A negative duration counts as 0, so the note-off never comes before its note-on. With on 0,
    // off 22050 and a window of 1024 frames, the note outlasts the window and is kept.
    const std::int64_t offOffset = offset + std::max<std::int64_t>(0, std::int64_t{n.off} - n.on);
    if (offOffset < windowEnd) {
        send(s, off.status, off.data1, off.data2, offOffset);
        return;
    }
    if (playingCount_ == playing_.size()) {
        send(s, off.status, off.data1, off.data2, offset);
        droppedNotes_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // The end is stored in render-clock frames, which seeks and loop ends do not change.
    playing_[playingCount_++] = {clock_ + offOffset, off.status, off.data1, off.data2};
}

void BRSequencerEngineDSPKernel::applyTempo(const Snapshot& s) {
    // Going from 120 to 60 BPM gives ratio 2: a note with 1000 frames left now has 2000, and 441
    // samples already sent ahead count as 882. The old p_ is needed for that distance, so it is
    // replaced last.
    const double ratio = renderTempo_ / s.tempo;
    const double beat = positionInBeats(p_, renderLoop_, renderTempo_);
    const std::int64_t p = beatToSamples(beat, s.tempo);
    nextUnsent_ = p + static_cast<std::int64_t>(std::llround(static_cast<double>(nextUnsent_ - p_) * ratio));
    for (std::size_t i = 0; i < playingCount_; ++i) {
        auto& n = playing_[i];
        n.offClock = clock_ + static_cast<std::int64_t>(std::llround(static_cast<double>(n.offClock - clock_) * ratio));
    }
    p_ = p;
    renderTempo_ = s.tempo;
}

void BRSequencerEngineDSPKernel::render(const Snapshot& s, std::int64_t frames) {
    const auto epoch = positionEpoch_.load(std::memory_order_acquire);
    // Must run before renderLoop_ is replaced, since the old position is folded with the old loop
    // length. A tempo that is zero, negative or not finite leaves the render position and the
    // playing notes unscaled.
    if (s.tempo != renderTempo_ && std::isfinite(s.tempo) && s.tempo > 0) applyTempo(s);
    renderLoop_ = s.loopSamples;

    bool freshWindow = !wasPlaying_;
    const auto seek = seekSerial_.load(std::memory_order_acquire);
    if (seek != seekSeen_) {
        seekSeen_ = seek;
        // A seek moves the position but leaves playing notes alone; they end after the time they
        // had left.
        p_ = beatToSamples(seekBeat_.load(std::memory_order_relaxed), s.tempo);
        freshWindow = true;
    }
    const auto stopNotes = stopNotesSerial_.load(std::memory_order_acquire);
    if (stopNotes != stopNotesSeen_) {
        stopNotesSeen_ = stopNotes;
        endPlayingNotes(s, 0);
    }

    auto publish = [&] {
        if (positionEpoch_.load(std::memory_order_acquire) == epoch) position_.store(p_, std::memory_order_release);
    };
    if (!started.load(std::memory_order_acquire)) {
        // The notes end in the first cycle after a stop. Later stopped cycles just publish the
        // position, so a seek made while stopped still takes effect.
        if (wasPlaying_) endPlayingNotes(s, 0);
        wasPlaying_ = false;
        publish();
        return;
    }
    const std::int64_t L = s.loopSamples;
    const bool looping = loopEnabled.load(std::memory_order_relaxed);
    if (p_ >= L && !looping) {
        // The end of a non-looping pass: nothing may keep sounding.
        started.store(false, std::memory_order_release);
        endPlayingNotes(s, 0);
        // p_ stays at or past the end, so a new start needs a seek back first, unless looping is
        // on or the loop has become longer.
        wasPlaying_ = false;
        publish();
        return;
    }

    // Window [from, to) in play positions; offsets count from p_, the cycle's first frame.
    const std::int64_t windowEnd = p_ + 2 * frames;
    if (freshWindow) nextUnsent_ = p_;
    // Never pulled back: a cycle shorter than half the last one ends its window before what
    // that one sent already, and must not send it again.
    nextUnsent_ = std::max(nextUnsent_, p_);
    // Nothing is placed before position 0, so a lead-in after a seek to a negative beat sends
    // nothing until the window reaches 0.
    std::int64_t from = std::max<std::int64_t>(nextUnsent_, 0);
    std::int64_t to = windowEnd;
    if (!looping) to = std::min(to, L);

    // Notes already sounding end first, so a note that ends where another starts on the same key
    // does not cut the new one.
    std::size_t kept = 0;
    // Notes that last beyond the window move down in place, which keeps the list oldest first.
    for (std::size_t i = 0; i < playingCount_; ++i) {
        const auto& n = playing_[i];
        const std::int64_t offset = n.offClock - clock_;
        if (offset < to - p_) send(s, n.status, n.note, n.velocity, offset);
        else playing_[kept++] = n;
    }
    playingCount_ = kept;

    if (L > 0 && from < to) {
        // p_ is not wrapped, so the window is cut at multiples of L. With L 88200, p_ 87552, 512
        // frames and from 88064, the first piece is [88064, 88200) and the second [0, 376) of the
        // next pass. There shift is 648, so an event at sample 0 gets offset 648. A loop shorter
        // than the window takes several turns.
        for (std::int64_t base = (from / L) * L; base < to; base += L) {
            const std::int64_t a = std::max(from, base) - base;
            const std::int64_t b = std::min(to, base + L) - base;
            if (a >= b) continue;
            const std::int64_t shift = base - p_;
            // The piece includes a and excludes b, so touching pieces do not send an event twice.
            // Since b is at most L, content at or past the loop end is not sent.
            auto e = std::lower_bound(s.events.begin(), s.events.end(), a,
                                      [](const TimedEvent& x, std::int64_t t) { return x.sample < t; });
            for (; e != s.events.end() && e->sample < b; ++e)
                send(s, e->event.status, e->event.data1, e->event.data2, shift + e->sample);
            auto n = std::lower_bound(s.notes.begin(), s.notes.end(), a,
                                      [](const TimedNote& x, std::int64_t t) { return x.on < t; });
            for (; n != s.notes.end() && n->on < b; ++n) startNote(s, *n, shift + n->on, to - p_);
        }
    }
    nextUnsent_ = std::max(nextUnsent_, to);
    // Notes reaching past the end of the last pass are cut exactly at L, even when that frame lies
    // in the middle of the window.
    if (!looping && to >= L) endPlayingNotes(s, L - p_);

    p_ += frames;
    // Advances only while playing, so the time left for a note is its offClock minus this clock.
    clock_ += frames;
    wasPlaying_ = true;
    publish();
}
