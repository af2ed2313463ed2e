// Spots of the plots: buckets by window width, their order, bars, zoom, and the draw-time
// reduction to pixel columns.
#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

#include "gui/backend/charts/chart_spots.h"
#include "gui/backend/charts/pixel_column_reduction.h"

using namespace vrlgui;

namespace {

// Builds a one-series ChartView whose x values are the indices 0..n-1, so x equals each point's
// position and minX/maxX span exactly the data. An empty y gives maxX 0 instead of wrapping size()
// - 1.
ChartView seriesOf(std::vector<double> y) {
    ChartView data;
    std::vector<double> x(y.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = static_cast<double>(i);
    }
    data.minX = 0.0;
    data.maxX = y.empty() ? 0.0 : static_cast<double>(y.size() - 1);
    data.xValues.push_back(std::move(x));
    data.yValues.push_back(std::move(y));
    return data;
}

// The values (i*7)%11 repeat every 11 points (0, 7, 3, 10, 6, 2, ...), so the minimum and maximum
// land at different places in each bucket of three.
std::vector<double> sawtooth(std::size_t n) {
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i) {
        y[i] = static_cast<double>((i * 7) % 11);
    }
    return y;
}

}  // namespace

class ChartSpotsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a mount state, a window width and the bucket size bucketSize must return.
    // 512.9 must act like 512. An unmounted view gives 1 whatever its width. Infinite and NaN
    // widths give 0, and a zero width gives 2047.
    void bucketSizeFollowsTheWindowWidth_data() {
        QTest::addColumn<bool>("mounted");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("bucket");
        QTest::newRow("1920 px") << true << 1920.0 << 0;
        QTest::newRow("512 px") << true << 512.0 << 3;
        QTest::newRow("512.9 px truncated") << true << 512.9 << 3;
        QTest::newRow("1024 px") << true << 1024.0 << 1;
        QTest::newRow("not mounted") << false << 512.0 << 1;
        QTest::newRow("infinite width") << true << std::numeric_limits<double>::infinity() << 0;
        QTest::newRow("not a number") << true << std::numeric_limits<double>::quiet_NaN() << 0;
        QTest::newRow("under one pixel") << true << 0.0 << 2047;
    }
    void bucketSizeFollowsTheWindowWidth() {
        QFETCH(bool, mounted);
        QFETCH(double, width);
        QFETCH(int, bucket);
        // The mount flag and width are passed together as one braced pair.
        QCOMPARE(bucketSize({mounted, width}), bucket);
    }

    // At 1920 px the expected bucket is 0, so all 16384 points come back unchanged. Checking every
    // 97th index compares both x and y without visiting each element.
    void wideWindowDrawsEverySeriesWhole() {
        const ChartView data = seriesOf(sawtooth(16384));
        const GeneratedSpots out = generateSpots(data, {}, {true, 1920.0}, 1);
        QCOMPARE(out.spots.seriesCount(), std::size_t{1});
        QCOMPARE(out.spots.x(0).size(), std::size_t{16384});
        for (std::size_t i = 0; i < 16384; i += 97) {
            QCOMPARE(out.spots.x(0)[i], data.xValues[0][i]);
            QCOMPARE(out.spots.y(0)[i], data.yValues[0][i]);
        }
    }

    // At 512 px the bucket is 3, so 16384 points make ceil(16384/3) = 5462 buckets. Each bucket
    // yields its minimum and maximum in x order, which gives 2*5462 spots.
    void narrowWindowThinsToTwoPointsPerThree() {
        const ChartView data = seriesOf(sawtooth(16384));
        const GeneratedSpots out = generateSpots(data, {}, {true, 512.0}, 1);
        // 5462 buckets of 3 (the last of one point, emitted twice), two spots each.
        QCOMPARE(out.bucket, 3);
        QCOMPARE(out.spots.x(0).size(), std::size_t{2 * 5462});
        // y = 0, 7, 3 | 10, 6, 2 | ...: minimum first where it comes first in x.
        QCOMPARE(out.spots.x(0)[0], 0.0);
        QCOMPARE(out.spots.y(0)[0], 0.0);
        QCOMPARE(out.spots.x(0)[1], 1.0);
        QCOMPARE(out.spots.y(0)[1], 7.0);
        // The second bucket holds y 10, 6, 2 at x 3, 4, 5. Its maximum at x 3 comes before its
        // minimum at x 5, so here the maximum is emitted first.
        QCOMPARE(out.spots.x(0)[2], 3.0);
        QCOMPARE(out.spots.y(0)[2], 10.0);
        QCOMPARE(out.spots.x(0)[3], 5.0);
        QCOMPARE(out.spots.y(0)[3], 2.0);
        // The last bucket holds only x 16383, which is both its minimum and its maximum.
        QCOMPARE(out.spots.x(0)[2 * 5462 - 1], 16383.0);
        QCOMPARE(out.spots.x(0)[2 * 5462 - 2], 16383.0);
        // Emitted x values never decrease, within or across buckets.
        for (std::size_t i = 1; i < out.spots.x(0).size(); ++i) {
            QVERIFY(out.spots.x(0)[i - 1] <= out.spots.x(0)[i]);
        }
    }

    // With all 300 values equal, no later point replaces the first, so the minimum and maximum
    // both resolve to x 0 and the next bucket starts at x 3. Unlike the 199 points below, 300
    // points are enough to be thinned.
    void firstOfEqualValuesWins() {
        ChartView data = seriesOf(std::vector<double>(300, 5.0));
        const GeneratedSpots out = generateSpots(data, {}, {true, 512.0}, 1);
        // Maximum and minimum are both the bucket's first point.
        QCOMPARE(out.spots.x(0)[0], 0.0);
        QCOMPARE(out.spots.x(0)[1], 0.0);
        QCOMPARE(out.spots.x(0)[2], 3.0);
    }

    // At the same 512 px width as the thinning tests, 199 points come back untouched.
    void shortSeriesAreNeverThinned() {
        const ChartView data = seriesOf(sawtooth(199));
        const GeneratedSpots out = generateSpots(data, {}, {true, 512.0}, 1);
        QCOMPARE(out.spots.x(0).size(), std::size_t{199});
    }

    // Buckets of three cover 0..2, 3..5, 6..8 and so on. In the first bucket the NaN at x 0 is
    // skipped, so the scan starts at x 1 (2e9) and x 2 (3e9) becomes the maximum. Bucket 3..5 has
    // no finite point and emits nothing. The infinity at x 7 is passed over. That leaves 99 of the
    // 100 buckets, hence 2*99 spots.
    void bucketsStartAtTheirFirstFinitePoint() {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        std::vector<double> y(300, 2e9);  // above any fixed starting value
        y[0] = nan;
        y[3] = y[4] = y[5] = nan;  // a bucket without a finite point
        y[7] = std::numeric_limits<double>::infinity();
        y[2] = 3e9;
        const GeneratedSpots out = generateSpots(seriesOf(y), {}, {true, 512.0}, 1);
        const auto xs = out.spots.x(0);
        const auto ys = out.spots.y(0);
        QCOMPARE(xs.size(), std::size_t{2 * 99});
        QCOMPARE(xs[0], 1.0);
        QCOMPARE(ys[0], 2e9);
        QCOMPARE(xs[1], 2.0);
        QCOMPARE(ys[1], 3e9);
        QCOMPARE(xs[2], 6.0);  // bucket 3..5 skipped
        for (const double v : ys) {
            QVERIFY(std::isfinite(v));
        }
    }

    // Rows compare the window span with the full x range of 16383. The full span keeps bucket 3,
    // and a zoom by factor 2 or more drops it to 1. Factor 7 raises the line width to 2 while
    // factor 6 leaves it at 1. A span wider than the data gives bucket 1 and width 1.
    void zoomShrinksTheBucketAndWidensTheLine_data() {
        QTest::addColumn<double>("span");
        QTest::addColumn<int>("lineWidth");
        QTest::addColumn<int>("bucket");
        QTest::newRow("full") << 16383.0 << 1 << 3;
        QTest::newRow("factor 2") << 16383.0 / 2 << 1 << 1;
        QTest::newRow("factor 6") << 16383.0 / 6 << 1 << 1;
        QTest::newRow("factor 7") << 16383.0 / 7 << 2 << 1;
        QTest::newRow("wider than full") << 16383.0 * 3 << 1 << 1;
    }
    // The window starts at 0 and ends at the row's span. Width 512 and starting line width 1 match
    // the thinning test, so only the span varies.
    void zoomShrinksTheBucketAndWidensTheLine() {
        QFETCH(double, span);
        QFETCH(int, lineWidth);
        QFETCH(int, bucket);
        const ChartView data = seriesOf(sawtooth(16384));
        SlotWindow window;
        window.minX = 0.0;
        window.maxX = span;
        const GeneratedSpots out = generateSpots(data, window, {true, 512.0}, 1);
        QCOMPARE(out.lineWidth, lineWidth);
        QCOMPARE(out.bucket, bucket);
    }

    // Without a window, the line width passed in comes back unchanged.
    void lineWidthCarriesOverWithoutAWindow() {
        const GeneratedSpots out = generateSpots(seriesOf(sawtooth(300)), {}, {true, 512.0}, 2);
        QCOMPARE(out.lineWidth, 2);
    }

    void thinnedSpotsOutsideTheWindowAreDropped() {
        ChartView data = seriesOf(sawtooth(16384));
        SlotWindow window;
        window.minX = 3000.0;
        window.maxX = 16383.0;  // factor 1: the bucket stays 3
        const GeneratedSpots out = generateSpots(data, window, {true, 512.0}, 1);
        QCOMPARE(out.bucket, 3);
        // Thinned spots below x 3000 are removed. checkInVisualRange counts the window's lower
        // edge as inside, rejects 2999 just below it, and rejects NaN.
        QVERIFY(!out.spots.x(0).empty());
        QVERIFY(out.spots.x(0).front() >= 3000.0);
        QVERIFY(!checkInVisualRange(std::numeric_limits<double>::quiet_NaN(), data, window));
        QVERIFY(checkInVisualRange(3000.0, data, window));
        QVERIFY(!checkInVisualRange(2999.0, data, window));
    }

    // With histogramBars set, each code becomes a five-point outline: (x-0.5, 0), (x-0.5, count),
    // (x, count), (x+0.5, count), (x+0.5, 0). The NaN count of code 1 removes that bar, so 399
    // codes give 5*399 points and the second bar is code 2. The 400 points are not thinned despite
    // the 512 px width.
    void histogramBarsAreFivePointsPerCodeAndNeverThinned() {
        ChartView data = seriesOf(std::vector<double>(400, 37.0));
        data.histogramBars = true;
        data.yValues[0][1] = std::numeric_limits<double>::quiet_NaN();
        const GeneratedSpots out = generateSpots(data, {}, {true, 512.0}, 1);
        QCOMPARE(out.spots.x(0).size(), std::size_t{5 * 399});
        const std::vector<double> x(out.spots.x(0).begin(), out.spots.x(0).begin() + 10);
        const std::vector<double> y(out.spots.y(0).begin(), out.spots.y(0).begin() + 10);
        QCOMPARE(x, (std::vector<double>{-0.5, -0.5, 0.0, 0.5, 0.5, 1.5, 1.5, 2.0, 2.5, 2.5}));
        QCOMPARE(y, (std::vector<double>{0, 37, 37, 37, 0, 0, 37, 37, 37, 0}));
    }

    // 2^21 points of a slow sine are reduced to 1000 pixel columns. The single spikes at 123457
    // (+5) and 777777 (-5) must survive at their exact x, and the NaN at 1000 must not appear.
    void reductionKeepsEachColumnsExtremes() {
        const std::size_t n = 2'097'152;
        std::vector<double> x(n);
        std::vector<double> y(n);
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = static_cast<double>(i);
            y[i] = std::sin(static_cast<double>(i) * 0.001);
        }
        y[123457] = 5.0;
        y[777777] = -5.0;
        y[1000] = std::numeric_limits<double>::quiet_NaN();
        ReducedSeries out;
        reduceToPixelColumns(x, y, 0.0, static_cast<double>(n - 1), 1000, out);
        // The count stays between one and two points per column, plus two.
        QVERIFY(out.x.size() <= 2 * 1000 + 2);
        QVERIFY(out.x.size() >= 1000);
        bool high = false;
        bool low = false;
        for (std::size_t i = 0; i < out.x.size(); ++i) {
            QVERIFY(std::isfinite(out.y[i]));
            if (i > 0) {
                QVERIFY(out.x[i - 1] < out.x[i]);
            }
            high = high || (out.x[i] == 123457.0 && out.y[i] == 5.0);
            low = low || (out.x[i] == 777777.0 && out.y[i] == -5.0);
        }
        QVERIFY(high);
        QVERIFY(low);
    }

    // The visible range 40000.5..40999.5 falls between samples, so the reduction keeps the nearest
    // sample beyond each edge, 40000 and 41000.
    void reductionOfAZoomedWindowKeepsOnePointBeyondEachEdge() {
        std::vector<double> x(100000);
        std::vector<double> y(100000, 1.0);
        for (std::size_t i = 0; i < x.size(); ++i) {
            x[i] = static_cast<double>(i);
        }
        ReducedSeries out;
        reduceToPixelColumns(x, y, 40000.5, 40999.5, 100, out);
        QCOMPARE(out.x.front(), 40000.0);
        QCOMPARE(out.x.back(), 41000.0);
        QVERIFY(out.x.size() <= 2 * 100 + 2);
    }

    // Four points fit easily in 800 columns and are returned as they are, except the infinite y at
    // x 1, which is left out.
    void shortSeriesPassThroughWithoutNonFinitePoints() {
        const std::vector<double> x{0, 1, 2, 3};
        const std::vector<double> y{1, std::numeric_limits<double>::infinity(), 3, 4};
        ReducedSeries out;
        reduceToPixelColumns(x, y, 0.0, 3.0, 800, out);
        QCOMPARE(out.x, (std::vector<double>{0, 2, 3}));
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(ChartSpotsTest)
#include "chart_spots_test.moc"
