#pragma once
// Stand-in for the usage-and-crash-report client: it records that it was started, with which
// application secret and services, and reports nothing anywhere. Like the client it stands for,
// it is configured once per process; later starts are ignored.
#include <mutex>
#include <optional>
#include <string>

class CrashReportClient {
public:
    enum Service : unsigned { crashes = 1u << 0, analytics = 1u << 1 };
    struct Start {
        std::string appSecret;
        unsigned services = 0;
    };

    static void start(const std::string& appSecret, unsigned services);
    static std::optional<Start> started();
    // Tests: forget the start.
    static void reset();
};
