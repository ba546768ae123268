#pragma once
// What the presets tests stand on: a throw-away shared container that $TESSALINE_CONTAINER points
// at while the fixture lives, small banks made in code, and factory bank files for an assets
// fixture: "Beta" numbered 0, "Gamma" 1, "Alpha" 2 (written in the order 2, 0, 1) and a broken one.
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/UUID.hpp"
#include "tessaline/presets/FileConstants.hpp"
#include "tessaline/presets/PresetBank.hpp"
#include "tessaline/testing/AssetsBundleFixture.hpp"

struct ContainerFixture : TemporarySettingFolder {
    ContainerFixture() : TemporarySettingFolder("TESSALINE_CONTAINER", "container-", FileConstants::resetSharedContainerPath) {}
    ~ContainerFixture() {
        // A test may leave the banks folder read-only.
        std::error_code ec;
        std::filesystem::permissions(root / "PresetBanks", std::filesystem::perms::owner_all, ec);
    }

    std::string read(const std::string& relative) const {
        std::ifstream in(root / relative, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    bool exists(const std::string& relative) const { return std::filesystem::exists(root / relative); }
    // Every file below the container, relative, with its bytes.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file()) {
                const std::string relative = std::filesystem::relative(entry.path(), root).string();
                all[relative] = read(relative);
            }
        return all;
    }
};

// Writes fail while it lives: the folder is read-only and, since root ignores that, files may not
// grow past a few kilobytes (larger writes fail as on a full disk).
struct FailingWrites {
    std::filesystem::path folder;
    rlimit before{};
    explicit FailingWrites(std::filesystem::path f) : folder(std::move(f)) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit small = before;
        small.rlim_cur = 2048;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FailingWrites() {
        setrlimit(RLIMIT_FSIZE, &before);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    }
};

// A preset with a fixed uid and one parameter value.
inline InstrumentPreset fixturePreset(const std::string& name, const std::string& uid, float volume = 0.5f) {
    InstrumentPreset p(name);
    p.uid = uid;
    p.originalUid = uid;
    p.parameterValues.push_back(std::make_shared<const ParameterValuePair>("tessalinevolumeControl", volume));
    return p;
}

// A bank of presets named after it ("Alpha 0", "Alpha 1" …), uids "<name>-<i>".
inline PresetBank fixtureBank(const std::string& name, std::optional<std::uint8_t> number, const std::string& uuid,
                              int presets = 2) {
    PresetBank bank(UUID::fromString(uuid), name, {}, number);
    for (int i = 0; i < presets; ++i)
        bank.presets.push_back(fixturePreset(name + " " + std::to_string(i), name + "-" + std::to_string(i)));
    return bank;
}

inline const std::string kAlphaID = "00000000-0000-4000-8000-0000000000A1";
inline const std::string kBetaID = "00000000-0000-4000-8000-0000000000B2";
inline const std::string kGammaID = "00000000-0000-4000-8000-0000000000C3";

inline void writeFactoryBanks(const AssetsBundleFixture& assets) {
    assets.write("PresetBanks/Alpha.t2000.bank.json", fixtureBank("Alpha", 2, kAlphaID).json().dump());
    assets.write("PresetBanks/Beta.t2000.bank.json", fixtureBank("Beta", 0, kBetaID).json().dump());
    assets.write("PresetBanks/Gamma.t2000.bank.json", fixtureBank("Gamma", 1, kGammaID).json().dump());
    assets.write("PresetBanks/Broken.t2000.bank.json", "{\"name\": \"Broken\", \"presets\": [");
}
