/*
 * Pairs a module with the table it reads in one voice, built in full and then swapped in through
 * an atomic pointer. `start` publishes a voice that can sound, `deinit` one that cannot, and each
 * render works on the voice it loads at its beginning. A new table therefore waits for the next
 * `start` to be heard.
 */
#include "brindle/kernels/generators/BRPhaseLockedVocoderDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"
#include "brindle/kernels/generators/BRGeneratorDSP.hpp"

struct BRPhaseLockedVocoderDSP::Table {
    sp_ftbl* ft = nullptr;
    ~Table() { sp_ftbl_destroy(&ft); }
};

// Sharing the table keeps its samples alive after `table_` moves on. The destructor body runs
// before the members go, so the module is destroyed while its table still exists.
struct BRPhaseLockedVocoderDSP::Voice {
    std::shared_ptr<Table> table;
    sp_mincer* module = nullptr;  // initialised on the table, or null
    ~Voice() {
        if (module) sp_mincer_destroy(&module);
    }
};

BRPhaseLockedVocoderDSP::BRPhaseLockedVocoderDSP() : BRRampedDSP(kParameters) {
    for (std::size_t i = 0; i < parameters.count(); ++i) parameters.ramp(i).setUp(0.0f, 0);
}

// No render may be running here: the current voice is deleted at once, without being retired.
BRPhaseLockedVocoderDSP::~BRPhaseLockedVocoderDSP() { delete voice_.load(); }

void BRPhaseLockedVocoderDSP::publish(std::unique_ptr<Voice> next) {
    std::lock_guard lock(control_);
    // Reserving first means the append after the exchange cannot fail and lose the old voice.
    retired_.reserve(retired_.size() + 1);
    // With sequential consistency on both sides, a hand-over that misses the render's mark
    // guarantees that this render loads the new voice. Weaker orders would let each side miss the
    // other's write.
    if (Voice* old = voice_.exchange(next.release(), std::memory_order_seq_cst)) retired_.emplace_back(old);
    // A render marks itself before it takes the voice, so no mark means none holds a retired one.
    if (!rendering_.load(std::memory_order_seq_cst)) retired_.clear();
}

void BRPhaseLockedVocoderDSP::setUpTable(float* data, std::uint32_t size) {
    auto table = std::make_shared<Table>();
    sp_ftbl_bind(sp, &table->ft, data, data ? size : 0);
    // A null buffer is bound with size 0 and stays unowned.
    table->ft->owns = data != nullptr;
    std::lock_guard lock(control_);
    table_ = std::move(table);
    tableSize_.store(size, std::memory_order_relaxed);
}

void BRPhaseLockedVocoderDSP::init(std::int32_t channels, double rate) {
    BRSoundpipeDSPBase::init(channels, rate);
    deinit();
}

void BRPhaseLockedVocoderDSP::deinit() {
    auto silent = std::make_unique<Voice>();
    {
        // The lock must end before `publish`, which takes the same non-recursive mutex.
        std::lock_guard lock(control_);
        silent->table = table_;
    }
    publish(std::move(silent));
}

void BRPhaseLockedVocoderDSP::start() {
    BRSoundpipeDSPBase::start();
    auto next = std::make_unique<Voice>();
    {
        std::lock_guard lock(control_);
        next->table = table_;
    }
    sp_mincer_create(&next->module);
    sp_mincer_init(sp, next->module, next->table ? next->table->ft : nullptr, kWindowSize);
    // These defaults (0, 1, 1) last only until the first rendered frame, which sets all three.
    float defaults[3];
    parameters.defaults(defaults);
    next->module->time = defaults[0];
    next->module->amp = defaults[1];
    next->module->pitch = defaults[2];
    publish(std::move(next));
}

// Reads the voice without lock or mark, so it must not overlap a hand-over.
bool BRPhaseLockedVocoderDSP::hasModule() const {
    const Voice* v = voice_.load();
    return v && v->module && v->table;
}

void BRPhaseLockedVocoderDSP::process(std::uint32_t frames, std::uint32_t offset) {
    rendering_.store(true, std::memory_order_seq_cst);
    // Loaded once, so a hand-over midway cannot change the voice within a render.
    Voice* v = voice_.load(std::memory_order_seq_cst);
    sp_mincer* m = v && v->table ? v->module : nullptr;
    BRRenderGenerator(*this, parameters, frames, offset, BRGeneratorChannels(*this, 2),
                      isStarted.load(std::memory_order_relaxed) && m, [&](const float* values) {
                          m->time = values[0];
                          m->amp = values[1];
                          m->pitch = values[2];
                          float out = 0.0f;
                          sp_mincer_compute(sp, m, nullptr, &out);
                          return out;
                      });
    // Release order places every use of the voice before the cleared mark; a hand-over that sees
    // false may free it.
    rendering_.store(false, std::memory_order_release);
}

BRDSPBase* createPhaseLockedVocoderDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRPhaseLockedVocoderDSP>(channelCount, sampleRate);
}
