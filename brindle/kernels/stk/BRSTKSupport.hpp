#pragma once
// What the STK kernels share. STK's sample rate and raw-wave path belong to the whole process, and
// STK keeps a process-wide list of the objects it tells of rate changes, so kernels set them, and
// build and free their instruments, only off the render thread and under one lock; the rate is
// set only when it differs, so a kernel initialised while another renders does not disturb it.
// STK's exceptions never escape: an instrument STK cannot build (its raw waves unreadable) gives
// one log line and none.
//
// Raw waves (16-bit signed big-endian samples, no header) are written into a fresh folder in the
// process's temporary folder; each kernel removes its own folder when it makes a new one and when
// it is destroyed (STK reads them only while building an instrument).
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include <stk/Stk.h>

std::mutex& BRSTKLock();

// Frees an STK object under the lock.
struct BRSTKDeleter {
    template <class T>
    void operator()(T* object) const {
        std::lock_guard lock(BRSTKLock());
        delete object;
    }
};
template <class T>
using BRSTKPointer = std::unique_ptr<T, BRSTKDeleter>;

// Sets the process-wide rate (when it differs) and, when given, the raw-wave path, then builds an
// instrument; nothing, with one log line, when STK refuses.
template <class T, class... Arguments>
BRSTKPointer<T> BRSTKMake(double sampleRate, const std::string* rawwavePath, Arguments... arguments);

// One raw-wave file to write: its name and bytes.
struct BRRawWave {
    const char* name;
    std::string_view bytes;
};

// "sinewave.raw": 1024 samples of 32767 sin(2 pi i / 1024); "fwavblnk.raw": 256 samples, the first
// 128 of 32767 |sin(2 pi i / 128)|, the rest 0; both truncated toward zero.
std::string BRSineWaveRawBytes();
std::string BRHalfWaveBlankRawBytes();

class BRRawWaveFolder {
public:
    BRRawWaveFolder() = default;
    ~BRRawWaveFolder() { remove(); }
    BRRawWaveFolder(const BRRawWaveFolder&) = delete;
    BRRawWaveFolder& operator=(const BRRawWaveFolder&) = delete;

    // Removes the folder made before, makes a fresh one and writes the files (each atomically)
    // unless the first already exists there. False, after one log line, when either fails.
    bool create(std::span<const BRRawWave> files);
    void remove();
    // Without a trailing separator; empty when there is no folder.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// --- implementation ---

void BRSTKLogFailure(const std::string& what);
void BRSTKSetUp(double sampleRate, const std::string* rawwavePath);

template <class T, class... Arguments>
BRSTKPointer<T> BRSTKMake(double sampleRate, const std::string* rawwavePath, Arguments... arguments) {
    std::unique_lock lock(BRSTKLock());
    BRSTKSetUp(sampleRate, rawwavePath);
    try {
        T* made = new T(arguments...);
        lock.unlock();
        return BRSTKPointer<T>(made);
    } catch (const std::exception& error) {
        lock.unlock();
        BRSTKLogFailure(error.what());
    }
    return nullptr;
}
