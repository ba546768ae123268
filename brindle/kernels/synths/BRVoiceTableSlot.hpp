#pragma once
// A wave table the polyphonic kernels share among their notes, and its hand-over. The control
// thread makes a new table and writes its points; the render thread takes it up at its next
// segment, and notes that start from then on read it. A note keeps the table it started with, so
// a replaced table lives while a note still reads it, and is freed on the control thread (at the
// next replacement, or with the slot) once the render thread has let it go and no note holds it.
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/audiotoolbox/TakePending.hpp"
#include "platform/soundpipe/sp_base.hpp"

struct BRVoiceTable {
    sp_ftbl* ft = nullptr;
    std::atomic<int> users{0};         // notes reading it (changed on the render thread)
    std::atomic<bool> retired{false};  // no note will start on it any more
};

class BRVoiceTableSlot {
public:
    BRVoiceTableSlot() = default;
    ~BRVoiceTableSlot() {
        for (BRVoiceTable* t : tables_) free(t);
    }
    BRVoiceTableSlot(const BRVoiceTableSlot&) = delete;
    BRVoiceTableSlot& operator=(const BRVoiceTableSlot&) = delete;

    // Control thread.
    void setUp(sp_data* sp, std::uint32_t size) {
        collect();
        auto* t = new BRVoiceTable;
        sp_ftbl_create(sp, &t->ft, size);
        tables_.push_back(t);
        latest_ = t;
        // A table the render thread never took up is not read by anyone.
        if (BRVoiceTable* skipped = pending_.exchange(t, std::memory_order_acq_rel))
            skipped->retired.store(true, std::memory_order_release);
    }
    void write(std::uint32_t index, float value) {
        if (latest_ && index < latest_->ft->size) latest_->ft->tbl[index] = value;
    }
    std::uint32_t size() const { return latest_ ? static_cast<std::uint32_t>(latest_->ft->size) : 0; }
    // Tables kept alive, the current one included (for tests).
    std::size_t liveTables() const { return tables_.size(); }

    // Render thread: at the start of a segment.
    void takeUp() {
        BRVoiceTable* t = takePending<BRVoiceTable*>(pending_, nullptr);
        if (!t) return;
        if (current_) current_->retired.store(true, std::memory_order_release);
        current_ = t;
    }
    // A starting note binds the current table (null when none was sent yet).
    BRVoiceTable* bind() {
        if (current_) current_->users.fetch_add(1, std::memory_order_relaxed);
        return current_;
    }
    static void unbind(BRVoiceTable*& t) {
        if (t) t->users.fetch_sub(1, std::memory_order_release);
        t = nullptr;
    }

private:
    void collect() {
        std::erase_if(tables_, [](BRVoiceTable* t) {
            if (!t->retired.load(std::memory_order_acquire) || t->users.load(std::memory_order_acquire) != 0)
                return false;
            free(t);
            return true;
        });
    }
    static void free(BRVoiceTable* t) {
        sp_ftbl_destroy(&t->ft);
        delete t;
    }

    std::vector<BRVoiceTable*> tables_;  // control thread
    BRVoiceTable* latest_ = nullptr;      // control thread: the one points go to
    std::atomic<BRVoiceTable*> pending_{nullptr};
    BRVoiceTable* current_ = nullptr;  // render thread
};
