/*
 * Checks the waveform layer's path point by point against hand-computed steps and heights, then
 * its handling of refused, empty, zero and disposed tables. The table view is drawn into a
 * recording context so that its colours and wave can be read back. That test depends on the
 * process-wide stylist, so it resets the stylist before and after.
 */
#include "brindle/ui/BRWaveformLayer.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "brindle/ui/BRStylist.hpp"
#include "brindle/ui/BRTableView.hpp"
#include "platform/coregraphics/CGRecordingContext.hpp"
#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/foundation/NSException.hpp"

namespace {
std::vector<CGPoint> points(const CGPath& p) {
    std::vector<CGPoint> out;
    // A close element carries no point of its own. The first point is the end point for moves and
    // lines, the two kinds createPath() adds.
    for (auto& e : p.elements())
        if (e.type != CGPathElementType::closeSubpath) out.push_back(e.points[0]);
    return out;
}

TEST(WaveformLayer, StepsOverTheWidthAndScalesToAbsmax) {
    struct Case {
        std::size_t n;
        double width;
        std::size_t step;
    };
    // The cases cover more values than columns (4096 / 300 gives 13), fewer values than columns
    // (step 1), and widths below 2, which count as one column so that the step is the whole table.
    for (const Case c : {Case{4096, 300, 13}, Case{100, 300, 1}, Case{64, 1.5, 64}, Case{64, 0, 64}}) {
        SCOPED_TRACE(c.width);
        std::vector<float> t(c.n);
        for (std::size_t i = 0; i < c.n; ++i) t[i] = float(std::sin(i * 0.01));
        auto layer = BRWaveformLayer::create(t, {}, {}, {}, 1, false);
        layer->updateLayer(CGSize{c.width, 50});
        ASSERT_TRUE(layer->path());
        auto p = points(*layer->path());
        // Rounds up, because a last partial step still draws its first value: (4096 + 12) / 13 =
        // 316.
        const std::size_t drawn = (c.n + c.step - 1) / c.step;
        ASSERT_EQ(p.size(), drawn + 2);  // start, values, closing point
        EXPECT_EQ(p.back().x, c.width);
        EXPECT_EQ(p.back().y, 0);
        // With one drawn value, p[2] is already the closing point, so the checks below would not
        // apply.
        if (drawn < 2) continue;
        // p[0] is the start and p[1] value 0, so p[2] holds the value at index step.
        EXPECT_NEAR(p[2].x, double(c.step) / double(c.n) * c.width, 1e-9);
        EXPECT_NEAR(p[2].y, 50 / layer->absmax() * 0.75 * t[c.step], 1e-6);
    }
    // Mirrored: the two halves meet on the centre line.
    auto m = BRWaveformLayer::create({1, -1, 0.5f});
    m->updateLayer(CGSize{3, 100});
    auto p = points(*m->path());
    // Three values plus start and closing point make 5 per half. The second half starts at index
    // 5, which makes p[6] the mirror of p[1].
    ASSERT_EQ(p.size(), 10u);
    EXPECT_EQ(p[0].y, 50);
    EXPECT_NEAR(p[1].y, 50 + 37.5, 1e-9);  // value 1, below the centre
    EXPECT_NEAR(p[6].y, 50 - 37.5, 1e-9);  // its mirror image
}

TEST(WaveformLayer, TableWritesValidateAndEmptyOrSilentTablesDrawFlat) {
    struct Case {
        std::vector<float> t;
        double absmax;
    };
    // In turn: the negative peak wins by magnitude, the maximum wins, an empty table gives 1, and
    // zeros give 0.
    for (const auto& c : {Case{{0.5f, -2, 1}, 2}, Case{{0.2f, 0.1f}, 0.2f}, Case{{}, 1}, Case{{0, 0}, 0}}) {
        auto layer = BRWaveformLayer::create(c.t);
        EXPECT_NEAR(layer->absmax(), c.absmax, 1e-7);
    }
    auto layer = BRWaveformLayer::create({0.5f, -2, 1});
    layer->setTable(std::vector<float>{1, NAN});
    EXPECT_EQ(*layer->table(), (std::vector<float>{0.5f, -2, 1}));
    EXPECT_EQ(layer->absmax(), 2);
    layer->setTable(std::vector<float>{1, INFINITY});
    // The refused array has two values, so a size of 3 shows the old table is still there.
    EXPECT_EQ(layer->table()->size(), 3u);

    layer->updateLayer(CGSize{0, 0});
    EXPECT_FALSE(layer->path());
    // One zero side is enough to get a path; the zero width puts its points at x = 0.
    layer->updateLayer(CGSize{0, 50});
    ASSERT_TRUE(layer->path());
    for (auto pt : points(*layer->path())) EXPECT_EQ(pt.x, 0);
    const auto old = *layer->path();
    layer->dispose();
    EXPECT_TRUE(layer->isEmpty());
    layer->updateLayer(CGSize{10, 10});
    // Without a table updateLayer() has nothing to set, so the path from before dispose() remains.
    EXPECT_EQ(*layer->path(), old);

    auto zeros = BRWaveformLayer::create({0, 0, 0, 0}, {}, {}, {}, 1, false);
    zeros->updateLayer(CGSize{4, 10});
    // Unmirrored, the base line is y = 0; mirrored, the flat line would lie at half the height.
    for (auto pt : points(*zeros->path())) EXPECT_TRUE(std::isfinite(pt.y) && pt.y == 0);
    layer->allowActions = false;
    EXPECT_EQ(layer->action("path"), nullptr);
}

TEST(TableView, EachRedrawTakesTheNextColourAndSilenceIsFlat) {
    BRStylist::sharedInstance().resetForTesting();
    auto draw = [](BRTableView& v) {
        CGRecordingContext ctx({100, 40});
        UIGraphicsContextScope scope(ctx);
        v.draw(v.bounds());
        return ctx.operations();
    };
    auto table = std::make_shared<BRTable>(std::vector<float>{0, 1, 0, -1});
    BRTableView view(table, {0, 0, 100, 40});
    // Declarators are evaluated left to right, so a takes the second colour and b the third. The
    // reset and single nextColor() below bring the stylist to the same place for comparison with
    // b.
    const auto a = draw(view), b = draw(view);
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a[0].color(), b[0].color());
    BRStylist::sharedInstance().resetForTesting();
    BRStylist::sharedInstance().nextColor();
    EXPECT_EQ(b[0].color(), BRStylist::sharedInstance().nextColor().cgColor());
    // The waveform: the first value at full scale, the others at 0.9.
    const auto wave = a.back().path().flattened();
    ASSERT_EQ(wave.size(), 1u);
    // Value 1 has index 1 of 4: x = 100 / 4 = 25, and y is 2, near the top.
    EXPECT_EQ(wave[0][1], (CGPoint{25, 20 * (1 - 0.9)}));

    for (auto content : {std::vector<float>{}, std::vector<float>{0, 0, 0}}) {
        BRTableView silent(std::make_shared<BRTable>(content), {0, 0, 100, 40});
        for (auto& op : draw(silent))
            for (auto& sub : op.path().flattened())
                for (auto pt : sub) EXPECT_TRUE(std::isfinite(pt.y));
    }
    EXPECT_THROW(BRTableView{NSCoder{}}, NSException);
    // Leaves a fresh stylist for tests that run later in the same process.
    BRStylist::sharedInstance().resetForTesting();
}

}  // namespace
