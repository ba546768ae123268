#pragma once
// Turns one audio file into another of a different format. The path is chosen from the two URLs'
// extensions: compressed to compressed through the platform's M4A export; uncompressed to
// compressed through the asset reader and writer (AAC in M4A, or PCM when the format word names a
// PCM container); anything to WAVE, AIFF or CAF through the extended audio files, on the caller's
// thread. The outcome arrives in the completion handler, called exactly once per `start`: with no
// error on success, else with the converter's error (domain `errorDomain`, code 1, the message as
// localized description) or the platform object's own.
// The output is written under a hidden name beside the output URL and renamed over it only once it
// is complete: a conversion that fails, is cancelled or is killed leaves an existing file as it was.
// Rate changes are held to the limits of BRRateConversion.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.hpp"
#include "platform/foundation/URL.hpp"

class AVAssetReader;
class BRFileReplacement;

class BRConverter {
public:
    using CompletionHandler = std::function<void(std::optional<NSError>)>;

    // A bit rate that never goes below 64000 bits per second, however it is stored.
    class BitRate {
    public:
        static constexpr std::uint32_t minimum = 64000;
        constexpr BitRate() = default;
        constexpr BitRate(std::uint32_t value) : value_(clamped(value)) {}
        BitRate& operator=(std::uint32_t value) {
            value_ = clamped(value);
            return *this;
        }
        BitRate& operator+=(std::uint32_t d) { return *this = value_ + d; }
        BitRate& operator-=(std::uint32_t d) { return *this = d > value_ ? 0 : value_ - d; }
        BitRate& operator*=(std::uint32_t f) { return *this = value_ * f; }
        BitRate& operator/=(std::uint32_t d) { return *this = d == 0 ? value_ : value_ / d; }
        constexpr operator std::uint32_t() const { return value_; }

    private:
        static constexpr std::uint32_t clamped(std::uint32_t value) { return value < minimum ? minimum : value; }
        std::uint32_t value_ = 128000;
    };

    struct Options {
        // Every field initialised, so `Options{.bitRate = 96000}` names only what it sets.
        std::optional<std::string> format{};  // used as given, not lower-cased
        std::optional<double> sampleRate{};
        std::optional<std::uint32_t> bitDepth{};
        BitRate bitRate{};
        std::optional<std::uint32_t> channels{};
        std::optional<bool> isInterleaved{};
        bool eraseFile = true;
    };

    static const std::string errorDomain;

    BRConverter(URL inputURL, URL outputURL, std::optional<Options> options = std::nullopt);
    virtual ~BRConverter() = default;

    static const std::vector<std::string>& inputFormats();
    static const std::vector<std::string>& outputFormats();

    virtual const std::optional<URL>& inputURL() const { return inputURL_; }
    virtual void setInputURL(std::optional<URL> url) { inputURL_ = std::move(url); }
    virtual const std::optional<URL>& outputURL() const { return outputURL_; }
    virtual void setOutputURL(std::optional<URL> url) { outputURL_ = std::move(url); }
    virtual const std::optional<Options>& options() const { return options_; }
    virtual void setOptions(std::optional<Options> options) { options_ = std::move(options); }
    // The asset reader of the latest asset-path conversion.
    virtual const std::shared_ptr<AVAssetReader>& reader() const { return reader_; }

    virtual void start(CompletionHandler completionHandler = nullptr);

    // A URL counts as compressed by its extension alone.
    static bool isCompressed(const URL& url);

protected:
    virtual void convertAsset(CompletionHandler completionHandler);
    virtual void convertCompressed(CompletionHandler completionHandler);
    virtual void convertToPCM(CompletionHandler completionHandler);

private:
    // The format word: `format`, else the output URL's extension lower-cased.
    std::string formatWord() const;
    // Where the output is to be written, when `eraseFile` allows it; null (after reporting) when not.
    std::shared_ptr<BRFileReplacement> prepareOutput(const Options& options, bool announce,
                                                     const CompletionHandler& completionHandler) const;

    std::optional<URL> inputURL_;
    std::optional<URL> outputURL_;
    std::optional<Options> options_;
    std::shared_ptr<AVAssetReader> reader_;
};
