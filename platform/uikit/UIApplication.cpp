/*
 * Starts the desktop's opener program with an address and reports success or failure to the
 * completion, logging failures.
 */
#include "platform/uikit/UIApplication.hpp"

#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/uikit/DesktopProgram.hpp"

void UIApplication::open(const std::string& url, std::function<void(bool)> completion) {
    // Calling an empty std::function throws, so a do-nothing one takes its place.
    if (!completion) completion = [](bool) {};
    // An address that begins with "-" would read as an option.
    if (url.empty() || url.front() == '-') {
        NSLog("Cannot open \"" + url + "\": not an address");
        // Queued rather than called directly, so the completion runs on the main queue whichever
        // thread called.
        DispatchQueue::main().async([completion = std::move(completion)] { completion(false); });
        return;
    }
    DesktopProgram::start({openProgram, url}, [url, completion = std::move(completion)](const std::string& problem) {
        if (!problem.empty()) NSLog("Cannot open " + url + ": " + problem);
        completion(problem.empty());
    });
}
