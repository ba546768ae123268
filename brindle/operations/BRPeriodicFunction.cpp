#include "brindle/operations/BRPeriodicFunction.hpp"

#include "platform/foundation/NumberText.hpp"

namespace {
// Render thread: takes the metronome's value and, on a tick, only counts it on the signal.
void tick(BRCustomUgen&, BRSporthStack& stack, std::any& userData) {
    if (stack.popFloat() == 0.0f) return;
    auto* ticks = std::any_cast<std::shared_ptr<RunLoopSignal>>(&userData);
    if (!ticks || !*ticks) return;
    (*ticks)->signal();
}
}  // namespace

std::shared_ptr<BRPeriodicFunction> BRPeriodicFunction::create(double every, std::function<void()> handler) {
    std::shared_ptr<BRPeriodicFunction> f(new BRPeriodicFunction());
    f->triggerFunctionUgen_ = BRCustomUgen::create("triggerFunction", "f", std::any{}, tick);
    f->duration_ = every;
    f->handler_ = std::move(handler);
    // The word's user data is in place before the unit first initialises the program, so no
    // duplicate misses it.
    std::weak_ptr<BRPeriodicFunction> weak = f;
    f->ticks_ = RunLoopSignal::create([weak] {
        if (auto self = weak.lock()) self->internalHandler();
    });
    f->triggerFunctionUgen_->setUserData(f->ticks_);
    setUp(f, swiftDescription(every) + " dmetro (_triggerFunction fe) 0 0", {f->triggerFunctionUgen_});
    return f;
}
