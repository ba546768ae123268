#pragma once
// Calls a handler on the main thread once every given number of seconds of rendered audio: an
// operation generator running «T dmetro (_triggerFunction fe) 0 0», whose custom word counts each
// tick on a lock-free run-loop signal that the main loop drains into handler calls. Like every
// generator it is stopped until `start()` and ticks only while the engine pulls it. The word holds
// the function weakly: a tick after the function is gone is dropped.
#include <functional>
#include <memory>

#include "brindle/operations/BROperationGenerator.hpp"
#include "platform/foundation/RunLoopSignal.hpp"

class BRPeriodicFunction : public BROperationGenerator {
public:
    static std::shared_ptr<BRPeriodicFunction> create(double every, std::function<void()> handler);
    static std::shared_ptr<BRPeriodicFunction> createFrequency(double frequency, std::function<void()> handler) {
        return create(1.0 / frequency, std::move(handler));
    }

    double duration() const { return duration_; }
    const std::shared_ptr<BRCustomUgen>& triggerFunctionUgen() const { return triggerFunctionUgen_; }
    // Runs the handler now, on the calling thread.
    void internalHandler() const {
        if (handler_) handler_();
    }

private:
    BRPeriodicFunction() = default;

    std::function<void()> handler_;
    double duration_ = 0;
    std::shared_ptr<BRCustomUgen> triggerFunctionUgen_;
    std::shared_ptr<RunLoopSignal> ticks_;
};
