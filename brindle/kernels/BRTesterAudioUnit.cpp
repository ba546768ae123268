/*
 * Collects rendered input into a store for an MD5 digest while the output stays silent. The render
 * side appends under a lock it merely tries, and publishes its progress through an atomic count
 * that can be read without locking. The control side swaps whole stores under the same lock and
 * digests them there.
 */
#include "brindle/kernels/BRTesterAudioUnit.hpp"

#include <atomic>
#include <cstring>
#include <vector>

#include "brindle/internals/AUParameterExt.hpp"
#include "platform/foundation/NSError.hpp"

#include "platform/soundpipe/sp_md5.hpp"

class BRTesterDSP : public BRDSPBase {
public:
    void process(std::uint32_t frameCount, std::uint32_t bufferOffset) override {
        const UInt32 channels = outBufferListPtr->mNumberBuffers;
        if (isStarted.load(std::memory_order_relaxed) && inBufferListPtr) {
            // Trying instead of waiting keeps the render thread from blocking while a store is
            // swapped or digested.
            std::unique_lock<std::mutex> lock(storeMutex, std::try_to_lock);
            if (lock.owns_lock()) {
                const UInt32 inputs = std::min(channels, inBufferListPtr->mNumberBuffers);
                // Both loops check the store's end, so collecting may stop in the middle of a
                // frame.
                for (std::uint32_t i = bufferOffset; i < bufferOffset + frameCount && collected < store.size(); ++i)
                    for (UInt32 c = 0; c < inputs && collected < store.size(); ++c)
                        store[collected++] = AudioBufferListChannel(inBufferListPtr, c)[i];
                count.store(static_cast<std::int32_t>(collected), std::memory_order_relaxed);
            }
        }
        // Clearing comes after the reading, so input sharing memory with the output would still be
        // collected intact.
        for (UInt32 c = 0; c < channels; ++c)
            std::memset(AudioBufferListChannel(outBufferListPtr, c) + bufferOffset, 0, frameCount * sizeof(float));
    }

    std::mutex storeMutex;
    std::vector<float> store;  // guarded by storeMutex
    bool hasStore = false;     // guarded by storeMutex
    std::size_t collected = 0;
    // Copy of `collected` that `samples` can read without the lock.
    std::atomic<std::int32_t> count{0};
};

BRTesterAudioUnit::BRTesterAudioUnit(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options)
    : BRAudioUnitBase(desc, options) {
    createKernel();
    setParameterTree(AUParameterTreeExt::treeWithChildren({}));
}

BRDSPBase* BRTesterAudioUnit::initDSPWithSampleRate(double sampleRate, AVAudioChannelCount channelCount) {
    auto* dsp = new BRTesterDSP;
    dsp->init(static_cast<std::int32_t>(channelCount), sampleRate);
    return dsp;
}

// The cast relies on the kernel being the one made in `initDSPWithSampleRate`.
BRTesterDSP* BRTesterAudioUnit::tester() const { return static_cast<BRTesterDSP*>(kernel()); }

std::int32_t BRTesterAudioUnit::samples() const { return tester()->count.load(std::memory_order_relaxed); }

void BRTesterAudioUnit::setSamples(std::int32_t count) {
    // Allocated before the lock is taken and declared ahead of it, so the old store swapped into
    // it is freed after unlocking. A negative count gives an empty store.
    std::vector<float> fresh(count > 0 ? static_cast<std::size_t>(count) : 0, 0.0f);
    BRTesterDSP& t = *tester();
    std::lock_guard<std::mutex> lock(t.storeMutex);
    t.store.swap(fresh);
    t.hasStore = true;
    // Going from 1000 to 2000 values resumes at index 1000, with zeros before it; shrinking to 400
    // lowers the count to 400.
    t.collected = std::min(t.collected, t.store.size());
    t.count.store(static_cast<std::int32_t>(t.collected), std::memory_order_relaxed);
}

std::string BRTesterAudioUnit::md5() const {
    BRTesterDSP& t = *tester();
    std::lock_guard<std::mutex> lock(t.storeMutex);
    // Tells no store from an empty one: `setSamples(0)` still leads to a digest, of zero bytes.
    if (!t.hasStore) return "";
    return sp_md5(t.store.data(), t.store.size() * sizeof(float));
}

void BRTesterAudioUnit::allocateRenderResources() {
    auto inputs = inputBusses();
    auto outputs = outputBusses();
    auto in = inputs && inputs->count() ? (*inputs)[0] : nullptr;
    auto out = outputs && outputs->count() ? (*outputs)[0] : nullptr;
    // Checked before the base allocates anything; a missing bus is refused like a channel
    // mismatch.
    if (!in || !out || in->format()->channelCount() != out->format()->channelCount()) {
        setRenderResourcesAllocated(false);
        throw NSError(NSOSStatusErrorDomain, kAudioUnitErr_FailedInitialization);
    }
    BRAudioUnitBase::allocateRenderResources();
}

void BRTesterAudioUnit::deallocateRenderResources() {
    BRAudioUnitBase::deallocateRenderResources();
    BRTesterDSP& t = *tester();
    std::vector<float> none;
    std::lock_guard<std::mutex> lock(t.storeMutex);
    t.store.swap(none);
    t.hasStore = false;  // the count stays, as it does across `setSamples`
}
