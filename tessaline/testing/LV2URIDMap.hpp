/*
 * Gives each distinct URI a small integer, counting up from 1, and finds the URI again from that
 * integer. One mutex guards both directions, and the two LV2 feature structs carry `this` as their
 * handle, so they work only while the object lives.
 */
#pragma once
// The URID map (and unmap) a test host hands to the plug-in and its view.
#include <lv2/urid/urid.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

class URIDMap {
public:
    LV2_URID map(const char* uri) {
        std::lock_guard lock(mutex_);
        // The id is the map's size before the insertion plus one, so the URI with id 1 sits at
        // uris_[0].
        auto [it, added] = ids_.emplace(uri, static_cast<LV2_URID>(ids_.size() + 1));
        if (added) uris_.push_back(it->first);
        return it->second;
    }
    const char* unmap(LV2_URID id) {
        std::lock_guard lock(mutex_);
        return id > 0 && id <= uris_.size() ? uris_[id - 1].c_str() : nullptr;
    }
    LV2_URID_Map mapFeature{this, [](LV2_URID_Map_Handle h, const char* uri) { return static_cast<URIDMap*>(h)->map(uri); }};
    LV2_URID_Unmap unmapFeature{this,
                                [](LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<URIDMap*>(h)->unmap(id); }};

private:
    std::mutex mutex_;
    std::map<std::string, LV2_URID> ids_;
    std::vector<std::string> uris_;
};
