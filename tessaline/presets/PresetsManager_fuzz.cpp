// A bank file as the store meets it: in the shared container, read strictly or else leniently,
// loaded (and rewritten when lenient) by a presets manager, then imported as a bank and as a
// preset from outside the container. Every input gets a fresh container.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/foundation/URL.hpp"
#include "platform/testing/FuzzInput.hpp"
#include "tessaline/presets/DiskManager.hpp"
#include "tessaline/presets/PresetBank.hpp"
#include "tessaline/presets/PresetsManager.hpp"
#include "tessaline/testing/FuzzContainer.hpp"

namespace fs = std::filesystem;

namespace {
fs::path container;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    container = useFuzzContainer("fuzz-container");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxFuzzInput) return -1;
    OSLogCapture quiet;
    std::error_code ec;
    fs::remove_all(container, ec);
    fs::create_directories(container / DiskManager::banksFolder, ec);
    const std::string name = std::string(DiskManager::banksFolder) + "/Fuzz." + "t2000.bank.json";
    writeFuzzInput("fuzz-container/" + name, data, size);
    const std::string outside = writeFuzzInput("fuzz-import.json", data, size);

    (void)PresetBank::fromJSONData(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)DiskManager().readStoredFile(name);
    PresetsManager manager;
    (void)manager.allPresets();
    (void)manager.importBank(URL::fileURLWithPath(outside));
    if (!manager.banksLoaded.empty()) (void)manager.importPreset(URL::fileURLWithPath(outside), manager.banksLoaded.front());
    return 0;
}
