/*
 * `SetUp` makes a uniquely named folder that `TearDown` deletes with all its contents, and `at`,
 * `write` and `hiddenFiles` work inside it. The remaining helpers turn files, captured logs and
 * thrown errors into plain values that a test can compare. A fixture that overrides `SetUp` or
 * `TearDown` has to call the base version, since `dir_` is empty until then.
 */
#pragma once
// Small audio files made in code, in a folder of their own per test, and log searching.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "brindle/audiofile/BRAudioFile.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/UUID.hpp"

class BRAudioFileTestBase : public ::testing::Test {
protected:
    using Channels = BRAudioFile::FloatChannelData;

    void SetUp() override {
        // The UUID keeps tests that run at the same time out of each other's folders.
        dir_ = NSTemporaryDirectory() + "files-" + UUID().uuidString();
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    URL at(const std::string& name) const { return URL::fileURLWithPath(dir_ + "/" + name); }

    // The casts to a 64-bit integer fix the type stored for each number in the settings.
    static AVAudioSettings pcm(double rate, int channels, int bits = 32, bool isFloat = true) {
        return {{AVFormatIDKey, std::int64_t{kAudioFormatLinearPCM}},
                {AVSampleRateKey, rate},
                {AVNumberOfChannelsKey, std::int64_t{channels}},
                {AVLinearPCMBitDepthKey, std::int64_t{bits}},
                {AVLinearPCMIsFloatKey, isFloat}};
    }

    // Writes the channels at the rate into `name` (its extension picks the container).
    URL write(const std::string& name, const Channels& channels, double rate = 44100, int bits = 32,
              bool isFloat = true) const {
        URL url = at(name);
        auto file = AVAudioFile::forWriting(url, pcm(rate, static_cast<int>(channels.size()), bits, isFloat));
        // The first channel sets the frame count, so there must be at least one channel and none
        // may be longer than the first.
        auto frames = static_cast<AVAudioFrameCount>(channels[0].size());
        auto b = AVAudioPCMBuffer::create(file->processingFormat(), frames);
        // Samples are given as floats whatever `bits` and `isFloat` say; those describe the file,
        // and the buffer uses its processing format.
        for (std::size_t c = 0; c < channels.size(); ++c) std::copy(channels[c].begin(), channels[c].end(), b->floatChannelData()[c]);
        // A new buffer has room for `frames` but a length of 0, so without this line nothing would
        // be written.
        b->setFrameLength(frames);
        file->write(*b);
        return url;
    }

    // A file that cannot be opened gives an empty string, the same as an empty file.
    static std::string bytes(const URL& url) {
        std::ifstream in(url.path(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Names in the test's folder that start with a dot: what a write in progress leaves.
    std::vector<std::string> hiddenFiles() const {
        // The order of directory entries is unspecified, so sort the result before comparing it
        // with more than one name.
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            if (e.path().filename().string().front() == '.') out.push_back(e.path().filename());
        return out;
    }

    static Channels samples(BRAudioFile& file) { return file.floatChannelData().value_or(Channels{}); }

    static bool logged(const OSLogCapture& capture, const std::string& text) {
        auto m = capture.messages();
        // Matches part of a message, so a test can leave out text that varies, such as the format
        // after "Recording using format ".
        return std::any_of(m.begin(), m.end(), [&](const std::string& s) { return s.find(text) != std::string::npos; });
    }
    // The indices of the records holding each text, in the order given (-1 when missing).
    static std::vector<int> positions(const OSLogCapture& capture, const std::vector<std::string>& texts) {
        auto m = capture.messages();
        std::vector<int> out;
        for (const auto& t : texts) {
            int found = -1;
            // Stops at the first match, so a text logged at records 2 and 5 gives 2.
            for (int i = 0; i < static_cast<int>(m.size()); ++i)
                if (m[i].find(t) != std::string::npos) { found = i; break; }
            out.push_back(found);
        }
        return out;
    }

    // Returns an empty domain and code 0 when nothing is thrown, so a comparison with a real
    // domain then fails. Exceptions other than NSError pass through to the test.
    template <class F>
    static std::pair<std::string, std::int64_t> errorOf(F&& f) {
        try {
            f();
        } catch (const NSError& e) {
            return {e.domain(), e.code()};
        }
        return {"", 0};
    }

    std::string dir_;
};
