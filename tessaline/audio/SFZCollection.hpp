#pragma once
// The instrument's sounds as lists of SFZ files: from the sound database (stable ids, names) or
// from every SFZ file of a bundle folder (ids are sorted positions). Construction fails silently:
// no collection means no sound can be found.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.hpp"

struct SFZDefinition {
    std::int64_t id = 0;
    URL url;
    std::string name;

    // More than two fields and a whole-number first field ("+5" counts); nothing otherwise. The
    // path is the folder, "/" and the second field.
    static std::optional<SFZDefinition> fromRow(const std::vector<std::string>& row, const std::string& sfzFolder);
};

class SFZCollection {
public:
    virtual ~SFZCollection() = default;
    virtual const std::vector<SFZDefinition>& sfzs() const = 0;
};

// The first entry with that id or that name, or nothing.
const SFZDefinition* sfzWithID(const SFZCollection& collection, std::int64_t id);
const SFZDefinition* sfzWithName(const SFZCollection& collection, const std::string& name);

class SFZCollectionFromDB : public SFZCollection {
public:
    // `pathToTSV` is the table's resource name with its extension; `pathToSFZs` the absolute
    // folder the table's paths are relative to.
    static std::shared_ptr<SFZCollectionFromDB> create(const std::string& bundleID, const std::string& pathToSFZs,
                                                       const std::string& pathToTSV);

    const std::vector<SFZDefinition>& sfzs() const override { return sfzs_; }
    const URL& dbURL() const { return dbURL_; }
    const std::string& pathToTSV() const { return pathToTSV_; }
    const std::string& pathToSFZs() const { return pathToSFZs_; }
    const std::string& bundleID() const { return bundleID_; }

private:
    SFZCollectionFromDB() = default;
    URL dbURL_;
    std::string pathToTSV_, pathToSFZs_, bundleID_;
    std::vector<SFZDefinition> sfzs_;
};

class SFZCollectionFromBundle : public SFZCollection {
public:
    static std::shared_ptr<SFZCollectionFromBundle> create(const std::string& bundleID, const std::string& path);

    const std::vector<SFZDefinition>& sfzs() const override { return sfzs_; }
    const std::string& bundleID() const { return bundleID_; }
    const std::string& path() const { return path_; }

private:
    SFZCollectionFromBundle() = default;
    std::string bundleID_, path_;
    std::vector<SFZDefinition> sfzs_;
};
