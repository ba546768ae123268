#pragma once
// Watches for something that must happen again within an interval: `perform` arms a timeout on
// the main run loop (through the main queue) and runs its block at once; `succeed` cancels every
// armed timeout and reports success. An armed timeout that expires delivers `onTimeout`.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/DispatchWorkList.hpp"

class BRMIDITimeout : public std::enable_shared_from_this<BRMIDITimeout> {
public:
    using Action = std::function<void()>;

    static std::shared_ptr<BRMIDITimeout> create(double timeoutInterval, bool onMainThread, Action success,
                                                 Action timeout);
    ~BRMIDITimeout();

    const double timeoutInterval;
    // When set, success and timeout actions are delivered through the main queue.
    const bool mainThread;
    Action onSuccess;
    Action onTimeout;

    void perform(const std::function<void()>& block);
    void succeed() { mainthreadSuccessCall(); }
    void mainthreadSuccessCall();
    // Called by the main run loop when an armed timeout expires.
    void messageTimeout();

private:
    BRMIDITimeout(double timeoutInterval, bool onMainThread, Action success, Action timeout);
    void cancelArmed();

    std::mutex mutex_;
    std::vector<DispatchWorkToken> armed_;
};
