#pragma once
// A new version of a file, written under a fresh hidden name in the target's folder and renamed
// over the target only once it is complete, so a failed, cancelled or killed run leaves the old
// file as it was. Dropped without `commit`, whatever was written under the hidden name is removed.
#include "platform/foundation/URL.hpp"

class BRFileReplacement {
public:
    // Picks a name beside `target` at which nothing exists yet; creates nothing.
    explicit BRFileReplacement(URL target);
    ~BRFileReplacement();
    BRFileReplacement(const BRFileReplacement&) = delete;
    BRFileReplacement& operator=(const BRFileReplacement&) = delete;

    const URL& targetURL() const { return target_; }
    // Where the writer is to make the new file.
    const URL& temporaryURL() const { return temporary_; }

    // Throws NSError (NSCocoaErrorDomain) when what is at the target could not be replaced: a
    // folder, or a file in a folder that cannot be written.
    void checkReplaceable() const;
    // Syncs the new file, gives it the old file's permissions and renames it over the target.
    // Throws NSError (NSCocoaErrorDomain) when it cannot; the old file is then untouched and the
    // new one removed.
    void commit();

private:
    URL target_;
    URL temporary_;
    bool committed_ = false;
};
