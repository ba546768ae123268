/*
 * Generates the raw waves STK reads, keeps them in a temporary folder, and sets STK's process-wide
 * state. `BRSTKMake` holds the lock while it calls `BRSTKSetUp`, which takes no lock itself, so
 * another caller must hold it too. Folder errors are caught here and become a log line and a false
 * result.
 */
#include "brindle/kernels/stk/BRSTKSupport.hpp"

#include <cmath>

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/UUID.hpp"

namespace {
// Stores the high byte first whatever the machine's own order: -32767 is 0x8001, written as 0x80,
// 0x01. The value must fit 16 bits, as 32767 times a sine does.
void bigEndian(std::string& bytes, double value) {
    const auto sample = static_cast<std::int16_t>(std::trunc(value));
    const auto u = static_cast<std::uint16_t>(sample);
    bytes.push_back(static_cast<char>(u >> 8));
    bytes.push_back(static_cast<char>(u & 0xff));
}
}  // namespace

std::mutex& BRSTKLock() {
    static std::mutex lock;
    return lock;
}

void BRSTKLogFailure(const std::string& what) { NSLog("STK could not build an instrument: " + what); }

void BRSTKSetUp(double sampleRate, const std::string* rawwavePath) {
    // STK prints its own complaints too; the log line above is the kernel's.
    stk::Stk::printErrors(false);
    // A rate of 0 or below leaves the present one standing.
    if (sampleRate > 0 && stk::Stk::sampleRate() != sampleRate) stk::Stk::setSampleRate(sampleRate);
    if (rawwavePath) stk::Stk::setRawwavePath(*rawwavePath);
}

std::string BRSineWaveRawBytes() {
    std::string bytes;
    for (int i = 0; i < 1024; ++i) bigEndian(bytes, 32767.0 * std::sin(2.0 * M_PI * i / 1024.0));
    return bytes;
}

std::string BRHalfWaveBlankRawBytes() {
    std::string bytes;
    // One sine cycle spans 128 samples, so its absolute value gives two humps, peaking at 32 and
    // 96.
    for (int i = 0; i < 256; ++i) bigEndian(bytes, i < 128 ? 32767.0 * std::fabs(std::sin(2.0 * M_PI * i / 128.0)) : 0.0);
    return bytes;
}

bool BRRawWaveFolder::create(std::span<const BRRawWave> files) {
    remove();
    auto& fm = FileManager::defaultManager();
    const std::string path = NSTemporaryDirectory() + UUID().uuidString();
    try {
        fm.createDirectory(path, true);
    } catch (const NSError& error) {
        // The folder as a directory URL, as the message has always shown it.
        NSLog("Failed to create temporary directory at path file://" + path + "/" +
              " with error " + error.description());
        return false;
    }
    // Recorded before the files are written, so `remove` still finds the folder if a write fails.
    path_ = path;
    if (files.empty() || fm.fileExists(path + "/" + files.front().name)) return true;
    for (const BRRawWave& file : files) {
        try {
            fm.writeFileAtomically(path + "/" + file.name, file.bytes);
        } catch (const NSError& error) {
            NSLog("Failed to write raw wave " + path + "/" + file.name + " with error " + error.description());
            return false;
        }
    }
    return true;
}

void BRRawWaveFolder::remove() {
    if (path_.empty()) return;
    try {
        FileManager::defaultManager().removeItem(path_);
    } catch (const NSError&) {
        // Gone already: nothing to clean.
    }
    path_.clear();
}
