#pragma once
// Counts an incoming 24-ppqn clock into quanta, quarter notes, a running four-count and sixteenth
// beats while the transport plays, and tells its beat observers. The tempo listener creates it
// and calls it once per timing clock, on the receive thread.
#include <atomic>
#include <cstdint>
#include <memory>

#include "brindle/midi/listeners/BRMIDIBeatObserver.hpp"
#include "brindle/midi/listeners/BRMIDIObserverList.hpp"
#include "brindle/midi/listeners/BRMIDISystemRealTimeListener.hpp"
#include "brindle/midi/listeners/BRMIDITempoObserver.hpp"

class BRMIDITempoListener;

class BRMIDIClockListener : public BRMIDISystemRealTimeObserver,
                            public BRMIDITempoObserver,
                            public BRMIDIBeatObserver,
                            public std::enable_shared_from_this<BRMIDIClockListener> {
public:
    // Joins the real-time listener's observers and the tempo listener's tempo observers.
    static std::shared_ptr<BRMIDIClockListener> create(const std::shared_ptr<BRMIDISystemRealTimeListener>& srtListener,
                                                       std::uint8_t quantumsPerQuarterNote,
                                                       const std::shared_ptr<BRMIDITempoListener>& tempoListener);
    ~BRMIDIClockListener() override;

    const std::uint8_t quantumsPerQuarterNote;
    // Also reset from the main thread after a clock timeout.
    std::atomic<std::uint8_t> quarterNoteQuantumCounter{0};
    std::uint64_t quantumCounter = 0;
    std::uint64_t sppMIDIBeatCounter = 0;
    std::uint8_t sppMIDIBeatQuantumCounter = 0;
    std::uint8_t fourCount = 0;
    bool sendStart = false;
    bool sendContinue = false;

    void midiClockBeat(std::uint64_t time);

    void addObserver(const std::shared_ptr<BRMIDIBeatObserver>& observer);
    void removeObserver(const BRMIDIBeatObserver& observer);
    void removeAllObservers() { observers_.clear(); }

    void midiClockLeaderEnabled() override;
    void midiClockMasterEnabled() { midiClockLeaderEnabled(); }
    void midiClockFollowerMode();
    void midiClockSlaveMode() { midiClockFollowerMode(); }

    void startSRT(BRMIDISystemRealTimeListener& listener) override;
    void stopSRT(BRMIDISystemRealTimeListener& listener) override;
    void continueSRT(BRMIDISystemRealTimeListener& listener) override;
    using BRMIDIBeatObserver::stopSRT;

private:
    BRMIDIClockListener(const std::shared_ptr<BRMIDISystemRealTimeListener>& srtListener, std::uint8_t quanta,
                        const std::shared_ptr<BRMIDITempoListener>& tempoListener);

    std::weak_ptr<BRMIDISystemRealTimeListener> srtListener_;
    std::weak_ptr<BRMIDITempoListener> tempoListener_;
    BRMIDIObserverList<BRMIDIBeatObserver> observers_;
};
