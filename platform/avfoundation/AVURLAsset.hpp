#pragma once
// The asset over a URL. Asset options are not taken (callers pass none).
#include <memory>

#include "platform/avfoundation/AVAsset.hpp"

class AVURLAsset : public AVAsset {
public:
    explicit AVURLAsset(const URL& url) : AVAsset(url) {}
    static std::shared_ptr<AVURLAsset> URLAssetWithURL(const URL& url) { return std::make_shared<AVURLAsset>(url); }
};
