/*
 * Reads a Standard MIDI File into `chunks`, the header first and the tracks after it, and answers
 * questions about format and timing from the header's raw bytes. Flaws up to and including the
 * header throw an NSError, because nothing after it can be timed without it. Later flaws are
 * logged, and the chunks read so far stay usable. The track accessors work on the stored chunks
 * and build their results anew on each call.
 */
#include "brindle/midi/midifile/BRMIDIFile.hpp"

#include <algorithm>

#include "brindle/internals/BRLog.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/FoundationErrors.hpp"
#include "platform/foundation/NSError.hpp"

namespace {
// Four bytes of type and four of big-endian length, which the declared length does not count.
constexpr std::size_t kChunkHeadSize = 8;

// Tells a chunk of an unknown type, which can be skipped by its length, from stray bytes whose
// length means nothing.
bool isPrintable(std::span<const std::uint8_t> type) {
    return std::all_of(type.begin(), type.end(), [](std::uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

[[noreturn]] void damaged(const URL& url, const std::string& reason) {
    BRLog("Damaged MIDI file", url.path(), "-", reason, BRLogHandle::fileHandling(), OSLogType::error);
    throw NSError(NSCocoaErrorDomain, NSFileReadCorruptFileError,
                  {{NSLocalizedDescriptionKey, "The MIDI file “" + url.lastPathComponent() + "” is damaged: " + reason},
                   {NSFilePathErrorKey, url.path()}});
}
}  // namespace

// The reference points into the variant, so it lasts no longer than the chunk it was taken from.
const BRMIDIFileChunk& asChunk(const BRMIDIFileChunkValue& chunk) {
    return std::visit([](const auto& c) -> const BRMIDIFileChunk& { return c; }, chunk);
}

BRMIDIFile::BRMIDIFile(const URL& url) { read(url); }

BRMIDIFile::BRMIDIFile(const std::string& path) { read(URL::fileURLWithPath(path)); }

void BRMIDIFile::read(const URL& url) {
    filename = url.lastPathComponent();
    std::string contents;
    try {
        contents = FileManager::defaultManager().contentsOfFile(url.path());
    } catch (const NSError& error) {
        BRLog("Could not read MIDI file", url.path(), "-", error.localizedDescription(), BRLogHandle::fileHandling(),
              OSLogType::error);
        throw;
    }
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size());

    // A flaw after the header ends the reading there: what was read before it is kept, and the
    // log says what was left out.
    auto leaveOut = [&](const std::string& reason) {
        BRLog("Damaged MIDI file", url.path(), "-", reason, BRLogHandle::fileHandling(), OSLogType::error);
    };
    std::size_t p = 0;
    while (p < bytes.size()) {
        const auto rest = bytes.subspan(p);
        auto length = declaredChunkLength(rest);
        if (!length) {
            if (chunks.empty()) damaged(url, "a chunk is cut off at byte " + std::to_string(p));
            leaveOut("the " + std::to_string(rest.size()) + " bytes after the last chunk, from byte " +
                     std::to_string(p) + ", are left out");
            break;
        }
        const std::size_t left = rest.size() - kChunkHeadSize;
        const bool cut = left < *length;
        const std::string cutText = "the chunk at byte " + std::to_string(p) + " declares " + std::to_string(*length) +
                                    " bytes, " + std::to_string(left) + " are left";
        const std::string type(rest.begin(), rest.begin() + 4);
        // Tested before the length, so a file of another kind is reported as such and not as a
        // cut-off chunk.
        if (chunks.empty() && type != rawValue(MIDIFileChunkType::header)) {
            damaged(url, "it does not start with a header chunk");
        }
        // A second header fails this test and is skipped below like an unknown type, so `chunks`
        // holds one header, at index 0.
        if (type == rawValue(MIDIFileChunkType::header) && chunks.empty()) {
            if (cut) damaged(url, cutText);
            auto headerChunk = MIDIFileHeaderChunk::fromData(rest);
            if (!headerChunk) damaged(url, "its header chunk is too short");
            // The header must be stored before the checks that follow, since `timeFormat` and
            // `ticksPerBeat` look it up in `chunks`.
            chunks.emplace_back(std::move(*headerChunk));
            if (timeFormat() == MIDITimeFormat::framesPerSecond) {
                chunks.clear();
                BRLog("Could not read MIDI file", url.path(), "- it counts its time in SMPTE frames",
                      BRLogHandle::fileHandling(), OSLogType::error);
                throw NSError(NSCocoaErrorDomain, NSFileReadCorruptFileError,
                              {{NSLocalizedDescriptionKey, "The MIDI file \u201c" + url.lastPathComponent() +
                                                               "\u201d counts its time in SMPTE frames, which cannot be played."},
                               {NSFilePathErrorKey, url.path()}});
            }
            if (ticksPerBeat() == 0) damaged(url, "its time division is 0");
        } else if (type == rawValue(MIDIFileChunkType::track)) {
            // A last chunk cut short keeps the events it holds.
            std::vector<std::uint8_t> held;
            // `data` is only a view, so `held` is declared outside the `if` to outlive the
            // parsing.
            auto data = rest;
            if (cut) {
                held.assign(rest.begin(), rest.end());
                // Overwrites the declared length in the copy with the number of bytes really
                // there, so that the chunk is consistent again. With 300 bytes left, bytes 4 to 7
                // become 00 00 01 2C.
                for (int i = 0; i < 4; ++i) held[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(left >> (24 - 8 * i));
                data = held;
            }
            auto trackChunk = MIDIFileTrackChunk::fromData(data, timeFormat().value_or(MIDITimeFormat::ticksPerBeat),
                                                           ticksPerBeat().value_or(timeDivision()));
            std::string problem;
            const std::size_t kept = trackChunk->chunkEvents(problem).size();
            // The header is already counted in `chunks`, so the first track is number 1. Skipped
            // chunks do not count.
            const std::string track = "track chunk " + std::to_string(chunks.size());
            // The cut is reported in place of `problem`, since a chunk that ends early may well
            // break off in the middle of an event.
            if (cut) {
                leaveOut(cutText + ": " + track + " keeps the " + std::to_string(kept) + " events the file holds");
            } else if (!problem.empty()) {
                leaveOut(track + ": " + problem + "; its " + std::to_string(kept) + " events before that are kept");
            }
            chunks.emplace_back(std::move(*trackChunk));
            if (cut) break;
        } else if (!isPrintable(rest.first(4)) || cut) {
            leaveOut((cut ? cutText : "the chunk at byte " + std::to_string(p) + " has no type") +
                     "; it and what follows are left out");
            break;
        }
        // Chunks of other types are left out, as readers of the format must.
        p += kChunkHeadSize + *length;
    }
    // Reached without chunks only when the file has no bytes: the first pass of the loop either
    // stores a header or throws.
    if (chunks.empty()) damaged(url, "it is empty");
}

// The pointer leads into `chunks` and becomes invalid when that vector changes.
const MIDIFileHeaderChunk* BRMIDIFile::header() const {
    for (const auto& chunk : chunks) {
        if (auto* headerChunk = std::get_if<MIDIFileHeaderChunk>(&chunk)) return headerChunk;
    }
    return nullptr;
}

namespace {
// `index` is a byte offset into the chunk's data, and the raw bytes include the chunk head. The
// time division at index 4 is thus read from bytes 12 and 13: 01 E0 gives 480. Without a header
// each field reads as 0.
std::int64_t headerField(const MIDIFileHeaderChunk* header, std::size_t index) {
    if (!header) return 0;
    const auto& raw = header->rawData();
    return raw[kChunkHeadSize + index] << 8 | raw[kChunkHeadSize + index + 1];
}
}  // namespace

std::int64_t BRMIDIFile::format() const { return headerField(header(), 0); }
std::int64_t BRMIDIFile::numberOfTracks() const { return headerField(header(), 2); }
std::uint16_t BRMIDIFile::timeDivision() const { return static_cast<std::uint16_t>(headerField(header(), 4)); }

std::optional<MIDITimeFormat> BRMIDIFile::timeFormat() const {
    if (!header()) return std::nullopt;
    // The top bit selects the meaning of the other 15: 0x01E0 is 480 ticks a beat, while 0xE728
    // counts in frames.
    return timeDivision() & 0x8000 ? MIDITimeFormat::framesPerSecond : MIDITimeFormat::ticksPerBeat;
}

std::optional<std::int64_t> BRMIDIFile::ticksPerBeat() const {
    // An empty optional also differs from the enum value, so this covers a missing header too.
    if (timeFormat() != MIDITimeFormat::ticksPerBeat) return std::nullopt;
    return timeDivision() & 0x7FFF;
}

std::optional<std::int64_t> BRMIDIFile::framesPerSecond() const {
    if (timeFormat() != MIDITimeFormat::framesPerSecond) return std::nullopt;
    // The high byte is a negative two's complement number: 0xE7 is −25, so 0xE728 gives 25 frames
    // a second, with 0x28 = 40 ticks in each.
    return -static_cast<std::int64_t>(static_cast<std::int8_t>(timeDivision() >> 8));
}

std::optional<std::int64_t> BRMIDIFile::ticksPerFrame() const {
    if (timeFormat() != MIDITimeFormat::framesPerSecond) return std::nullopt;
    return timeDivision() & 0xFF;
}

std::vector<MIDIFileTrackChunk> BRMIDIFile::trackChunks() const {
    std::vector<MIDIFileTrackChunk> result;
    std::size_t i = 0;
    while (i < chunks.size() && std::holds_alternative<MIDIFileHeaderChunk>(chunks[i])) ++i;
    for (; i < chunks.size(); ++i) {
        const auto* track = std::get_if<MIDIFileTrackChunk>(&chunks[i]);
        // All or nothing: a chunk of another kind after the header gives an empty list, not the
        // tracks before it.
        if (!track) return {};
        result.push_back(*track);
    }
    return result;
}

std::vector<BRMIDIFileTrack> BRMIDIFile::tracks() const {
    auto trackChunkList = trackChunks();
    std::vector<BRMIDIFileTrack> result;
    // In format 1 the first track chunk is the tempo track, which `tempoTrack` returns, so five
    // track chunks give four tracks here. In other formats the list starts with the first chunk.
    for (std::size_t i = format() == 1 ? 1 : 0; i < trackChunkList.size(); ++i) result.push_back({trackChunkList[i]});
    return result;
}

std::optional<BRMIDIFileTempoTrack> BRMIDIFile::tempoTrack() const {
    if (!header() || format() != 1) return std::nullopt;
    auto trackChunkList = trackChunks();
    if (trackChunkList.empty()) return std::nullopt;
    return BRMIDIFileTempoTrack::fromTrackChunk(trackChunkList.front());
}
