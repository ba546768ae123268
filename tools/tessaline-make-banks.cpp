// Writes the factory banks of the sound-assets bundle from their table: one
// "<name>.t2000.bank.json" per bank in <assets>/PresetBanks, replacing what is there.
// Usage: tessaline-make-banks <assets folder>   (scripts run it on assets/Tessaline_Assets)
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSError.hpp"
#include "tessaline/presets/DiskManager.hpp"
#include "tessaline/presets/FactoryBankTable.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <assets folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / DiskManager::banksFolder;
    try {
        FileManager::defaultManager().createDirectory(folder.string(), true);
        for (const auto& bank : factoryBankTable()) {
            const auto path = folder / factoryBankFileName(bank);
            FileManager::defaultManager().writeFileAtomically(path.string(), factoryBankFileText(bank));
            std::printf("%s: %zu presets\n", path.c_str(), bank.presets.size());
        }
    } catch (const NSError& e) {
        std::fprintf(stderr, "%s\n", e.localizedDescription().c_str());
        return 1;
    }
    return 0;
}
