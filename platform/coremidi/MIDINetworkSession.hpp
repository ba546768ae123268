#pragma once
// The network MIDI session. There is no network MIDI here: the session only keeps its settings.
#include <atomic>

enum class MIDINetworkConnectionPolicy : unsigned { noOne = 0, hostsInContactList = 1, anyone = 2 };

class MIDINetworkSession {
public:
    static MIDINetworkSession& defaultSession();

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    MIDINetworkConnectionPolicy connectionPolicy() const { return policy_; }
    void setConnectionPolicy(MIDINetworkConnectionPolicy policy) { policy_ = policy; }

private:
    std::atomic<bool> enabled_{false};
    std::atomic<MIDINetworkConnectionPolicy> policy_{MIDINetworkConnectionPolicy::noOne};
};
