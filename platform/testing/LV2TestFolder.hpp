#pragma once
// A folder of LV2 bundles that $LV2_PATH points at while it lives (the earlier value comes back
// after): system bundles linked in by name, and bundles written from text.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/UUID.hpp"

class LV2TestFolder {
public:
    LV2TestFolder() : path_(std::filesystem::path(NSTemporaryDirectory()) / ("lv2-" + UUID().uuidString())) {
        std::filesystem::create_directories(path_);
        if (const char* old = std::getenv("LV2_PATH")) previous_ = old;
        setenv("LV2_PATH", path_.c_str(), 1);
    }
    ~LV2TestFolder() {
        if (previous_) setenv("LV2_PATH", previous_->c_str(), 1);
        else unsetenv("LV2_PATH");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    LV2TestFolder(const LV2TestFolder&) = delete;
    LV2TestFolder& operator=(const LV2TestFolder&) = delete;

    // Links /usr/lib/lv2/<bundle> (for example "mda.lv2") into the folder.
    // Throws when the system lacks it (scripts/bootstrap installs the packages).
    void link(const std::string& bundle) {
        const auto target = std::filesystem::path("/usr/lib/lv2") / bundle;
        if (!std::filesystem::is_directory(target))
            throw std::runtime_error("LV2 bundle " + target.string() + " is not installed");
        std::filesystem::create_directory_symlink(target, path_ / bundle);
    }
    void unlink(const std::string& bundle) { std::filesystem::remove(path_ / bundle); }
    // A bundle of a manifest and one plug-in description, both Turtle.
    void write(const std::string& bundle, const std::string& manifest, const std::string& plugin) {
        std::filesystem::create_directories(path_ / bundle);
        std::ofstream(path_ / bundle / "manifest.ttl") << manifest;
        std::ofstream(path_ / bundle / "plugin.ttl") << plugin;
    }
    // A mono audio plug-in http://example.org/brindle/<name>, named <name>, whose binary is missing;
    // `extra` adds Turtle to its description (a required feature, another port).
    void writeMonoPlugin(const std::string& name, const std::string& extra = "") {
        const std::string uri = "<http://example.org/brindle/" + name + ">";
        write(name + ".lv2",
              "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n" +
                  uri + " a lv2:Plugin ; lv2:binary <missing.so> ; rdfs:seeAlso <plugin.ttl> .\n",
              "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix doap: <http://usefulinc.com/ns/doap#> .\n" + uri +
                  " a lv2:Plugin ; doap:name \"" + name + "\" ; " + extra +
                  " lv2:port [ a lv2:AudioPort, lv2:InputPort ; lv2:index 0 ; lv2:symbol \"in\" ; lv2:name \"In\" ] ,"
                  " [ a lv2:AudioPort, lv2:OutputPort ; lv2:index 1 ; lv2:symbol \"out\" ; lv2:name \"Out\" ] .\n");
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::optional<std::string> previous_;
};
