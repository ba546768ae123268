/*
 * Runs each labelled queue on its own worker thread and hands the main queue's blocks to the main
 * run loop; a null `worker_` selects the second path. `async` and `asyncAfter` put blocks in the
 * worker's list under its mutex and wake it, and `loop` takes them out one at a time. `sync` goes
 * through `async` and waits, unless `tCurrentWorker` or the main-thread check shows that the
 * caller is already there.
 */
#include "platform/foundation/DispatchQueue.hpp"

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/DispatchWorkList.hpp"
#include "platform/foundation/RunLoop.hpp"

struct DispatchQueue::Worker : DispatchClockWaiter {
    std::mutex mutex;
    std::condition_variable cv;
    DispatchWorkList work;
    bool stopping = false;
    std::thread thread;

    // Takes the mutex so that a clock change cannot fall between the loop's look at the time and
    // its sleep, where the wake-up would be lost.
    void clockChanged() override {
        std::lock_guard lock(mutex);
        cv.notify_all();
    }

    void loop();
};

namespace {
thread_local const void* tCurrentWorker = nullptr;  // the worker whose thread this is

// Runs the block through `enqueue` and waits for it, carrying back what it throws.
void runAndWait(const DispatchQueue::Block& block, const std::function<void(DispatchQueue::Block)>& enqueue) {
    std::promise<void> done;
    auto finished = done.get_future();
    enqueue([&] {
        try {
            block();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    // The references captured above stay valid because this waits until the block has returned or
    // thrown.
    finished.get();
}
}  // namespace

void DispatchQueue::Worker::loop() {
    tCurrentWorker = this;
    std::unique_lock lock(mutex);
    for (;;) {
        work.promoteDue(DispatchClock::now());
        Block block;
        if (work.popReady(block)) {
            // Unlocked because the block may queue more work here or destroy the queue, and both
            // take this mutex.
            lock.unlock();
            block();
            block = nullptr;  // its captures go before the lock is taken again
            lock.lock();
            continue;
        }
        // Reached only when no ready block is left, which is how a stopping queue still drains.
        if (stopping) break;
        work.wait(lock, cv);
    }
}

DispatchQueue::DispatchQueue() : label_("main") {}

DispatchQueue::DispatchQueue(std::string label) : label_(std::move(label)), worker_(std::make_shared<Worker>()) {
    DispatchClock::addWaiter(worker_.get());
    // The thread holds its own reference, so a queue released by one of its own blocks stays valid.
    worker_->thread = std::thread([worker = worker_] { worker->loop(); });
}

DispatchQueue::~DispatchQueue() {
    if (!worker_) return;
    // Done before taking the worker's mutex: a notification locks the waiter list first and the
    // worker second, and the opposite order could deadlock.
    DispatchClock::removeWaiter(worker_.get());
    {
        std::lock_guard lock(worker_->mutex);
        worker_->stopping = true;
        worker_->cv.notify_all();
    }
    // A thread cannot join itself, so a queue destroyed on its own worker leaves the loop to
    // finish alone.
    if (tCurrentWorker == worker_.get())
        worker_->thread.detach();
    else
        worker_->thread.join();
}

DispatchQueue& DispatchQueue::main() {
    static DispatchQueue* queue = [] {
        RunLoop::main();  // the first thread here becomes the main thread
        return new DispatchQueue();
    }();
    return *queue;
}

bool DispatchQueue::isMainThread() { return RunLoop::main().isMainThread(); }

void DispatchQueue::async(Block block) {
    if (!worker_) return RunLoop::main().perform(std::move(block));
    std::lock_guard lock(worker_->mutex);
    worker_->work.push(std::move(block));
    worker_->cv.notify_all();
}

void DispatchQueue::asyncAfter(double seconds, Block block) {
    double deadline = DispatchClock::now() + (seconds > 0 ? seconds : 0);
    if (!worker_) {
        RunLoop::main().schedule(deadline, std::move(block));
        return;
    }
    std::lock_guard lock(worker_->mutex);
    worker_->work.schedule(deadline, std::move(block));
    worker_->cv.notify_all();
}

void DispatchQueue::sync(const Block& block) {
    bool inPlace = worker_ ? tCurrentWorker == worker_.get() : isMainThread();
    if (inPlace) return block();
    runAndWait(block, [this](Block b) { async(std::move(b)); });
}
