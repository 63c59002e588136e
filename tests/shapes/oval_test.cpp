// Circles and obrounds, outlined and filled, read back from the card.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "shape_test_util.h"

namespace sigma400 {
namespace {

using test::Pixels;
using test::PixelSet;

struct Pen {
    int x, y;
};

TEST(DrawOval, SmallestShapesInOrAndXor) {
    const struct {
        const char* name;
        uint16_t rx, ry;
        uint8_t fill;
        bool xorMode;
        PixelSet lit;
        Pen pen;
    } cases[] = {
        {"outline r1, or",
         1,
         1,
         0,
         false,
         Pixels({{100, 101}, {101, 100}, {99, 100}, {100, 99}}),
         {100, 100}},
        // Each of the four points is plotted twice and cancels.
        {"outline r1, xor", 1, 1, 0, true, {}, {100, 100}},
        {"filled r1, or",
         1,
         1,
         1,
         false,
         Pixels({{99, 100}, {100, 100}, {101, 100}, {100, 101}, {100, 99}}),
         {100, 99}},
        // The centre row is drawn twice.
        {"filled r1, xor", 1, 1, 1, true, Pixels({{100, 101}, {100, 99}}), {100, 99}},
        // The rounded ends of radius 1 are not drawn: only the body.
        {"filled 3 x 1", 3, 1, 1, false, test::Rect(98, 99, 102, 101), {102, 100}},
        {"filled 1 x 3", 1, 3, 1, false, test::Rect(99, 98, 101, 102), {100, 102}},
        {"zero radius", 0, 7, 0, false, {}, {100, 100}},
        {"zero radius filled", 7, 0, 1, false, {}, {100, 100}},
    };
    for (const auto& c : cases) {
        test::Host h;
        h.Open();
        if (c.xorMode) h.d().SetXorMode();
        h.d().MoveTo(3, 3);
        h.d().DrawOval(100, 100, c.rx, c.ry, c.fill);
        EXPECT_EQ(h.Lit(), c.lit) << c.name;
        EXPECT_EQ(h.s().penX, c.pen.x) << c.name;
        EXPECT_EQ(h.s().penY, c.pen.y) << c.name;
    }
}

// Coincident points are plotted as often as they come: in Xor mode the four points on the
// axes cancel, and so do the four diagonal points when the loop ends with x = y.
TEST(DrawOval, XorOutlineLosesItsDoublyPlottedPoints) {
    const struct {
        uint16_t r;
        int diagonal;  // the final x = y, or 0 when the loop ends with x > y
    } cases[] = {{2, 0}, {3, 2}, {5, 0}, {6, 4}, {10, 7}, {12, 0}};
    for (const auto& c : cases) {
        test::Host orHost, xorHost;
        orHost.Open();
        xorHost.Open();
        xorHost.d().SetXorMode();
        orHost.d().DrawOval(100, 100, c.r, c.r, 0);
        xorHost.d().DrawOval(100, 100, c.r, c.r, 0);
        PixelSet expected = orHost.Lit();
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            ASSERT_EQ(expected.erase({100 + dx * c.r, 100 + dy * c.r}), 1u) << c.r;
        }
        if (c.diagonal) {
            for (auto [sx, sy] : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}) {
                ASSERT_EQ(expected.erase({100 + sx * c.diagonal, 100 + sy * c.diagonal}), 1u)
                    << c.r;
            }
        }
        EXPECT_EQ(xorHost.Lit(), expected) << c.r;
    }
}

TEST(DrawOval, FilledCirclePenEndsOnTheLastUpperRow) {
    test::Host h;
    h.Open();
    h.d().DrawOval(100, 100, 2, 2, 1);
    EXPECT_EQ(h.s().penX, 101);
    EXPECT_EQ(h.s().penY, 98);
}

TEST(DrawOval, OutlineIsSymmetricAndNearTheRadius) {
    for (int r : {2, 5, 17, 50, 190}) {
        test::Host h;
        h.Open();
        h.d().DrawOval(320, 200, uint16_t(r), uint16_t(r), 0);
        const PixelSet lit = h.Lit();
        ASSERT_FALSE(lit.empty());
        for (auto [x, y] : lit) {
            const int dx = x - 320, dy = y - 200;
            EXPECT_TRUE(lit.count({320 - dx, y}) && lit.count({x, 200 - dy}) &&
                        lit.count({320 + dy, 200 + dx}))
                << r << ": " << x << "," << y;
            const int d2 = dx * dx + dy * dy;
            EXPECT_GE(d2, (r - 1) * (r - 1)) << r;
            EXPECT_LE(d2, (r + 1) * (r + 1)) << r;
        }
        EXPECT_EQ(h.s().penX, 320);
        EXPECT_EQ(h.s().penY, 200);
    }
}

// Every row of a filled circle reaches exactly as far as the outline's points in that row.
TEST(DrawOval, FilledCircleFillsItsOutline) {
    for (int r : {3, 5, 17, 50, 190}) {
        test::Host outline, filled;
        outline.Open();
        filled.Open();
        outline.d().DrawOval(320, 200, uint16_t(r), uint16_t(r), 0);
        filled.d().DrawOval(320, 200, uint16_t(r), uint16_t(r), 1);
        const test::RowRuns o = test::RunsOf(outline.Lit());
        const test::RowRuns f = test::RunsOf(filled.Lit());
        EXPECT_TRUE(f.contiguous) << r;
        EXPECT_EQ(o.runs, f.runs) << r;
    }
}

TEST(DrawOval, ZoomScalesOutlinesButNotFilledCircles) {
    for (uint8_t fill : {0, 1}) {
        test::Host h;
        h.Open();
        h.d().SetWindow(0, 0, 1279, 799);
        h.d().SetZoom(2);
        h.d().DrawOval(400, 400, 10, 10, fill);
        const test::RowRuns runs = test::RunsOf(h.Lit());
        const auto centre = runs.runs.at(200);
        EXPECT_EQ(centre.second - centre.first + 1, fill ? 21 : 11) << int(fill);
    }
}

TEST(DrawOval, FilledObroundAtZoomKeepsItsEndsInScreenPixels) {
    test::Host h;
    h.Open();
    h.d().SetWindow(0, 0, 1279, 799);
    h.d().SetZoom(2);
    h.d().DrawOval(400, 400, 40, 10, 1);  // body 60 world units long, ends of radius 10
    const test::RowRuns runs = test::RunsOf(h.Lit());
    // The body covers world x 370 to 430, screen 185 to 215; the ends add 10 screen pixels.
    EXPECT_EQ(runs.runs.at(200), std::make_pair(175, 225));
    EXPECT_EQ(h.s().penX, 430);
    EXPECT_EQ(h.s().penY, 400);
}

TEST(DrawOval, ObroundOutlineSides) {
    test::Host h;
    h.Open();
    h.d().DrawOval(200, 200, 30, 10, 0);
    const PixelSet lit = h.Lit();
    for (int x = 180; x <= 220; ++x) {
        EXPECT_TRUE(lit.count({x, 210}) && lit.count({x, 190})) << x;
    }
    const test::RowRuns runs = test::RunsOf(lit);
    EXPECT_EQ(runs.runs.at(200), std::make_pair(170, 230));
    EXPECT_EQ(runs.runs.begin()->first, 190);
    EXPECT_EQ(runs.runs.rbegin()->first, 210);
    EXPECT_EQ(h.s().penX, 200);
    EXPECT_EQ(h.s().penY, 200);

    test::Host v;
    v.Open();
    v.d().DrawOval(200, 200, 10, 30, 0);
    const PixelSet vlit = v.Lit();
    for (int y = 180; y <= 220; ++y) {
        EXPECT_TRUE(vlit.count({210, y}) && vlit.count({190, y})) << y;
    }
}

// The outline of a circle or obround from its definition: the circle's points in the eighth
// from the top of the circle to its diagonal are (a, b) with b the largest whole number for
// which a^2 + b^2 - b < r^2 (found by trying each candidate), for a = 0, 1, ... while a < b,
// and (a, a) where the two meet; the eight reflections of each; an obround moves the half on
// the side of each straight side out by d, the sides being the straight lines between the
// two halves. Centre (cx, cy), on the screen at zoom 1.
PixelSet ObroundOutline(int cx, int cy, int rx, int ry) {
    const int r = rx < ry ? rx : ry;
    const int dx = rx > ry ? rx - ry : 0, dy = ry > rx ? ry - rx : 0;
    PixelSet out;
    const auto put = [&](int px, int py) {
        out.insert({cx + px +
                        (px > 0   ? dx
                         : px < 0 ? -dx
                                  : 0),
                    cy + py +
                        (py > 0   ? dy
                         : py < 0 ? -dy
                                  : 0)});
    };
    const auto eight = [&](int a, int b) {
        for (const int sa : {1, -1}) {
            for (const int sb : {1, -1}) {
                put(sa * a, sb * b);
                put(sb * b, sa * a);
            }
        }
    };
    for (int a = 0;; ++a) {
        int b = r;
        while (b >= a && a * a + b * b - b >= r * r) --b;
        if (a > b) break;
        eight(a, b);
        if (a == b) break;
    }
    for (int k = -dx; k <= dx; ++k) out.insert({cx + k, cy - ry}), out.insert({cx + k, cy + ry});
    for (int k = -dy; k <= dy; ++k) out.insert({cx - rx, cy + k}), out.insert({cx + rx, cy + k});
    return out;
}

// The caps' pixels, not only the sizes: circles, and obrounds lying and standing, at radii
// where the eighth ends on the diagonal and where it does not.
TEST(DrawOval, OutlinesArePointsOfTheirDefinition) {
    const struct {
        uint16_t rx, ry;
    } cases[] = {{1, 1}, {3, 3}, {7, 7},  {30, 30}, {100, 100}, {30, 10}, {10, 30},
                 {5, 1}, {1, 5}, {12, 3}, {3, 12},  {190, 40},  {40, 190}};
    for (const auto& c : cases) {
        test::Host h;
        h.Open();
        h.d().DrawOval(320, 200, c.rx, c.ry, 0);
        EXPECT_EQ(h.Lit(), ObroundOutline(320, 200, c.rx, c.ry)) << c.rx << " x " << c.ry;
    }
}

TEST(DrawOval, FilledObroundsAreTracks) {
    const struct {
        uint16_t rx, ry;
        int16_t x1, y1, x2, y2;
        uint16_t width;
    } cases[] = {{30, 10, 180, 200, 220, 200, 21}, {10, 30, 200, 180, 200, 220, 21}};
    for (const auto& c : cases) {
        test::Host oval, track;
        oval.Open();
        track.Open();
        oval.d().DrawOval(200, 200, c.rx, c.ry, 1);
        track.d().DrawTrack(c.x1, c.y1, c.x2, c.y2, c.width, 2);
        EXPECT_TRUE(oval.Planes() == track.Planes()) << c.rx << "x" << c.ry;
        EXPECT_EQ(oval.s().penX, c.x2);
        EXPECT_EQ(oval.s().penY, c.y2);
    }
}

TEST(DrawOval, RelativeFormAndRejectedShapes) {
    test::Host h;
    h.Open();
    h.d().SetWindow(0, 0, 300, 300);
    h.d().MoveTo(90, 80);
    h.d().DrawOvalRel(10, 20, 5, 5, 0);
    EXPECT_EQ(h.s().penX, 100);
    EXPECT_EQ(h.s().penY, 100);
    EXPECT_TRUE(h.Lit().count({105, 100}));

    test::Host r;
    r.Open();
    r.d().SetWindow(0, 0, 300, 300);
    for (auto [cx, cy] : {std::pair{-6, 50}, {306, 50}, {50, -6}, {50, 306}}) {
        r.d().DrawOval(int16_t(cx), int16_t(cy), 5, 5, 1);
        EXPECT_EQ(r.s().penX, cx);
        EXPECT_EQ(r.s().penY, cy);
    }
    EXPECT_TRUE(r.Lit().empty());
    // The box touches the window's left edge: only the points on it are plotted.
    r.d().DrawOval(-5, 50, 5, 5, 0);
    EXPECT_EQ(r.Lit(), test::Rect(0, 48, 0, 52));
}

TEST(DrawOval, RadiiBeyondTheHostRangeDrawNothing) {
    for (auto [rx, ry] : {std::pair<uint16_t, uint16_t>{32768, 32768}, {65535, 5}, {5, 40000}}) {
        for (uint8_t fill : {0, 1}) {
            test::Host h;
            h.Open();
            h.d().DrawOval(100, 100, rx, ry, fill);
            EXPECT_TRUE(h.Lit().empty()) << rx << "x" << ry;
            EXPECT_EQ(h.s().penX, 100);
            EXPECT_EQ(h.s().penY, 100);
        }
    }
}

TEST(DrawOval, LargestRadiiEndAndStayOnTheScreen) {
    for (uint8_t fill : {0, 1}) {
        test::Host h;
        h.Open();
        h.d().SetWindow(-32768, -32768, 32767, 32767);
        h.d().SetOrigin(0, 0);
        // Centres 32,768 pixels or more off the screen: none of these reaches it.
        h.d().DrawOval(0, 0, 32767, 32767, fill);
        h.d().DrawOval(32767, -32768, 32767, 100, fill);
        h.d().DrawOval(0, 0, 100, 32767, fill);
        EXPECT_TRUE(h.m().card.GuardIntact()) << int{fill};
        EXPECT_TRUE(h.Lit().empty()) << int{fill};

        // The largest circle with its top on screen row 200, centred below the screen's
        // middle column: nearly flat across the screen, symmetric about column 320.
        test::Host top;
        top.Open();
        top.d().SetWindow(-32768, -32768, 32767, 32767);
        top.d().SetOrigin(-32448, 199);  // world (0, 0) is screen (320, 32967)
        top.d().DrawOval(0, 0, 32767, 32767, fill);
        EXPECT_TRUE(top.m().card.GuardIntact()) << int{fill};
        const test::RowRuns runs = test::RunsOf(top.Lit());
        ASSERT_FALSE(runs.runs.empty()) << int{fill};
        EXPECT_EQ(runs.runs.begin()->first, 200) << int{fill};
        for (const auto& [y, run] : runs.runs) {
            if (run.first > 0) {
                EXPECT_EQ(run.first + run.second, 640) << y << " fill " << int{fill};
            }
            if (fill) {
                EXPECT_TRUE(y < 203 || run == std::make_pair(0, 639)) << y;
            } else {
                EXPECT_LE(y, 203) << run.first;
            }
        }
        if (fill) {
            EXPECT_TRUE(runs.contiguous);
            EXPECT_EQ(runs.runs.rbegin()->first, 399);
        } else {
            // One point in every column of the top octants.
            std::set<int> columns;
            for (auto [x, y] : top.Lit()) columns.insert(x);
            EXPECT_EQ(columns.size(), 640u);
        }
    }
}

}  // namespace
}  // namespace sigma400
