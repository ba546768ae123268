/*
 * Turns log calls and platform status codes into single records of the unified log. `BRLog` checks
 * the switch, collects its arguments in a `BRLogRecord` and hands it to `BRLogFinish`, which
 * shortens the function signature and passes everything to `BRLogWrite`. `CheckError` goes to
 * `BRLogWrite` directly with a fixed function name. `BRLogWrite` does not look at the switch
 * itself, so its callers have to. Handles and status names are held through static references,
 * which have no destructor to run at exit.
 */
#include "brindle/internals/BRLog.hpp"

#include <map>

#include "brindle/internals/BRSettings.hpp"

namespace {
const os_log_t& makeHandle(const std::string& category) { return os_log_create_lasting(BRLogSubsystem, category); }

// Gives "F.swift" for "/src/deep/F.swift" and the whole text when there is no slash. The result is
// a view into the argument, so it is valid only as long as the argument's characters are.
std::string_view lastPathComponent(std::string_view path) {
    auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Never destroyed, like the handles: a thread may log a status while the process's statics go.
const std::map<OSStatus, std::string>& statusNames() {
    static const auto& names = *new std::map<OSStatus, std::string>{
        {-50, "kAudio_ParamError"},
        {-10830, "kMIDIInvalidClient"},
        {-10831, "kMIDIInvalidPort"},
        {-10832, "kMIDIWrongEndpointType"},
        {-10833, "kMIDINoConnection"},
        {-10834, "kMIDIUnknownEndpoint"},
        {-10835, "kMIDIUnknownProperty"},
        {-10836, "kMIDIWrongPropertyType"},
        {-10837, "kMIDINoCurrentSetup"},
        {-10838, "kMIDIMessageSendErr"},
        {-10839, "kMIDIServerStartErr"},
        {-10840, "kMIDISetupFormatErr"},
        {-10841, "kMIDIWrongThread"},
        {-10842, "kMIDIObjectNotFound"},
        {-10843, "kMIDIIDNotUnique"},
        {-10844, "kMIDINotPermitted: Have you enabled the audio background mode in your ios app?"},
        {-10846, "kAudioToolboxErr_InvalidSequenceType"},
        {-10847, "kAudioUnitErr_Unauthorized"},
        {-10848, "kAudioUnitErr_InvalidOfflineRender"},
        {-10849, "kAudioUnitErr_Initialized"},
        {-10850, "kAudioUnitErr_PropertyNotInUse"},
        {-10851, "kAudioUnitErr_InvalidPropertyValue"},
        {-10852, "kAudioToolboxErr_InvalidPlayerState"},
        {-10853, "kAudioToolboxErr_InvalidEventType"},
        {-10854, "kAudioToolboxErr_NoSequence"},
        {-10855, "kAudioToolboxErr_IllegalTrackDestination"},
        {-10856, "kAudioToolboxErr_StartOfTrack"},
        {-10857, "kAudioToolboxErr_EndOfTrack"},
        {-10858, "kAudioToolboxErr_TrackNotFound"},
        {-10859, "kAudioToolboxErr_TrackIndexError"},
        {-10860, "kAUGraphErr_NodeNotFound"},
        {-10861, "kAUGraphErr_InvalidConnection"},
        {-10862, "kAUGraphErr_OutputNodeErr"},
        {-10863, "kAUGraphErr_CannotDoInCurrentContext"},
        {-10864, "kAUGraphErr_InvalidAudioUnit"},
        {-10865, "kAudioUnitErr_PropertyNotWritable"},
        {-10866, "kAudioUnitErr_InvalidScope"},
        {-10867, "kAudioUnitErr_Uninitialized"},
        {-10868, "kAudioUnitErr_FormatNotSupported"},
        {-10871, "kAudioUnitErr_InvalidFile"},
        {-10874, "kAudioUnitErr_TooManyFramesToProcess"},
        {-10875, "kAudioUnitErr_FailedInitialization"},
        {-10876, "kAudioUnitErr_NoConnection"},
        {-10877, "kAudioUnitErr_InvalidElement"},
        {-10878, "kAudioUnitErr_InvalidParameter"},
        {-10879, "kAudioUnitErr_InvalidProperty"},
    };
    return names;
}

// The tilde counts as part of a name so that destructors keep it: "Foo::~Foo()" gives "~Foo".
bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '~';
}
}  // namespace

const os_log_t& BRLogHandle::general() {
    // The static is a reference, initialised once even when several threads arrive together; the
    // other handles follow the same pattern.
    static const os_log_t& handle = makeHandle("general");
    return handle;
}

const os_log_t& BRLogHandle::settings() {
    static const os_log_t& handle = makeHandle("settings");
    return handle;
}

const os_log_t& BRLogHandle::midi() {
    static const os_log_t& handle = makeHandle("midi");
    return handle;
}

const os_log_t& BRLogHandle::fileHandling() {
    static const os_log_t& handle = makeHandle("fileHandling");
    return handle;
}

bool BRLogIsEnabled() { return BRSettings::enableLogging(); }

void BRLogWrite(const os_log_t& log, OSLogType type, std::string_view file, std::string_view function,
                std::uint_least32_t line, std::string_view text) {
    std::string location = std::string(lastPathComponent(file)) + ":" + std::string(function) + ":" + std::to_string(line);
    std::string record = location + ":" + std::string(text) + " (" + location + ")";
    // An empty handle falls back on `general()`; a record has one when no argument of the call was
    // an `os_log_t`.
    os_log_with_type(log ? log : BRLogHandle::general(), type, record);
}

std::string BRLogFunctionName(std::string_view signature) {
    static constexpr std::string_view kAnonymousNamespace = "(anonymous namespace)";
    // The parameter list is the first '(' outside template arguments; the name stands before it.
    int angle = 0;
    // Stays `npos` until a parameter list is found, which is how a signature without one is
    // recognised after the loop.
    std::size_t open = std::string_view::npos;
    for (std::size_t i = 0; i < signature.size(); ++i) {
        char c = signature[i];
        // In "Foo<Bar>::make(const std::map<int, int>&)" the depth is back at 0 when the '(' after
        // "make" is reached. The guard on '>' keeps an unmatched one from taking the depth below
        // 0, where no later '(' would count.
        if (c == '<') ++angle;
        else if (c == '>' && angle > 0) --angle;
        else if (c == '(' && signature.substr(i).starts_with(kAnonymousNamespace)) {
            // clang's name for an unnamed namespace is a qualifier, not a parameter list
            i += kAnonymousNamespace.size() - 1;
        } else if (c == '(' && angle == 0) {
            // "operator()" names the call operator; its parameters follow the "()".
            if (signature.substr(0, i).ends_with("operator") && signature.substr(i).starts_with("()")) {
                open = i + 2;
            } else {
                open = i;
            }
            // Stopping at the first list makes a lambda report its enclosing function: "void
            // Foo::run()::<lambda(int)>" gives "run".
            break;
        }
    }
    // With no parameter list there is nothing to cut at, so the text is returned whole.
    if (open == std::string_view::npos) return std::string(signature);
    std::size_t begin = open;
    // Parentheses are not name characters, so walking back from here would yield an empty name;
    // the fixed length of "operator()" is taken instead.
    if (signature.substr(0, open).ends_with("operator()")) {
        begin = open - std::string_view("operator()").size();
    } else {
        while (begin > 0 && isNameCharacter(signature[begin - 1])) --begin;
    }
    return std::string(signature.substr(begin, open - begin));
}

void BRLogFinish(BRLogRecord& record, const std::source_location& where) {
    BRLogWrite(record.log, record.type, where.file_name(), BRLogFunctionName(where.function_name()), where.line(),
               record.text);
}

// The call without items: the text stays empty, and the record holds just the location, twice.
void BRLog(std::source_location where) {
    if (!BRLogIsEnabled()) return;
    BRLogRecord record;
    BRLogFinish(record, where);
}

void CheckError(OSStatus status) {
    // Success is tested first, so the common case does not even read the setting.
    if (status == noErr || !BRLogIsEnabled()) return;
    // A code that is not in the table is written as its number, for example "-10845".
    auto it = statusNames().find(status);
    std::string text = it == statusNames().end() ? std::to_string(status) : it->second;
    // This is the location of this very line, so each status record names `CheckError` and not the
    // code that called it.
    auto here = std::source_location::current();
    BRLogWrite(BRLogHandle::general(), OSLogType::error, here.file_name(), "CheckError(_:)", here.line(), text);
}
