/*
 * Estimates the tempo of an incoming MIDI clock and drives the beat counter. Each clock is
 * stamped, the gap to the previous stamp becomes a raw tempo, a regression line over recent values
 * smooths it, and a running average gives the published figure. Start and stop discard stamps, and
 * all non-empty messages are passed on to the real-time listener. Stamps and statistics share one
 * mutex, while observers are called after it is released. A timeout detects that the clock has
 * gone silent.
 */
#include "brindle/midi/listeners/BRMIDITempoListener.hpp"

#include <cmath>
#include <cstdio>
#include <numeric>

namespace {
constexpr double kClockTimeout = 1.6;
constexpr std::uint8_t kClocksPerQuarterNote = 24;
constexpr float kTimeRatio = 0.8f;
// Two stamps are enough, since the tempo comes from a single interval.
constexpr std::size_t kKeptStamps = 2;
}  // namespace

// Statistics.

std::vector<BPMHistoryStatistics::Stat> BPMHistoryStatistics::windowMeans(const std::vector<double>& history) const {
    std::vector<Stat> stats;
    const auto length = static_cast<long>(history.size());
    for (int window : historyCounts) {
        // A window counts once the history is longer than it: a window of 5 gets its first mean
        // with the sixth entry.
        if (length - window <= 0) continue;
        double sum = std::accumulate(history.end() - window, history.end(), 0.0);
        stats.push_back({sum / window});
    }
    return stats;
}

void BPMHistoryStatistics::record(double bpm, std::uint64_t time) {
    const std::size_t largest = static_cast<std::size_t>(historyCounts.back());
    if (largest > 1) {
        // Trimming comes before the append, so the history settles at one entry more than the
        // largest window, just enough for that window to pass the test in windowMeans.
        if (bpmHistory.size() > largest) bpmHistory.erase(bpmHistory.begin());
        if (timeHistory.size() > largest) timeHistory.erase(timeHistory.begin());
    }
    bpmHistory.push_back(bpm);
    timeHistory.push_back(static_cast<double>(time));
    bpmStats = windowMeans(bpmHistory);
    timeStats = windowMeans(timeHistory);
    const auto index = static_cast<std::size_t>(regressionCountIndex);
    // Until enough windows have a mean, the line keeps its earlier value or stays unset, and
    // analyzeLocked falls back on the raw tempo.
    if (timeStats.size() < index || bpmStats.size() < index) return;
    double meanTime = timeStats[index - 1].mean;
    double meanBPM = bpmStats[index - 1].mean;
    double covariance = 0;
    double variance = 0;
    for (std::size_t i = 0, n = std::min(timeHistory.size(), bpmHistory.size()); i < n; ++i) {
        covariance += (timeHistory[i] - meanTime) * (bpmHistory[i] - meanBPM);
        variance += (timeHistory[i] - meanTime) * (timeHistory[i] - meanTime);
    }
    // Least-squares form: the slope is covariance over variance, and the offset puts the line
    // through the point (meanTime, meanBPM).
    double slope = covariance / variance;
    lineFn = Line{slope, meanBPM - meanTime * slope};
}

// Picks a time part of the way through the window: from 100 to 200, a ratio of 0.8 gives 180.
std::uint64_t BPMHistoryStatistics::timeAt(float ratio) const {
    const std::size_t n = timeHistory.size();
    if (n == 0) return 0;
    auto truncated = [](double value) -> std::uint64_t {
        // Written as a negation so that NaN also gives 0. Values too large are capped, because
        // converting them to the integer type would be undefined.
        if (!(value > 0)) return 0;
        if (value >= 18446744073709551615.0) return UINT64_MAX;
        return static_cast<std::uint64_t>(value);
    };
    if (n == 1) return truncated(timeHistory[0]);
    const std::size_t window = static_cast<std::size_t>(historyCounts[static_cast<std::size_t>(regressionCountIndex)]);
    std::size_t start = n > window ? n - window : 0;
    return truncated(timeHistory[start] + (timeHistory[n - 1] - timeHistory[start]) * static_cast<double>(ratio));
}

void BPMHistoryAveraging::record(double bpm) {
    // Up to limit + 1 values are averaged, as the newest is appended after trimming. A limit of 0
    // leaves the newest alone, so the division never meets an empty history.
    const std::size_t limit = static_cast<std::size_t>(std::max(countLimit, 0));
    while (bpmHistory.size() > limit) bpmHistory.erase(bpmHistory.begin());
    bpmHistory.push_back(bpm);
    results.avg = std::accumulate(bpmHistory.begin(), bpmHistory.end(), 0.0) / static_cast<double>(bpmHistory.size());
}

// The listener.

std::shared_ptr<BRMIDITempoListener> BRMIDITempoListener::create(double smoothing, int bpmHistoryLimit) {
    (void)smoothing;
    std::shared_ptr<BRMIDITempoListener> listener(new BRMIDITempoListener());
    listener->bpmAveraging_.countLimit = std::max(bpmHistoryLimit, 0);
    listener->srtListener = std::make_shared<BRMIDISystemRealTimeListener>();
    // This listener owns the clock listener, which refers back weakly, so the two do not keep each
    // other alive.
    listener->clockListener = BRMIDIClockListener::create(listener->srtListener, kClocksPerQuarterNote, listener);
    listener->readTimebase();
    // The timeout callback holds a weak pointer, so it neither extends the listener's life nor
    // touches it after destruction.
    std::weak_ptr<BRMIDITempoListener> weak = listener;
    listener->clockTimeout_ = BRMIDITimeout::create(kClockTimeout, true, [] {}, [weak] {
        if (auto self = weak.lock()) self->clockTimedOut();
    });
    listener->tempoObservers_.forEach([](auto& o) { o.midiClockLeaderEnabled(); });
    return listener;
}

BRMIDITempoListener::~BRMIDITempoListener() {
    clockTimeout_.reset();
    // The real-time listener still exists here, so a clock listener that dies now can leave its
    // observer list; its weak pointer to this object has already expired.
    clockListener.reset();
}

void BRMIDITempoListener::readTimebase() {
    // A denominator of 0 marks a timebase that has not been read yet.
    if (timebaseInfo.denom == 0) mach_timebase_info(&timebaseInfo);
}

void BRMIDITempoListener::receivedMIDISystemCommand(const std::vector<std::uint8_t>& data, MIDIPortID,
                                                    MIDITimeStamp offset) {
    if (data.empty()) return;
    switch (data[0]) {
        case 0xFC:
        case 0xFA:
            // Keeps an interval from spanning a start or stop. A continue leaves the stamps in
            // place.
            resetClockEventsLeavingNone();
            break;
        case 0xF8: {
            auto timeout = clockTimeout_;
            timeout->succeed();
            timeout->perform([this, offset] { clockTick(offset); });
            break;
        }
        default:
            break;
    }
    // Forwarded last, so transport observers run after the old stamps are gone.
    srtListener->receivedMIDISystemCommand(data, offset);
}

void BRMIDITempoListener::clockTick(std::uint64_t stamp) {
    if (!incomingClockActive) {
        // Sent on the first clock after silence; the flag suppresses it until a timeout clears it.
        tempoObservers_.forEach([](auto& o) { o.midiClockLeaderMode(); });
        incomingClockActive = true;
    }
    std::optional<Tempo> changed;
    {
        std::lock_guard lock(mutex_);
        clockEvents_.push_back(stamp);
        if (clockEvents_.size() > kKeptStamps) clockEvents_.erase(clockEvents_.begin());
        changed = analyzeLocked();
    }
    // The tempo goes out before the beat, so beat observers run after tempo observers have heard
    // of a change.
    if (changed) notifyTempo(*changed);
    if (clockListener) clockListener->midiClockBeat(stamp);
}

void BRMIDITempoListener::analyze() {
    std::optional<Tempo> changed;
    {
        std::lock_guard lock(mutex_);
        changed = analyzeLocked();
    }
    if (changed) notifyTempo(*changed);
}

// Observers are told outside the lock: one that waits on the main thread would otherwise block
// the clock timeout there, which takes the same lock.
void BRMIDITempoListener::notifyTempo(const Tempo& changed) {
    tempoObservers_.forEach([&](auto& o) { o.receivedTempo(changed.bpm, changed.label); });
}

// Runs with the mutex held and calls resetClockEventsLeavingOne, which locks it again, so the
// mutex has to be recursive.
std::optional<BRMIDITempoListener::Tempo> BRMIDITempoListener::analyzeLocked() {
    const std::size_t n = clockEvents_.size();
    if (n < 2) return std::nullopt;
    std::uint64_t previous = clockEvents_[n - 2];
    std::uint64_t last = clockEvents_[n - 1];
    // A zero stamp or one that does not advance gives no usable interval, and the unsigned
    // subtraction below would wrap for a falling pair.
    if (previous == 0 || previous >= last) return std::nullopt;
    readTimebase();
    std::uint64_t ticks = last - previous;
    double micros = static_cast<double>(ticks * timebaseInfo.numer) / (static_cast<double>(timebaseInfo.denom) * 1000.0);
    // Clocks per second, divided by 24 for quarter notes, times 60 for a minute: 20000
    // microseconds give 50 clocks per second and 125 BPM, before the fixed 0.055 is added.
    double raw = 1000000.0 / micros / 24.0 * 60.0 + 0.055;
    // The newest stamp stays as the start of the next interval.
    resetClockEventsLeavingOne();
    bpmStats_.record(raw, last);
    std::uint64_t x = bpmStats_.timeAt(kTimeRatio);
    double predicted = bpmStats_.lineFn ? bpmStats_.lineFn->c + bpmStats_.lineFn->slope * static_cast<double>(x) : 0.0;
    bpmAveraging_.record(predicted > 0 ? predicted : raw);
    tempo = bpmAveraging_.results.avg;
    char text[64];
    std::snprintf(text, sizeof text, "%3.2f", tempo);
    // Compares the two-decimal text, so a move from 120.001 to 120.004 updates the tempo but
    // notifies nobody.
    if (tempoString == text) return std::nullopt;
    tempoString = text;
    return Tempo{tempo, tempoString};
}

void BRMIDITempoListener::resetClockEventsLeavingOne() {
    std::lock_guard lock(mutex_);
    if (clockEvents_.size() >= 2) clockEvents_.erase(clockEvents_.begin(), clockEvents_.end() - 1);
}

void BRMIDITempoListener::resetClockEventsLeavingHalf() {
    std::lock_guard lock(mutex_);
    // Drops the older half, rounded down: of five stamps, the newest three remain.
    if (clockEvents_.size() >= 2) clockEvents_.erase(clockEvents_.begin(), clockEvents_.begin() + clockEvents_.size() / 2);
}

void BRMIDITempoListener::resetClockEventsLeavingNone() {
    std::lock_guard lock(mutex_);
    clockEvents_.clear();
}

void BRMIDITempoListener::clockTimedOut() {
    resetClockEventsLeavingNone();
    // Told only if a clock had been running. The clock listener is among these observers and
    // restarts its quarter note; the tempo history is kept.
    if (incomingClockActive) tempoObservers_.forEach([](auto& o) { o.midiClockLeaderEnabled(); });
    incomingClockActive = false;
}

std::vector<std::uint64_t> BRMIDITempoListener::clockEvents() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can read it while clocks keep arriving.
    return clockEvents_;
}

BPMHistoryStatistics BRMIDITempoListener::bpmStats() const {
    std::lock_guard lock(mutex_);
    return bpmStats_;
}

BPMHistoryAveraging BRMIDITempoListener::bpmAveraging() const {
    std::lock_guard lock(mutex_);
    return bpmAveraging_;
}
