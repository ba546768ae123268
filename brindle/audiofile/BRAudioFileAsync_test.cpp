/*
 * Exercises the asynchronous side of BRAudioFile: the processes that extract, reverse and
 * normalize, and the exports to another file or format. The fixture points the documents folder at
 * the test's own directory, so a request by base directory lands where the test can look. Closures
 * may run on another thread, so the tests hold them with promises, gather results under a mutex
 * and then compare order, counters and captured log records. Short sleeps follow the last closure
 * where the code under test still has bookkeeping to do after calling it. One test kills a child
 * process in the middle of an export, through a job registered before the tests run.
 */
#include <future>
#include <regex>
#include <thread>

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/audiofile/testing/BRAudioFileTestSupport.hpp"
#include "brindle/audiofile/testing/BRKilledChild.hpp"
#include "brindle/internals/BRLog.hpp"
#include "platform/avfoundation/AVAssetExportSession.hpp"

namespace {
// In a child: exports the whole of args[0] as WAVE beside it, named args[1].
const bool exportJob = BRKilledChild::registerJob("export", [](const std::vector<std::string>& args) {
    // Lives on this stack frame and is captured by reference, so the function may not return
    // before the callback has run.
    std::promise<void> done;
    BRAudioFile::forReading(URL::fileURLWithPath(args[0]))
        ->exportAsynchronously(args[1], BRAudioFile::BaseDirectory::custom, BRAudioFile::ExportFormat::wav, 0, 0,
                               [&](auto, auto) { done.set_value(); });
    // exportAsynchronously returns while the platform is still writing. Without this wait the job
    // would end at once and there would be no running write for the parent to kill.
    done.get_future().wait();
});

using Result = std::pair<std::shared_ptr<BRAudioFile>, std::optional<NSError>>;

// Fixture for asynchronous work: everything asked for in the documents folder ends up in dir_,
// beside the source files.
class BRAudioFileAsyncTest : public BRAudioFileTestBase {
protected:
    void SetUp() override {
        // The base runs first because dir_ is read on the next line; TearDown undoes the two steps
        // in reverse. The variable belongs to the whole process, so leaving it set would carry
        // over into later tests.
        BRAudioFileTestBase::SetUp();
        setenv("XDG_DOCUMENTS_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_DOCUMENTS_DIR");
        BRAudioFileTestBase::TearDown();
    }
    // Writes the samples at 44100 Hz and opens the result for reading, so sample numbers in the
    // tests convert to time by that rate.
    std::shared_ptr<BRAudioFile> file(const std::string& name, const Channels& c, int bits = 16) {
        return BRAudioFile::forReading(write(name, c, 44100, bits, bits == 32));
    }
    // Starts an export and waits for its closure.
    Result exportNow(BRAudioFile& f, const std::string& name, BRAudioFile::BaseDirectory dir,
                     BRAudioFile::ExportFormat format, std::int64_t from = 0, std::int64_t to = 0) {
        std::promise<Result> done;
        // Shared with the closure by value, so a late extra call still has a live counter after
        // this function has returned.
        auto calls = std::make_shared<std::atomic<int>>(0);
        f.exportAsynchronously(name, dir, format, from, to, [&, calls](auto file, auto error) {
            // Setting a promise twice throws, so a second call is counted but does not touch the
            // promise, which may be gone by then.
            if (calls->fetch_add(1) == 0) done.set_value({file, error});
        });
        auto future = done.get_future();
        // A refused export has already called back at this point, so the future is ready at once;
        // an accepted one is given up to 30 seconds.
        EXPECT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        auto r = future.get();
        // Leaves a moment for a wrong second call to show up in the count.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(calls->load(), 1);
        return r;
    }
    // The number in the latest "exporting session #N" record.
    static std::int64_t lastExportNumber(const OSLogCapture& capture) {
        // Stays -1 when no export has started. Each match overwrites the one before, so the last
        // record in the capture wins.
        std::int64_t n = -1;
        std::regex re("ExportFactory: exporting session #([0-9]+)");
        for (const auto& m : capture.messages()) {
            std::smatch s;
            if (std::regex_search(m, s, re)) n = std::stoll(s[1]);
        }
        return n;
    }
    // Two equal channels that climb in steps of 1/2048 and start again every 1000 frames: frame 0
    // gives -0.25 and frame 999 gives 487/2048, about 0.238. A step of 1/2048 is 16 steps of a
    // 16-bit sample, so the values survive 16-bit storage without rounding.
    static Channels ramp(std::size_t n) {
        Channels c(2, std::vector<float>(n));
        for (std::size_t i = 0; i < n; ++i) c[0][i] = c[1][i] = static_cast<float>(i % 1000) / 2048.0f - 0.25f;
        return c;
    }
    static constexpr auto docs = BRAudioFile::BaseDirectory::documents;
};
}  // namespace

// Three processes are queued on one source. They must run in the order asked for, off the calling
// thread, each with its own number, and a refused one must still be counted and logged.
TEST_F(BRAudioFileAsyncTest, ProcessesRunInOrderAndAreCounted) {
    auto source = file("src.wav", ramp(300));
    OSLogCapture capture;
    // The counters cover the whole run of the program, so the test compares against their values
    // before it began. The first process it schedules takes the number read here.
    const auto scheduled = BRAudioFile::scheduledAsyncProcessesCount();
    const auto completed = BRAudioFile::completedAsyncProcessesCount();

    std::mutex m;
    std::vector<std::string> order;
    // The gate holds the first process inside its closure; last is set by the third closure, which
    // shows that all three have run.
    std::promise<void> gate, last;
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> onCaller{false};
    // The first process waits for the gate, so the counters can be read with all three queued.
    source->extractAsynchronously(0, 10, docs, "x", [&](auto f, auto e) {
        gate.get_future().wait();
        std::lock_guard lock(m);
        order.push_back(f && !e ? f->fileNamePlusExtension() : "error");
        onCaller = onCaller || std::this_thread::get_id() == caller;
    });
    source->reverseAsynchronously(docs, "r", [&](auto f, auto) {
        std::lock_guard lock(m);
        order.push_back(f ? f->fileNamePlusExtension() : "error");
    });
    // The name would climb out of the documents folder, so the closure must get an error and no
    // file. Unlike a refused export, this request has already taken a number and is reported
    // through the queue.
    source->normalizeAsynchronously(docs, "n/../../escape", 0, [&](auto f, auto e) {
        std::lock_guard lock(m);
        order.push_back(!f && e ? "refused" : "written");
        last.set_value();
    });
    // The first closure is still waiting at the gate, so none of the three can have been counted
    // as completed yet.
    EXPECT_EQ(BRAudioFile::scheduledAsyncProcessesCount(), scheduled + 3);
    EXPECT_LE(BRAudioFile::queuedAsyncProcessCount(), 3);
    EXPECT_EQ(BRAudioFile::completedAsyncProcessesCount(), completed);
    gate.set_value();
    last.get_future().wait();
    // The last closure signals from inside its process; the completion count and the final log
    // record may follow a little later.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    EXPECT_EQ(order, (std::vector<std::string>{"x.caf", "r.caf", "refused"}));
    EXPECT_FALSE(onCaller);
    EXPECT_EQ(BRAudioFile::queuedAsyncProcessCount(), 0);
    EXPECT_EQ(BRAudioFile::completedAsyncProcessesCount(), scheduled + 3);
    const std::string n0 = std::to_string(scheduled), n1 = std::to_string(scheduled + 1), n2 = std::to_string(scheduled + 2);
    // The numbers run on from the count read at the start: with scheduled at 7 the three processes
    // are #7, #8 and #9.
    auto p = positions(capture, {"Beginning Extracting from file \"src.wav\" (process #" + n0 + ")",
                                 "Completed Extracting from file \"src.wav\" -> \"x.caf\" (process #" + n0 + ")",
                                 "Beginning Reversing file \"src.wav\" (process #" + n1 + ")",
                                 "Completed Reversing filesrc.wav->r.caf(process #" + n1 + ")",
                                 "Beginning Normalizing file \"src.wav\" (process #" + n2 + ")",
                                 "Failed Normalizing file \"src.wav\" -> Error: \"",
                                 "(process #" + n2 + ")"});
    // A missing record is checked for here, before the order is, so that it can't pass as an early
    // one.
    for (std::size_t i = 0; i < p.size(); ++i) EXPECT_GE(p[i], 0) << i;
    // The last pattern, the bare process number, also occurs in the "Beginning Normalizing"
    // record. Its position says nothing about order, so it is left out of the sorted range.
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end() - 1));
}

// Each refusal must reach the closure before exportAsynchronously returns, with the same error and
// its own log line, and must not get as far as the export queue.
TEST_F(BRAudioFileAsyncTest, ExportRefusalsCallBackAtOnceAndTakeNoNumber) {
    // The 1000 frames matter below: a start of 1000 equals the end of the file and leaves an empty
    // range.
    auto wav = file("a.wav", ramp(1000));
    OSLogCapture capture;
    using F = BRAudioFile::ExportFormat;
    struct Case {
        std::shared_ptr<BRAudioFile> source;
        std::string name;
        BRAudioFile::BaseDirectory dir;
        F format;
        std::int64_t from, to;
        std::string message;
    };
    // The copies hold the same WAVE bytes under other extensions. Both can be opened, so what
    // refuses them is the extension alone; ".aiff" is refused although ".aif" is accepted.
    std::filesystem::copy_file(wav->url().path(), dir_ + "/b.aiff");
    std::filesystem::copy_file(wav->url().path(), dir_ + "/c.mp3");
    // A to of 0 means the end of the file, here 1000. The start 1000 is therefore not below its
    // end, 10 is not below 5, and INT64_MIN has no magnitude to use as a start.
    const Case cases[] = {
        {BRAudioFile::forReading(at("b.aiff")), "t", docs, F::wav, 0, 0, "ERROR: BRAudioFile \".aiff\" is not supported for export."},
        {BRAudioFile::forReading(at("c.mp3")), "t", docs, F::wav, 0, 0, "ERROR: BRAudioFile \".mp3\" is not supported for export."},
        {wav, "t", docs, F::wav, 1000, 0, "ERROR BRAudioFile export: In time must be less than Out time"},
        {wav, "t", docs, F::wav, INT64_MIN, 0, "ERROR BRAudioFile export: In time must be less than Out time"},
        {wav, "t", docs, F::wav, 10, 5, "ERROR BRAudioFile export: In time must be less than Out time"},
        {wav, "t", BRAudioFile::BaseDirectory::resources, F::wav, 0, 0, "ERROR export: cannot create a file in applications resources"},
        {wav, "../t", docs, F::wav, 0, 0, "ERROR export: cannot use the file name \"../t\""},
    };
    for (const auto& c : cases) {
        std::optional<NSError> error;
        // A plain int is enough, as the closure runs on this thread during the call.
        int calls = 0;
        c.source->exportAsynchronously(c.name, c.dir, c.format, c.from, c.to, [&](auto f, auto e) {
            ++calls;
            EXPECT_FALSE(f);
            error = e;
        });
        EXPECT_EQ(calls, 1) << c.message;  // before returning
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), NSURLErrorDomain);
        EXPECT_EQ(error->code(), -3000);
        EXPECT_TRUE(logged(capture, c.message)) << c.message;
    }
    // The queue logs each session it accepts, so its silence shows that no refusal took a number.
    EXPECT_FALSE(logged(capture, "ExportFactory"));

    // No document folder can be made (its parent is a file): refused without a log line.
    setenv("XDG_DOCUMENTS_DIR", (dir_ + "/a.wav/docs").c_str(), 1);
    // The earlier cases logged "ERROR" lines, which would otherwise spoil the last check.
    capture.clear();
    int calls = 0;
    std::optional<NSError> error;
    wav->exportAsynchronously("t", docs, F::caf, 0, 0, [&](auto, auto e) {
        ++calls;
        error = e;
    });
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), -3000);
    EXPECT_FALSE(logged(capture, "ERROR"));
}

// Covers how the output name is built, how the range is clamped, how an existing file is replaced
// and what an AAC export contains.
TEST_F(BRAudioFileAsyncTest, ExportWritesTheRangeUnderTheRightName) {
    auto source = file("a.wav", ramp(2000));
    using F = BRAudioFile::ExportFormat;
    // The suffix is added unless the name already ends with the dot and the extension: "slowav"
    // ends in "wav" but not in ".wav", and "take.wav" exported as aif becomes "take.wav.aif". The
    // second case also replaces the file made by the first.
    const std::tuple<std::string, F, std::string> names[] = {
        {"take", F::caf, "take.caf"}, {"take.caf", F::caf, "take.caf"}, {"slowav", F::wav, "slowav.wav"},
        {"take.wav", F::aif, "take.wav.aif"}};
    for (const auto& [name, format, expected] : names) {
        auto [out, error] = exportNow(*source, name, docs, format);
        ASSERT_FALSE(error) << name;
        ASSERT_TRUE(out);
        EXPECT_EQ(out->url().path(), dir_ + "/" + expected);
        EXPECT_EQ(samples(*out), samples(*source)) << name;  // pass-through keeps every sample
    }
    // fromSample -100 starts at 100; toSample past the end stops at the end; custom lands beside the source.
    OSLogCapture capture;
    auto [cut, e1] = exportNow(*source, "cut", BRAudioFile::BaseDirectory::custom, F::wav, -100, 5000);
    ASSERT_TRUE(cut);
    auto whole = samples(*source);
    // Of 2000 frames, 100 to 1999 remain, which makes 1900; the second channel is equal to the
    // first by construction.
    EXPECT_EQ(samples(*cut)[0], std::vector<float>(whole[0].begin() + 100, whole[0].end()));
    // The same name again: a length of 10 rather than 1900 shows that the new file took the old
    // one's place.
    auto [again, e2] = exportNow(*source, "cut", BRAudioFile::BaseDirectory::custom, F::wav, 0, 10);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->length(), 10);
    auto p = positions(capture, {"Export: Output file already exists, trying to delete...", "Export: Output file has been deleted"});
    EXPECT_GE(p[0], 0);
    EXPECT_GT(p[1], p[0]);

    // To AAC with the Apple M4A preset, named .mp4; the written file opens again for the closure.
    auto [song, e3] = exportNow(*source, "song", docs, F::mp4);
    EXPECT_FALSE(e3);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->url().path(), dir_ + "/song.mp4");
    // AAC is coded in packets of 1024 frames. Two packets hold 2048, 48 more than asked for and
    // within the tolerance of 64; a third packet would not be.
    EXPECT_NEAR(static_cast<double>(song->length()), 2000, 64);
    // Reads the container through the platform, apart from what BRAudioFile says about it.
    auto tracks = AVAsset::assetWithURL(at("song.mp4"))->tracks();
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0]->streamDescription().mFormatID, kAudioFormatMPEG4AAC);
    // 0.001 s is about 44 frames at 44100 Hz, so this is tighter than the length check above.
    EXPECT_NEAR(CMTimeGetSeconds(tracks[0]->timeRange().duration), 2000 / 44100.0, 0.001);
}

// Two exports overlap, and the log must show the second waiting until the first has finished, its
// closure included.
TEST_F(BRAudioFileAsyncTest, ExportsRunOneAtATimeInOrder) {
    // One second of audio gives the first export work to do while the second is being asked for.
    auto source = file("a.wav", ramp(44100));
    using F = BRAudioFile::ExportFormat;
    OSLogCapture capture;
    std::promise<void> first, second;
    std::vector<std::string> order;
    std::mutex m;
    source->exportAsynchronously("one", docs, F::aif, 0, 0, [&](auto f, auto) {
        // Puts the closure itself into the log, so its place before "Completed" and before the
        // next start can be checked.
        BRLog("closure of one");
        std::lock_guard lock(m);
        order.push_back(f ? f->fileName() : "error");
        first.set_value();
    });
    // An idle factory logs the number before exportAsynchronously returns, so it can be read here.
    // Numbers run on from earlier exports in the program and can't be assumed to begin at 0.
    const auto a = lastExportNumber(capture);
    source->exportAsynchronously("two", docs, F::caf, 0, 0, [&](auto f, auto) {
        std::lock_guard lock(m);
        order.push_back(f ? f->fileName() : "error");
        second.set_value();
    });
    first.get_future().wait();
    second.get_future().wait();
    // "Completed" and "All exports have been completed" are logged after the second closure
    // returns.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(order, (std::vector<std::string>{"one", "two"}));
    const std::string na = std::to_string(a), nb = std::to_string(a + 1);
    auto p = positions(capture, {"ExportFactory: exporting session #" + na, "ExportFactory: is busy",
                                 "ExportFactory: Queuing session #" + nb, "closure of one",
                                 "ExportFactory: session #" + na + " Completed", "ExportFactory: exporting session #" + nb,
                                 "ExportFactory: session #" + nb + " Completed",
                                 "ExportFactory: All exports have been completed"});
    for (std::size_t i = 0; i < p.size(); ++i) EXPECT_GE(p[i], 0) << i;
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));

    // A refusal takes no number; the next accepted request starts at once, idle again after it.
    source->exportAsynchronously("x", docs, F::wav, 5, 5, [](auto, auto) {});
    auto [third, error] = exportNow(*source, "three", docs, F::wav);
    EXPECT_TRUE(third);
    // "one" took a, "two" took a + 1, and the refused "x" took none.
    EXPECT_EQ(lastExportNumber(capture), a + 2);
}

// Whatever goes wrong on the way, a file already at the output must keep its exact bytes, and only
// a complete export may replace it.
TEST_F(BRAudioFileAsyncTest, AnExportThatFailsOrIsKilledLeavesTheOldFileAsItWas) {
    using F = BRAudioFile::ExportFormat;
    auto old = write("take.wav", ramp(500), 22050, 16, false);
    // The whole file is kept for comparison, so a changed header would show as well as changed
    // samples.
    const std::string before = bytes(old);

    // Killed mid-way.
    auto source = write("long.aif", ramp(44100 * 30), 44100, 16, false);
    // The job exports beside its source under the name "take" as WAVE, so its target is the very
    // take.wav kept above.
    ASSERT_TRUE(BRKilledChild::killWhileWriting("export", {source.path(), "take"}, dir_));
    // Wrapped in EXPECT_TRUE, a mismatch does not print the bytes of both files.
    EXPECT_TRUE(bytes(old) == before);

    // Failed in the platform: the source went bad after it was opened.
    auto doomed = file("doomed.wav", ramp(2000));
    // The export makes a new asset from the path, so it meets these bytes and not what the file
    // held when it was opened.
    std::ofstream(doomed->url().path(), std::ios::trunc) << "not audio";
    auto [out, error] = exportNow(*doomed, "take", docs, F::wav);
    EXPECT_FALSE(out);
    EXPECT_TRUE(error);
    EXPECT_TRUE(bytes(old) == before);

    // A folder in the way is refused, not emptied.
    std::filesystem::create_directory(at("folder.wav").path());
    write("folder.wav/inside.wav", ramp(10));
    OSLogCapture capture;
    // The temporary source lives until the end of the whole expression, which covers the wait
    // inside exportNow.
    auto [none, refused] = exportNow(*file("a.wav", ramp(100)), "folder", docs, F::wav);
    EXPECT_FALSE(none);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(logged(capture, "Error: couldn't delete file \"" + at("folder.wav").path() + "\""));
    EXPECT_TRUE(std::filesystem::exists(at("folder.wav/inside.wav").path()));

    // The export that succeeds replaces the file whole and leaves nothing beside it.
    for (const auto& name : hiddenFiles()) std::filesystem::remove(at(name).path());  // the killed child's
    auto [take, e] = exportNow(*file("b.wav", ramp(700)), "take", docs, F::wav);
    ASSERT_TRUE(take);
    EXPECT_EQ(take->length(), 700);
    // The child's leftovers were removed before this export, so a hidden file found now would have
    // come from it.
    EXPECT_EQ(hiddenFiles(), std::vector<std::string>{});
}
