/*
 * `refusal` checks the two rates first and then the length from `convertedLength`, and returns a
 * sentence that names the limit that was broken.
 */
#include "brindle/audiofile/BRRateConversion.hpp"

#include <cmath>

namespace BRRateConversion {
namespace {
std::string hertz(double rate) {
    std::string text = std::to_string(rate);
    // `999.990000` becomes `999.99`. In `44100.000000` the dot stops the trimming, so the zeros of
    // the whole number stay.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text + " Hz";
}
}  // namespace

double convertedLength(std::int64_t frames, double fromRate, double toRate) {
    // 100 frames from 44100 to 1000 Hz are 2.27, so 3.
    return std::ceil(static_cast<double>(frames) * toRate / fromRate);
}

std::optional<std::string> refusal(double fromRate, std::int64_t frames, double toRate) {
    // NaN differs even from itself, so it goes on to the checks below.
    if (fromRate == toRate) return std::nullopt;
    // Written so that NaN is refused too.
    for (double rate : {fromRate, toRate})
        if (!(rate >= minimumRate) || !std::isfinite(rate))
            return "A sample rate of " + hertz(rate) + " cannot be converted: the lowest is " + hertz(minimumRate) + ".";
    if (!(convertedLength(frames, fromRate, toRate) < static_cast<double>(maximumFrames)))
        return "The converted audio would have " + std::to_string(maximumFrames) + " frames or more.";
    return std::nullopt;
}
}  // namespace BRRateConversion
