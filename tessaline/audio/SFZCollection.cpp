/*
 * Builds the two kinds of sound list from a bundle found by its identifier, and searches them in
 * list order. The database kind turns the table's rows into entries through `fromRow`; the folder
 * kind makes them from sorted file paths. Both factories fill a new object step by step and return
 * null at the first failed step, so a caller never gets a half-built collection.
 */
#include "tessaline/audio/SFZCollection.hpp"

#include <algorithm>

#include "platform/foundation/NSBundle.hpp"
#include "tessaline/audio/ASCIIText.hpp"
#include "tessaline/audio/DBFileReader.hpp"

std::optional<SFZDefinition> SFZDefinition::fromRow(const std::vector<std::string>& row, const std::string& sfzFolder) {
    // Fields past the third are ignored; an empty path or name is accepted.
    if (row.size() <= 2) return std::nullopt;
    const auto id = parseDecimalInt64(row[0]);
    if (!id) return std::nullopt;
    SFZDefinition d;
    d.id = *id;
    // URL folds a doubled or trailing slash: an empty path names the folder itself.
    d.url = URL::fileURLWithPath(sfzFolder + "/" + row[1]);
    d.name = row[2];
    return d;
}

// The result points into the collection's own list, so it must not outlive the collection.
const SFZDefinition* sfzWithID(const SFZCollection& collection, std::int64_t id) {
    for (const SFZDefinition& d : collection.sfzs())
        if (d.id == id) return &d;
    return nullptr;
}

const SFZDefinition* sfzWithName(const SFZCollection& collection, const std::string& name) {
    for (const SFZDefinition& d : collection.sfzs())
        if (d.name == name) return &d;
    return nullptr;
}

std::shared_ptr<SFZCollectionFromDB> SFZCollectionFromDB::create(const std::string& bundleID,
                                                                  const std::string& pathToSFZs,
                                                                  const std::string& pathToTSV) {
    std::shared_ptr<SFZCollectionFromDB> c(new SFZCollectionFromDB());
    c->bundleID_ = bundleID;
    c->pathToSFZs_ = pathToSFZs;
    c->pathToTSV_ = pathToTSV;
    const auto bundle = NSBundle::bundleWithIdentifier(bundleID);
    if (!bundle) return nullptr;
    const auto url = bundle->urlForResource(pathToTSV, "");
    if (!url) return nullptr;
    c->dbURL_ = *url;
    const auto rows = DBFileReader::read(*url);
    if (!rows) return nullptr;
    // Row 0 is taken as the header whatever it holds; a row that `fromRow` refuses is dropped and
    // the others stay.
    for (std::size_t i = 1; i < rows->size(); ++i)
        if (auto d = SFZDefinition::fromRow((*rows)[i], pathToSFZs)) c->sfzs_.push_back(std::move(*d));
    return c;
}

std::shared_ptr<SFZCollectionFromBundle> SFZCollectionFromBundle::create(const std::string& bundleID,
                                                                         const std::string& path) {
    std::shared_ptr<SFZCollectionFromBundle> c(new SFZCollectionFromBundle());
    c->bundleID_ = bundleID;
    c->path_ = path;
    const auto bundle = NSBundle::bundleWithIdentifier(bundleID);
    if (!bundle) return nullptr;
    auto paths = bundle->pathsForResourcesOfType("sfz", path);
    // Ids are positions in this order, so they don't depend on how the bundle lists its files; a
    // new file shifts the ids of those after it.
    std::sort(paths.begin(), paths.end());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SFZDefinition d;
        d.id = static_cast<std::int64_t>(i);
        d.url = URL::fileURLWithPath(paths[i]);
        d.name = d.url.deletingPathExtension().lastPathComponent();
        c->sfzs_.push_back(std::move(d));
    }
    return c;
}
