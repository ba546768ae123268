/*
 * Drives the playground column, the preset and audio-file loaders and the telephone, and checks
 * the names they report, the texts they draw and the frames they set. Loops run on a clock moved
 * by hand, and the player belongs to an engine in offline mode with files written for the test.
 * Texts are read by drawing a view directly, while the last test compares averaged screenshots
 * taken before and after an action.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "brindle/testing/BRGraphTesting.hpp"
#include "brindle/ui/BRCoarseFineSlider.hpp"
#include "brindle/ui/BRPlaygroundView.hpp"
#include "brindle/ui/BRPresetLoaderView.hpp"
#include "brindle/ui/BRResourcesAudioFileLoaderView.hpp"
#include "brindle/ui/BRStylist.hpp"
#include "brindle/ui/BRTelephoneView.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/coregraphics/CGImage.hpp"
#include "platform/coregraphics/CGRecordingContext.hpp"
#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "platform/foundation/NSException.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/UUID.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/NSLayoutConstraint.hpp"

namespace {
// The texts a view draws, in order.
std::vector<std::string> texts(UIView& view) {
    // The view is drawn at once into a context of its own size, so a change of state shows without
    // a pump. The loader views draw the name last, which is why callers take back().
    CGRecordingContext ctx(view.bounds().size);
    UIGraphicsContextScope scope(ctx);
    view.draw(view.bounds());
    std::vector<std::string> out;
    for (auto& op : ctx.operations(CGRecordedOperation::Kind::text)) out.push_back(op.text.text);
    return out;
}

// MARK: playground views

TEST(Playground, ColumnGeometryAndGrowth) {
    BRStylist::sharedInstance().resetForTesting();
    auto view = BRPlaygroundView::create();
    auto title = view->addTitle("A");
    EXPECT_EQ(title->frame(), (CGRect{30, 25, 440, 30}));
    EXPECT_EQ(title->textAlignment(), NSTextAlignment::center);
    auto knob = std::make_shared<UIView>(CGRect{0, 0, 100, 100});
    view->addSubview(knob);
    // Each view goes at the running y position, which then grows by the view's height and a gap of
    // 25: 25 + 30 + 25 = 80 for the knob, and 80 + 100 + 25 = 205 after it. An x of 0 is moved to
    // the margin at 30, while the 50 below is kept.
    EXPECT_EQ(knob->frame(), (CGRect{30, 80, 100, 100}));
    EXPECT_EQ(view->yPosition, 205);
    EXPECT_EQ(view->frame().height(), 205);
    auto at50 = std::make_shared<UIView>(CGRect{50, 0, 10, 44.7});
    view->addSubview(at50);
    EXPECT_EQ(at50->frame().origin.x, 50);
    // The height of 44.7 counts as 44, giving 205 + 44 + 25 = 274.
    EXPECT_EQ(view->yPosition, 205 + 44 + 25);

    OSLogCapture log;
    view->addSubview(nullptr);
    EXPECT_EQ(view->yPosition, 274);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_NE(log.messages()[0].find("Unable to create view in addSubview"), std::string::npos);
    EXPECT_THROW(BRPlaygroundView{NSCoder{}}, NSException);

    auto live = std::make_shared<BRLiveViewController>();
    live->loadViewIfNeeded();
    ASSERT_TRUE(live->stackView);
    EXPECT_EQ(live->stackView->axis(), UILayoutConstraintAxis::vertical);
    auto tall = std::make_shared<UIView>(CGRect{0, 0, 10, 100});
    auto low = std::make_shared<UIView>(CGRect{0, 0, 10, 20});
    live->addView(tall);
    live->addView(low);
    // Width is set to 400 and height to the larger of the view's own and 60, so 100 stays and 20
    // becomes 60.
    EXPECT_EQ(tall->frame().size, (CGSize{400, 100}));
    EXPECT_EQ(low->frame().size, (CGSize{400, 60}));
    auto label = live->addLabel("L");
    EXPECT_EQ(NSLayoutConstraint::constraints(*label).size(), 3u);  // 80, then width 400 and height 80
    // The height constraint is added after the width, so it is the last one. Changing its constant
    // is enough to resize the view.
    auto h = NSLayoutConstraint::constraints(*low).back();
    h->setConstant(70);
    EXPECT_EQ(low->frame().height(), 70);
    EXPECT_EQ(live->stackView->arrangedSubviews().size(), 3u);
}

TEST(Playground, LoopRunsAtOnceThenEveryPeriodUntilStopped) {
    TestClock clock;
    std::vector<double> times;
    // Four runs a second make a period of 0.25. The first run happens inside this call, before the
    // run loop turns, so time 0 is already recorded.
    auto loop = BRPlaygroundLoop::createWithFrequency(4, [&] { times.push_back(clock.now()); });
    EXPECT_EQ(times, std::vector<double>{0});
    for (int i = 0; i < 4; ++i) {
        // Both steps are needed: the clock makes the next run due and the run loop carries it out.
        // 0.25 is exact in binary, so the times can be compared for equality.
        clock.advance(0.25);
        RunLoop::main().runUntilIdle();
    }
    EXPECT_EQ(times, (std::vector<double>{0, 0.25, 0.5, 0.75, 1.0}));
    loop->stop();
    clock.advance(1);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(times.size(), 5u);

    // Nothing keeps a dropped loop alive.
    std::weak_ptr<BRPlaygroundLoop> weak = BRPlaygroundLoop::create(0.1, [] {});
    // The returned pointer was a temporary, gone at the end of the statement, so a caller has to
    // store the loop for it to go on running.
    EXPECT_TRUE(weak.expired());
    clock.advance(0.2);
    RunLoop::main().runUntilIdle();
}

// MARK: preset loader

class Loaders : public ::testing::Test {
protected:
    void SetUp() override { BRStylist::sharedInstance().resetForTesting(); }
    void TearDown() override { BRStylist::sharedInstance().resetForTesting(); }
    UITestDriver driver{{500, 60}};
    // The right edge holds the arrows, up in the top half and down in the bottom half; a touch in
    // the middle chooses nothing.
    const CGPoint upArea{470, 10}, downArea{470, 50}, nameArea{250, 30};
    std::vector<std::string> reports;
};

TEST_F(Loaders, PresetLoaderWrapsReportsAndShowsNoneUntilChosen) {
    struct Step {
        CGPoint at;
        const char* reported;  // null: nothing
    };
    struct Case {
        std::vector<std::string> presets;
        std::int64_t initial;
        std::vector<Step> steps;
        std::string shown;
    };
    // Up steps back and down steps forward, both wrapping: up from 0 gives 2, "C", and down from
    // there gives 0, "A". A valid initial index still shows None until an arrow is used. In the
    // last row 7 becomes 0, and down then gives 1, "B".
    const Case cases[] = {
        {{"A", "B", "C"}, 0, {{upArea, "C"}, {downArea, "A"}}, "A"},
        {{"Solo"}, 0, {{upArea, "Solo"}, {downArea, "Solo"}}, "Solo"},
        {{"A", "B", "C"}, 1, {{nameArea, nullptr}}, "None"},
        {{"A", "B", "C"}, 7, {{downArea, "B"}}, "B"},  // an index outside the list starts not loaded at 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        reports.clear();
        auto v = std::make_shared<BRPresetLoaderView>(c.presets, CGRect{0, 0, 500, 60}, UIFont::systemFont(10), 10,
                                                      c.initial, [this](const std::string& n) { reports.push_back(n); });
        driver.show(std::static_pointer_cast<UIView>(v));
        std::vector<std::string> expected;
        for (const auto& s : c.steps) {
            driver.tap(s.at);
            if (s.reported) expected.push_back(s.reported);
        }
        EXPECT_EQ(reports, expected);
        EXPECT_EQ(texts(*v).back(), c.shown);
        // The cases share one driver, so the old view has to go before the next is shown in its
        // place.
        v->removeFromSuperview();
    }

    // A drag after an arrow reports the name again on every move.
    auto v = std::make_shared<BRPresetLoaderView>(CGRect{0, 0, 500, 60});
    v->callback = [this](const std::string& n) { reports.push_back(n); };
    reports.clear();
    driver.show(std::static_pointer_cast<UIView>(v));
    EXPECT_EQ(texts(*v), (std::vector<std::string>{"Preset", "None"}));
    // The press steps from 0 to 1 and reports; the two moves report without stepping, and the
    // release adds nothing, hence three equal names.
    driver.down(downArea);
    driver.move({471, 50});
    driver.move({472, 50});
    driver.up({472, 50});
    EXPECT_EQ(reports, (std::vector<std::string>{"Preset Two", "Preset Two", "Preset Two"}));
    // A shorter list leaves the index behind: drawn as not loaded, the next arrow starts at 0.
    v->presets = {"X", "Y", "Z"};
    // The drag left the index at 1, so this goes to 2. With two entries 2 is out of range, and the
    // next arrow restarts at 0 and steps to 1, "Y".
    driver.tap(downArea);
    EXPECT_EQ(reports.back(), "Z");
    v->presets = {"X", "Y"};
    EXPECT_EQ(texts(*v).back(), "None");
    driver.tap(downArea);
    EXPECT_EQ(reports.back(), "Y");
    // An empty list shows no name and reports nothing.
    v->presets.clear();
    const auto before = reports.size();
    driver.tap(downArea);
    EXPECT_EQ(reports.size(), before);
    for (auto& t : texts(*v)) EXPECT_TRUE(t == "Preset" || t.empty()) << t;
}

// MARK: telephone

TEST_F(Loaders, TelephoneReportsPressesAndKeepsTheLastTen) {
    UITestDriver phone({440, 782});
    std::vector<std::string> calls;
    auto t = std::make_shared<BRTelephoneView>(CGRect{0, 0, 440, 782},
                                               [&](const std::string& k, const std::string& s) { calls.push_back(k + " " + s); });
    t->touchesBegan(UITouchSet{}, nullptr);
    EXPECT_TRUE(calls.empty());
    phone.show(std::static_pointer_cast<UIView>(t));
    const CGPoint five{220, 343}, call{220, 642}, busy{112, 642};
    phone.tap(five);
    phone.tap(call);
    phone.tap(busy);
    EXPECT_EQ(calls, (std::vector<std::string>{"5 down", "5 up", "CALL down", "CALL up", "BUSY down", "BUSY up"}));
    // The list has ten entries after a single digit, so it is padded rather than grown press by
    // press. CALL and BUSY are reported but not kept, which leaves "5" last.
    EXPECT_EQ(t->last10Presses().size(), 10u);
    EXPECT_EQ(t->last10Presses().back(), "5");
    const std::vector<CGPoint> keys{{111, 247}, {220, 246}, {329, 246}, {111, 343}, {220, 343}, {329, 343},
                                    {111, 438}, {220, 438}, {329, 438}, {111, 535}, {220, 535}, {329, 535}};
    // Twelve presses in keypad order leave the last ten, dropping "1" and "2".
    for (auto k : keys) phone.tap(k);
    EXPECT_EQ(t->last10Presses(), (std::vector<std::string>{"3", "4", "5", "6", "7", "8", "9", "*", "0", "#"}));
    EXPECT_THROW(BRTelephoneView{CGRect{}}, NSException);
    EXPECT_THROW(BRTelephoneView{NSCoder{}}, NSException);

    // A pressed key is drawn in the pressed colours.
    auto idle = measureContent(*phone.screenshot());
    phone.down(five);
    // Taken between down and up, while the key is held. The threshold is small because one key
    // covers a small part of the averaged picture.
    auto held = measureContent(*phone.screenshot());
    phone.up(five);
    EXPECT_GT(idle.distance(held), 0.0005);
}

// MARK: resources audio-file loader

class FileLoader : public BRGraphTest {
protected:
    void SetUp() override {
        BRGraphTest::SetUp();
        BRStylist::sharedInstance().resetForTesting();
        dir_ = NSTemporaryDirectory() + "loader-" + UUID().uuidString();
        std::filesystem::create_directories(dir_);
        // Two files exist on disk; the third name used below, missing.wav, is not written, so
        // loading it fails.
        for (auto [name, value] : {std::pair{"one.wav", 0.25f}, std::pair{"two.wav", 0.5f}}) write(name, value);
        // The view looks its names up in the main bundle, so the bundle path has to point at this
        // directory before an arrow is tapped.
        NSBundle::setMainBundlePath(dir_);
        player = BRPlayer::create(URL::fileURLWithPath(dir_ + "/one.wav"));
        engine_ = BRManager::engine();
        // Manual rendering needs no audio device, and the engine accepts the mode only while
        // stopped, so this comes before start().
        engine_->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 512);
        BRManager::connect(player->avAudioUnitOrNode(), engine_->mainMixerNode(), BRSettings::audioFormat());
        engine_->start();
    }
    void TearDown() override {
        NSBundle::setMainBundlePath("");
        std::filesystem::remove_all(dir_);
        BRGraphTest::TearDown();
    }
    void write(const std::string& name, float value) {
        AVAudioSettings settings{{AVFormatIDKey, std::int64_t{kAudioFormatLinearPCM}},
                                 {AVSampleRateKey, 44100.0},
                                 {AVNumberOfChannelsKey, std::int64_t{2}},
                                 {AVLinearPCMBitDepthKey, std::int64_t{32}},
                                 {AVLinearPCMIsFloatKey, true}};
        auto out = AVAudioFile::forWriting(URL::fileURLWithPath(dir_ + "/" + name), settings);
        auto b = AVAudioPCMBuffer::create(out->processingFormat(), 64);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i) b->floatChannelData()[c][i] = value;
        // A new buffer has a frame length of 0 whatever its capacity, and write() stores that many
        // frames; without this line the file would hold no audio.
        b->setFrameLength(64);
        out->write(*b);
    }
    // Asks the player, not the view: after a failed load the two disagree.
    std::string loaded() const { return player->audioFile()->url().lastPathComponent(); }

    std::string dir_;
    std::shared_ptr<BRPlayer> player;
    std::shared_ptr<AVAudioEngine> engine_;
};

TEST_F(FileLoader, ArrowsStopLoadAndResume) {
    UITestDriver driver({500, 60});
    auto v = std::make_shared<BRResourcesAudioFileLoaderView>(player, std::vector<std::string>{"one.wav", "two.wav", "missing.wav"},
                                                              CGRect{0, 0, 500, 60});
    driver.show(std::static_pointer_cast<UIView>(v));
    const CGPoint stop{30, 30}, play{95, 30}, up{470, 10}, down{470, 50};
    driver.tap(down);  // stopped: loads the second file and stays stopped
    EXPECT_EQ(loaded(), "two.wav");
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(texts(*v).back(), "two.wav");

    driver.tap(play);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(v->currentIndex(), 1);
    OSLogCapture log;
    driver.tap(down);  // missing: the name follows, the player keeps its file and plays on
    EXPECT_EQ(texts(*v).back(), "missing.wav");
    EXPECT_EQ(loaded(), "two.wav");
    EXPECT_TRUE(player->isPlaying());
    bool named = false;
    for (auto& m : log.messages()) named |= m.find("missing.wav") != std::string::npos;
    EXPECT_TRUE(named);
    driver.tap(down);  // wraps to the first, loads and resumes
    EXPECT_EQ(loaded(), "one.wav");
    EXPECT_TRUE(player->isPlaying());
    // Up from 0 wraps to 2, whose file is missing, so the index moves while the player keeps
    // one.wav. Stopping leaves the index alone.
    driver.tap(up);
    EXPECT_EQ(v->currentIndex(), 2);
    driver.tap(stop);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(v->currentIndex(), 2);

    // The name keeps its fixed rectangle whatever the width.
    CGRecordingContext ctx({900, 60});
    UIGraphicsContextScope scope(ctx);
    // Called outside draw(), so the scope above supplies the context. The view is 500 wide and the
    // context 900, yet the name stays at x = 130 with a width of 300.
    v->drawAudioFileLoader(UIColor::red(), "x.wav");
    auto text = ctx.operations(CGRecordedOperation::Kind::text).back();
    EXPECT_EQ(text.rect.origin.x, 130);
    EXPECT_EQ(text.rect.width(), 300);

    auto plain = std::make_shared<BRResourcesAudioFileLoaderView>(CGRect{0, 0, 500, 60});
    EXPECT_EQ(texts(*plain).back(), "File One");
}

}  // namespace

// MARK: what the views show

namespace {
struct Shown {
    UIContentMeasure before, after;
};
// Shows the view alone, takes a screenshot, runs the action, takes another.
Shown screenshots(const std::shared_ptr<UIView>& view, const std::function<void(UITestDriver&)>& action) {
    // The window has the view's exact size, so no surrounding area dilutes the averages.
    UITestDriver driver(view->frame().size);
    driver.show(view);
    Shown s;
    s.before = measureContent(*driver.screenshot());
    action(driver);
    driver.pump();
    s.after = measureContent(*driver.screenshot());
    return s;
}
}  // namespace

TEST(DemoScreens, ScreenshotsShowTheStateChanges) {
    BRStylist::sharedInstance().resetForTesting();
    {  // the caption box turns from red to green once a preset is chosen
        auto v = std::make_shared<BRPresetLoaderView>(CGRect{0, 0, 400, 60});
        auto s = screenshots(v, [](UITestDriver& d) { d.tap({376, 50}); });
        EXPECT_GT(s.before.meanRed - s.before.meanGreen, 0.1);
        EXPECT_GT(s.after.meanGreen - s.after.meanRed, 0.05);
    }
    {  // a held key is drawn darker
        auto st = BRStepper::create("Level", 0.5, 0, 1, 0.1, {0, 0, 200, 100});
        // There is no matching up, so the key is still held when the second picture is taken.
        // Darker is measured as a lower sum of the three channel means.
        auto s = screenshots(st, [&](UITestDriver& d) { d.down(d.centre(st->plusButton)); });
        EXPECT_GT(s.before.coverage, 0.3);
        EXPECT_LT(s.after.meanRed + s.after.meanGreen + s.after.meanBlue,
                  s.before.meanRed + s.before.meanGreen + s.before.meanBlue);
    }
    {  // the coarse-fine slider's keys and slider fill most of the view
        auto c = BRCoarseFineSlider::create({0, 0, 400, 200});
        auto s = screenshots(c, [&](UITestDriver& d) { d.tap(d.centre(c->coarseStepper->plusButton)); });
        EXPECT_GT(s.before.coverage, 0.3);
        EXPECT_GT(s.before.distance(s.after), 0.001);  // the slider moved to 2
    }
}
