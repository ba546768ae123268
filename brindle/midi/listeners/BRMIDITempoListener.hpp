#pragma once
// Follows an external MIDI clock and turns it into a tempo in beats per minute, told to the tempo
// observers whenever its "%3.2f" text changes. It owns a system real-time listener, which gets
// every system command, and a clock listener, which gets every timing clock. An incoming clock
// counts as stopped after 1.6 seconds without one.
//
// Only the newest two clock stamps are kept, and start, stop and a clock timeout clear them, so a
// pause never enters the statistics as a tempo of its own.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "brindle/midi/BRMIDIListener.hpp"
#include "brindle/midi/listeners/BRMIDIClockListener.hpp"
#include "brindle/midi/listeners/BRMIDIObserverList.hpp"
#include "brindle/midi/listeners/BRMIDISystemRealTimeListener.hpp"
#include "brindle/midi/listeners/BRMIDITempoObserver.hpp"
#include "brindle/midi/listeners/BRMIDITimeout.hpp"
#include "platform/audiotoolbox/HostTime.hpp"

struct BPMHistoryStatistics {
    struct Stat {
        double mean = 0;
    };
    struct Line {
        double slope = 0;
        double c = 0;
    };

    const int regressionCountIndex = 5;
    const std::vector<int> historyCounts{3, 6, 12, 24, 48, 96, 192, 384};
    std::vector<double> bpmHistory;
    std::vector<double> timeHistory;
    std::vector<Stat> bpmStats;
    std::vector<Stat> timeStats;
    std::optional<Line> lineFn;

    void record(double bpm, std::uint64_t time);
    // The time point at a ratio of the span of the last 96 stamps.
    std::uint64_t timeAt(float ratio) const;

private:
    std::vector<Stat> windowMeans(const std::vector<double>& history) const;
};

struct BPMHistoryAveraging {
    std::vector<double> bpmHistory;
    int countLimit = 0;
    struct Results {
        double avg = 0;
    } results;

    void record(double bpm);
};

class BRMIDITempoListener : public BRMIDIListener, public std::enable_shared_from_this<BRMIDITempoListener> {
public:
    // `smoothing` has no effect; the averaging keeps `bpmHistoryLimit` + 1 values.
    static std::shared_ptr<BRMIDITempoListener> create(double smoothing, int bpmHistoryLimit);
    ~BRMIDITempoListener() override;

    std::shared_ptr<BRMIDIClockListener> clockListener;
    std::shared_ptr<BRMIDISystemRealTimeListener> srtListener;
    std::string tempoString;
    double tempo = 0;
    // The host clock's timebase; read again while its denominator is 0.
    mach_timebase_info_data_t timebaseInfo{0, 0};
    std::atomic<bool> incomingClockActive{false};

    void addObserver(const std::shared_ptr<BRMIDITempoObserver>& observer) { tempoObservers_.add(observer); }
    void removeObserver(const BRMIDITempoObserver& observer) { tempoObservers_.remove(observer); }
    void removeAllObserver() { tempoObservers_.clear(); }
    std::size_t observerCount() const { return tempoObservers_.count(); }

    void receivedMIDISystemCommand(const std::vector<std::uint8_t>& data, MIDIPortID portID,
                                   MIDITimeStamp offset) override;
    void analyze();
    void resetClockEventsLeavingOne();
    void resetClockEventsLeavingHalf();
    void resetClockEventsLeavingNone();

    std::vector<std::uint64_t> clockEvents() const;
    BPMHistoryStatistics bpmStats() const;
    BPMHistoryAveraging bpmAveraging() const;

private:
    BRMIDITempoListener() = default;
    struct Tempo {
        double bpm;
        std::string label;
    };
    void clockTick(std::uint64_t stamp);
    // The new tempo when its text changed.
    std::optional<Tempo> analyzeLocked();
    void notifyTempo(const Tempo& changed);
    void clockTimedOut();
    void readTimebase();

    // Clock state: written on the receive thread, cleared on the main thread after a timeout.
    mutable std::recursive_mutex mutex_;
    std::vector<std::uint64_t> clockEvents_;
    BPMHistoryStatistics bpmStats_;
    BPMHistoryAveraging bpmAveraging_;
    std::shared_ptr<BRMIDITimeout> clockTimeout_;
    BRMIDIObserverList<BRMIDITempoObserver> tempoObservers_;
};
