/*
 * Drives the sequencer engine through a rig that pulls it next to a MIDI recorder, and compares
 * the recorded frames with ones worked out by hand or by expected(). Most tests add content,
 * start, render a set number of cycles and then read the recorder. Edits and seeks are made
 * between render calls, so the frame at which a change takes effect is known exactly. The sums
 * assume 44100 Hz and, unless a test changes it, 120 BPM: 22050 samples to a beat and 88200 to the
 * default loop.
 */
#include "brindle/sequencing/BRSequencerEngine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "brindle/testing/BRMIDIRecordingUnit.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

// The recorder is set as the sequencer's target, so each message the kernel sends can be read back
// with the frame at which it arrived.
struct EngineRig : BRMIDIRecordingRig {
    std::shared_ptr<AVAudioUnit> seqNode;

    // The sequencer is pulled before the recorder, or after it.
    explicit EngineRig(bool sequencerFirst = true) {
        const auto desc = BRComponentDescription::instrument("sqcr");
        AUAudioUnit::registerSubclass<BRSequencerEngine>(desc, "Local BRSequencerTrack", BRComponentVersion);
        // seqNode is used right after this call, so the rig relies on the completion running
        // before instantiate returns.
        AVAudioUnit::instantiate(desc, 0, [&](std::shared_ptr<AVAudioUnit> u, std::optional<NSError>) { seqNode = u; });
        if (sequencerFirst) pull({seqNode, recorderNode});
        else pull({recorderNode, seqNode});
        seq().setTarget(recorderNode->auAudioUnit());
    }
    BRSequencerEngine& seq() const { return static_cast<BRSequencerEngine&>(*seqNode->auAudioUnit()); }
    // Converts with the engine's own function and current tempo, so expected frames are truncated
    // just like the real ones.
    std::int32_t samples(double beat) const { return seq().kernel().beatToSamples(beat, seq().tempo()); }
    // For comparisons where arrival order does not matter: within a piece of the window the kernel
    // sends the events before the notes, whatever their positions.
    std::vector<BRRecordedMIDI> sorted() const {
        auto m = recorder().messages();
        std::sort(m.begin(), m.end());
        return m;
    }
};

struct Content {
    struct Note {
        std::uint8_t key;
        double beat, duration;
    };
    std::vector<Note> notes;
    std::vector<MIDIEvent> events;
};

// Positions chosen against L = 88200: the loop's first and last frames, window edges for the
// buffer sizes below, a note that ends inside the window that starts it, and one that runs over
// the loop end.
Content sampleContent(const EngineRig& r) {
    // The conversion truncates, so a multiple of b may land one sample low. That does no harm,
    // because expected() converts the same beats in the same way.
    const double b = 1.0 / 22050;  // one sample at 120 BPM
    Content c;
    // The list is out of order on purpose or not, but the kernel must sort it on insertion: 441
    // comes after 88199. Position 88064 is a window edge for both 256 and 512 frames (344 · 256
    // and 172 · 512).
    c.events = {{0xB0, 1, 10, 0},           {0xB0, 1, 11, 522 * b},    {0xB0, 1, 12, 1034 * b},
                {0xB2, 7, 13, 88064 * b},   {0xB0, 1, 14, 88199 * b},  {0xE0, 0, 64, 441 * b},
                {0xB0, 1, 15, 88200 * b - 300 * b}};
    // At 120 BPM the note on key 62 lasts 10 samples and ends in its own window, while the one on
    // key 65 runs from about 85995 to 92610 and so crosses the loop end at 88200.
    c.notes = {{60, 0, 0.5}, {62, 1.0, 10 * b}, {64, 2.0, 1.0}, {65, 3.9, 0.3}, {67, 88000 * b, 100 * b}};
    (void)r;
    return c;
}

void load(EngineRig& r, const Content& c) {
    for (const auto& e : c.events) r.seq().addMIDIEvent(e.status, e.data1, e.data2, e.beat);
    for (const auto& n : c.notes) r.seq().addMIDINote(n.key, 100, n.beat, n.duration);
}

// Every message of `passes` loop passes (or one pass without looping) at start + pass·L +
// position + latency, notes ending at the pass end when not looping.
std::vector<BRRecordedMIDI> expected(const EngineRig& r, const Content& c, std::int64_t start, std::int64_t latency,
                                     int passes, bool looping) {
    const std::int64_t L = r.samples(r.seq().length());
    std::vector<BRRecordedMIDI> out;
    for (int k = 0; k < (looping ? passes : 1); ++k) {
        const std::int64_t base = start + k * L + latency;
        for (const auto& e : c.events)
            out.push_back({base + r.samples(e.beat), e.status, e.data1, e.data2});
        for (const auto& n : c.notes) {
            std::int64_t off = r.samples(n.beat + n.duration);
            // Without looping a note stops sounding at L: key 65 ends at 88200 and not near 92610.
            if (!looping) off = std::min(off, L);
            out.push_back({base + r.samples(n.beat), 0x90, n.key, 100});
            out.push_back({base + off, 0x80, n.key, 100});
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Drops what lies at or after the end frame. Both lists are cut at the same frame, since a run
// stops in the middle of a pass.
std::vector<BRRecordedMIDI> before(std::vector<BRRecordedMIDI> list, std::int64_t end) {
    std::erase_if(list, [&](const BRRecordedMIDI& m) { return m.frame >= end; });
    return list;
}

TEST(BRSequencerEngine, EveryMessageLandsOncePerPassOneCycleAfterItsPosition) {
    struct Case {
        AUAudioFrameCount frames;
        bool looping;
        bool sequencerFirst;
    };
    // The buffer sizes differ in whether they divide the loop: 441 fits 200 times into 88200,
    // while 256 and 512 leave a window that straddles the loop end.
    const Case cases[] = {{441, true, true},  {256, true, true},  {512, true, false},
                          {441, false, true}, {256, false, false}, {512, false, true}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << "F=" << tc.frames << " looping=" << tc.looping
                                        << " sequencerFirst=" << tc.sequencerFirst);
        EngineRig r(tc.sequencerFirst);
        const auto content = sampleContent(r);
        load(r, content);
        r.seq().setLoopEnabled(tc.looping);
        r.seq().start();
        const std::int64_t L = r.samples(4.0);
        ASSERT_EQ(L, 88200);
        // The division rounds down, so the four extra cycles carry the run past the cutoff: for
        // 512 frames, 520 cycles give 266240 frames against a cutoff of 265112.
        const int cycles = static_cast<int>((3 * L) / tc.frames) + 4;
        r.render(tc.frames, cycles);
        const std::int64_t cutoff = 3 * L + tc.frames;
        // The latency passed in is one buffer in both pull orders, so the order of the nodes must
        // not change the timing.
        EXPECT_EQ(before(r.sorted(), cutoff), before(expected(r, content, 0, tc.frames, 4, tc.looping), cutoff));
        EXPECT_EQ(r.seq().isPlaying(), tc.looping);
        if (!tc.looping) EXPECT_EQ(r.seq().kernel().playingNoteCount(), 0u);
    }
}

TEST(BRSequencerEngine, ATempoChangeKeepsTheBeatAndTheTiming) {
    EngineRig r;
    const Content content{{{60, 1.0, 0.5}, {62, 3.0, 0.5}}, {{0xB0, 1, 1, 2.5}}};
    load(r, content);
    r.seq().start();
    r.render(441, 100);  // to beat 2 at 120 BPM
    EXPECT_DOUBLE_EQ(r.seq().currentPosition(), 2.0);
    // 100 cycles of 441 frames end at sample 44100, which is beat 2. At 60 BPM the same beat is
    // sample 88200, and the caller must see this before another cycle runs.
    r.seq().setTempo(60);
    EXPECT_DOUBLE_EQ(r.seq().currentPosition(), 2.0);
    EXPECT_EQ(r.seq().positionInSamples(), 88200);
    r.render(441, 400);  // past the end of the pass (88200 more at 60 BPM) and into the next

    const std::int64_t F = 441, change = 44100;
    // After the change the pass is 176400 samples long and 88200 of them are already behind, so
    // the next pass starts at output frame 132300.
    const std::int64_t nextPass = change + (176400 - 88200);
    const std::vector<BRRecordedMIDI> want = {
        {22050 + F, 0x90, 60, 100},                      // beat 1 at 120
        {33075 + F, 0x80, 60, 100},                      // beat 1.5 at 120
        {change + (110250 - 88200) + F, 0xB0, 1, 1},     // beat 2.5 at 60
        {change + (176400 - 88200) - 44100 + F, 0x90, 62, 100},  // beat 3 at 60
        {change + (176400 - 88200) - 44100 + 22050 + F, 0x80, 62, 100},
        {nextPass + 44100 + F, 0x90, 60, 100},           // the next pass at 60 BPM
        {nextPass + 66150 + F, 0x80, 60, 100},
    };
    EXPECT_EQ(before(r.sorted(), nextPass + 88200), want);
}

TEST(BRSequencerEngine, DefaultsSeekAndDelayedStart) {
    EngineRig r;
    EXPECT_EQ(r.samples(r.seq().length()), 88200);
    r.seq().addMIDIEvent(0xB0, 7, 1, 0);
    r.seq().start();
    double highest = 0;
    for (int i = 0; i < 200; ++i) {
        r.render(441);
        highest = std::max(highest, r.seq().currentPosition());
    }
    // The highest reading comes after 199 cycles: 87759 samples, or 3.98 beats. The 200th cycle
    // ends exactly at 88200, which reads as 0.
    EXPECT_LT(highest, 4.0);
    EXPECT_GT(highest, 3.97);
    EXPECT_EQ(r.seq().currentPosition(), 0.0);  // wrapped

    r.seq().stop();
    r.render(441, 2);  // what the last window sent ahead lands
    r.recorder().clearMessages();
    r.seq().seekTo(-1);
    // The new position must show before any render, and as a negative number, because a lead-in is
    // not folded into the loop.
    EXPECT_EQ(r.seq().positionInSamples(), -22050);
    EXPECT_DOUBLE_EQ(r.seq().currentPosition(), -1.0);
    // 200 cycles while playing and 2 while stopped have gone by. From here the lead-in of one beat
    // takes 22050 frames, and the event at beat 0 lands one cycle after that.
    const std::int64_t start = 202 * 441;
    r.seq().start();
    r.render(441, 60);
    EXPECT_EQ(r.sorted(), (std::vector<BRRecordedMIDI>{{start + 22050 + 441, 0xB0, 7, 1}}));
}

TEST(BRSequencerEngine, FirstWindowCoversTwoCyclesAndLaterOnesTheNextCycle) {
    EngineRig r;
    const std::int64_t F = 512;
    const double sample = 1.0 / 22050;
    r.seq().addMIDIEvent(0xB0, 1, 1, 0);
    r.seq().addMIDIEvent(0xB0, 1, 2, (F + 10) * sample);
    // Lies beyond the first window [0, 1024), so the second cycle sends it with an offset near
    // 522.
    r.seq().addMIDIEvent(0xB0, 1, 3, (2 * F + 10) * sample);
    const std::int64_t second = r.samples((F + 10) * sample), third = r.samples((2 * F + 10) * sample);
    r.seq().start();
    // The first cycle sends for the next one at offsets 0 and F + 10; the second waits a cycle.
    r.render(512, 2);
    auto m = r.sorted();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].frame, F);
    r.render(512, 2);
    m = r.sorted();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[1].frame, second + F);
    EXPECT_EQ(m[2].frame, third + F);
}

TEST(BRSequencerEngine, NotesEndOnStopAtPassEndAndOnRequestOldestFirst) {
    EngineRig r;
    // Three notes of 100 beats, far longer than the loop, so none ends by itself during the test.
    // All start within the first 1024 samples, the last of them near sample 441.
    r.seq().addMIDINote(60, 90, 0.0, 100);
    r.seq().addMIDINote(64, 91, 0.01, 100);
    r.seq().addMIDINote(67, 92, 0.02, 100);
    r.seq().addMIDINote(70, 0, 0.03, 100);  // velocity 0: only its note-off, never playing
    r.seq().start();
    r.render(512, 4);
    EXPECT_EQ(r.seq().kernel().playingNoteCount(), 3u);
    // Read unsorted here and below, because the order of arrival is what is being checked.
    auto m = r.recorder().messages();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[3].status, 0x80);
    EXPECT_EQ(m[3].data1, 70);

    // Oldest first, all at once.
    r.recorder().clearMessages();
    r.seq().stopPlayingNotes();
    r.render(512, 2);
    m = r.recorder().messages();
    ASSERT_EQ(m.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m[i].status, 0x80);
        EXPECT_EQ(m[i].frame, m[0].frame);
    }
    EXPECT_EQ(m[0].data1, 60);
    EXPECT_EQ(m[1].data1, 64);
    EXPECT_EQ(m[2].data1, 67);

    // Stop ends the notes; a start does not send them again.
    r.seq().seekTo(0);
    r.render(512, 4);
    r.recorder().clearMessages();
    r.seq().stop();
    r.render(512, 2);
    EXPECT_EQ(r.recorder().messages().size(), 3u);
    r.recorder().clearMessages();
    // Playback resumes at sample 2048, past the last start near 661, and four cycles stay far from
    // the loop end, so no note is due.
    r.seq().start();
    r.render(512, 4);
    EXPECT_TRUE(r.recorder().messages().empty());

    // With sending off, a stop request empties the list and sends nothing.
    r.seq().seekTo(0);
    r.render(512, 3);
    EXPECT_EQ(r.seq().kernel().playingNoteCount(), 3u);
    r.recorder().clearMessages();
    r.seq().setSeqEnabled(false);
    r.seq().stopPlayingNotes();
    // One cycle is enough, since the count drops in the cycle that handles the request.
    r.render(512);
    EXPECT_EQ(r.seq().kernel().playingNoteCount(), 0u);
    EXPECT_TRUE(r.recorder().messages().empty());
}

TEST(BRSequencerEngine, EditsRemoveByBeatAndThePlayingListHasAFixedCapacity) {
    EngineRig r;
    r.seq().addMIDIEvent(0xB0, 1, 1, 1.0);
    r.seq().addMIDIEvent(0xB0, 1, 2, 0.5);
    r.seq().addMIDIEvent(0xB0, 1, 3, 1.0);
    r.seq().addMIDIEvent(0xB0, 1, 4, 2.0);
    r.seq().addMIDIEvent(0xB0, 1, 5, 1.0);
    r.seq().addMIDIEvent(0xB0, 1, 6, 3.0);
    // Removes all three events at beat 1.0 although others were added between them; the rest come
    // back by position, not in the order added.
    r.seq().removeEvent(1.0);
    std::vector<std::uint8_t> left;
    for (const auto& e : r.seq().kernel().events()) left.push_back(e.data2);
    EXPECT_EQ(left, (std::vector<std::uint8_t>{2, 4, 6}));
    r.seq().clear();
    EXPECT_TRUE(r.seq().kernel().events().empty());

    // 513 long notes 20 frames apart: the last one finds the list full and ends at once.
    for (int i = 0; i < 513; ++i)
        r.seq().addMIDINote(static_cast<std::uint8_t>(i % 128), 100, i * 20 / 22050.0, 3.0);
    r.seq().removeNote(7.0);  // no note there
    EXPECT_EQ(r.seq().kernel().notes().size(), 513u);
    r.seq().start();
    // The last note starts at about sample 10240 and 24 cycles cover 12288 frames. Each note lasts
    // 66150 samples, so none ends before the list is full.
    r.render(512, 24);
    EXPECT_EQ(r.seq().kernel().playingNoteCount(), 512u);
    EXPECT_EQ(r.seq().kernel().droppedNoteCount(), 1u);
    const auto m = r.recorder().messages();
    // 513 note-ons and the one note-off of the note that found no room; both messages of that note
    // share a frame.
    ASSERT_EQ(m.size(), 514u);
    EXPECT_EQ(m.back().status, 0x80);
    EXPECT_EQ(m.back().data1, 512 % 128);
    EXPECT_EQ(m.back().frame, m[m.size() - 2].frame);
}

TEST(BRSequencerEngine, RendersWithoutAllocating) {
    EngineRig r;
    load(r, sampleContent(r));
    r.seq().start();
    // Loading and the first two cycles come before the counter, so edits, which do allocate, are
    // not counted.
    r.render(256, 2);
    AllocationCounter counter;
    // 400 cycles of 256 frames are 102400 samples, more than the loop's 88200.
    r.render(256, 400);  // past a loop end, with notes starting and ending
    r.seq().stopPlayingNotes();
    r.render(256);
    r.seq().stop();
    r.render(256);
    EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
