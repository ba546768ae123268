/*
 * Arms deadlines on the main run loop and keeps their tokens in `armed_`, guarded by `mutex_`,
 * until success or destruction cancels them. Queued blocks hold weak pointers, so a pending
 * deadline does not keep the object alive.
 */
#include "brindle/midi/listeners/BRMIDITimeout.hpp"

#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/RunLoop.hpp"

std::shared_ptr<BRMIDITimeout> BRMIDITimeout::create(double timeoutInterval, bool onMainThread, Action success,
                                                     Action timeout) {
    return std::shared_ptr<BRMIDITimeout>(
        new BRMIDITimeout(timeoutInterval, onMainThread, std::move(success), std::move(timeout)));
}

BRMIDITimeout::BRMIDITimeout(double timeoutInterval, bool onMainThread, Action success, Action timeout)
    : timeoutInterval(timeoutInterval), mainThread(onMainThread), onSuccess(std::move(success)),
      onTimeout(std::move(timeout)) {}

BRMIDITimeout::~BRMIDITimeout() { cancelArmed(); }

// Takes the tokens out under the lock but cancels them after releasing it, so the run loop is
// never called with `mutex_` held.
void BRMIDITimeout::cancelArmed() {
    std::vector<DispatchWorkToken> armed;
    {
        std::lock_guard lock(mutex_);
        armed.swap(armed_);
    }
    for (const auto& token : armed) RunLoop::main().cancel(token);
}

void BRMIDITimeout::perform(const std::function<void()>& block) {
    std::weak_ptr<BRMIDITimeout> weak = weak_from_this();
    DispatchQueue::main().async([weak] {
        auto self = weak.lock();
        if (!self) return;
        // The interval counts from when the main queue gets here, not from the call to `perform`.
        auto token = RunLoop::main().schedule(DispatchClock::now() + self->timeoutInterval, [weak] {
            if (auto expired = weak.lock()) expired->messageTimeout();
        });
        std::lock_guard lock(self->mutex_);
        // Tokens that have fired already need no cancelling.
        double now = DispatchClock::now();
        std::erase_if(self->armed_, [now](const DispatchWorkToken& t) { return t.deadline < now; });
        self->armed_.push_back(token);
    });
    if (block) block();
}

void BRMIDITimeout::mainthreadSuccessCall() {
    if (mainThread) {
        std::weak_ptr<BRMIDITimeout> weak = weak_from_this();
        // Going through the same queue as the arming puts this behind earlier `perform` calls, so
        // a `succeed` right after `perform` still finds the token to cancel.
        DispatchQueue::main().async([weak] {
            auto self = weak.lock();
            if (!self) return;
            self->cancelArmed();
            if (self->onSuccess) self->onSuccess();
        });
        return;
    }
    cancelArmed();
    if (onSuccess) onSuccess();
}

void BRMIDITimeout::messageTimeout() {
    if (!onTimeout) return;
    if (mainThread) {
        DispatchQueue::main().async(onTimeout);
    } else {
        onTimeout();
    }
}
