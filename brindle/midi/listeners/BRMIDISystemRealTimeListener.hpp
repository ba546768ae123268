/*
 * Lets several parties follow one transport: incoming bytes set an atomic state that can be read
 * without a lock, and the observer list fans the change out. The list copies its entries before
 * calling, so an observer may add or remove observers from inside a call.
 */
#pragma once
// Keeps the transport state that start (0xFA), continue (0xFB) and stop (0xFC) announce, and tells
// its observers of each of them, after the state has changed.
#include <atomic>
#include <memory>

#include "brindle/midi/BRMIDIListener.hpp"
#include "brindle/midi/listeners/BRMIDIObserverList.hpp"

// paused is reached by a stop while playing; any other stop leads to stopped.
enum class SRTState { stopped, playing, paused };

class BRMIDISystemRealTimeListener;

class BRMIDISystemRealTimeObserver {
public:
    virtual ~BRMIDISystemRealTimeObserver() = default;
    virtual void startSRT(BRMIDISystemRealTimeListener& listener) = 0;
    virtual void stopSRT(BRMIDISystemRealTimeListener& listener) = 0;
    virtual void continueSRT(BRMIDISystemRealTimeListener& listener) = 0;
};

class BRMIDISystemRealTimeListener : public BRMIDIListener {
public:
    SRTState state() const { return state_; }

    // The list holds observers weakly, so the caller has to keep them alive; one added twice is
    // called twice.
    void addObserver(const std::shared_ptr<BRMIDISystemRealTimeObserver>& observer) { observers_.add(observer); }
    void removeObserver(const BRMIDISystemRealTimeObserver& observer) { observers_.remove(observer); }
    void removeAllObserver() { observers_.clear(); }
    // Counts list entries, including duplicates and observers that have died without being
    // removed.
    std::size_t observerCount() const { return observers_.count(); }

    void receivedMIDISystemCommand(const std::vector<std::uint8_t>& data, MIDITimeStamp offset);
    void receivedMIDISystemCommand(const std::vector<std::uint8_t>& data, MIDIPortID portID,
                                   MIDITimeStamp offset) override;

private:
    std::atomic<SRTState> state_{SRTState::stopped};
    BRMIDIObserverList<BRMIDISystemRealTimeObserver> observers_;
};
