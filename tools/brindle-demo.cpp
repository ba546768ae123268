// The framework's demonstration program: shows what of the framework is built so far.
#include <cstdio>
#include <string>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/foundation/NumberText.hpp"

namespace {
void show(const std::string& name, const std::string& value) {
    std::printf("  %-42s %s\n", name.c_str(), value.c_str());
}
}  // namespace

int main() {
    std::puts("Brindle audio framework");
    std::puts("Built: the platform foundation (errors, notifications, unified log, number text),");
    std::puts("audio formats, a scriptable audio session without a device behind it,");
    std::puts("and the framework's settings, logging, exception trap and value helpers.");
    std::puts("No audio engine, nodes or device output exist yet.");
    std::puts("");
    std::puts("Settings defaults:");
    auto format = BRSettings::audioFormat();
    show("audioFormat", format->description());
    show("sampleRate", swiftDescription(BRSettings::sampleRate()));
    show("channelCount", swiftDescription(BRSettings::channelCount()));
    auto length = BRSettings::bufferLength();
    show("bufferLength (raw, samples, seconds)", swiftDescription(length.rawValue()) + ", " +
                                                     swiftDescription(length.samplesCount()) + ", " +
                                                     swiftDescription(length.duration()));
    show("rampDuration", swiftDescription(BRSettings::rampDuration()));
    show("enableLogging", swiftDescription(BRSettings::enableLogging()));
    show("audioInputEnabled", swiftDescription(BRSettings::audioInputEnabled()));
    show("mixWithOthers", swiftDescription(BRSettings::mixWithOthers()));
    show("computedSessionCategory", BRSettings::computedSessionCategory().description());
    show("computedSessionOptions", BRSettings::computedSessionOptions().description());
    show("appSupportsBackgroundAudio", swiftDescription(BRSettings::appSupportsBackgroundAudio()));
    std::puts("");
    std::puts("A framework log record (written to stderr):");
    std::fflush(stdout);
    BRLog("Brindle demo running at", BRSettings::sampleRate(), "Hz");
    return 0;
}
