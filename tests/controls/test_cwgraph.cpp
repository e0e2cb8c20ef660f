#include "platform/controls/cwgraph.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QScreen>
#include <QVBoxLayout>
#include <qwt_scale_widget.h>
#include <functional>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_map.h>
#include <gtest/gtest.h>

namespace {

// A chart set up as the self-test view's: nine plots, counts on the y axis.
class Chart : public ::testing::Test {
protected:
    void SetUp() override
    {
        g.setPlotCount(9);
        g.setYAxisRange(0, 65535);
        g.setXAxisRange(0, 200);
        g.resize(400, 300);
    }
    void appendRow(double base)
    {
        for (int k = 1; k <= 9; ++k)
            ASSERT_TRUE(g.ChartY(k, base + k));
    }
    CWGraph g{nullptr, 1};
};

TEST_F(Chart, EachPlotStepsOneXUnitPerPoint)
{
    appendRow(0);
    appendRow(100);
    ASSERT_TRUE(g.ChartY(3, 65535));
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(g.Points(k).mid(0, 2), (QVector<QPointF>{{0, 0.0 + k}, {1, 100.0 + k}})) << k;
    EXPECT_EQ(g.PointCount(3), 3);
    EXPECT_EQ(g.Points(3).back(), QPointF(2, 65535));
    EXPECT_EQ(g.PointCount(4), 2);
}

TEST_F(Chart, ClearDataEmptiesAllPlotsAndRestartsAtZero)
{
    appendRow(0);
    appendRow(0);
    g.ClearData();
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(g.PointCount(k), 0);
    ASSERT_TRUE(g.ChartY(1, 7));
    EXPECT_EQ(g.Points(1), (QVector<QPointF>{{0, 7}}));
}

TEST_F(Chart, ScrollsPastTheXMaximumKeepingItsWidth)
{
    for (int i = 0; i <= 200; ++i)
        appendRow(i);
    EXPECT_EQ(g.XAxisMinimum(), 0);
    EXPECT_EQ(g.XAxisMaximum(), 200);
    EXPECT_EQ(g.PointCount(1), 201);

    for (int i = 0; i < 50; ++i)
        appendRow(i);
    EXPECT_EQ(g.XAxisMinimum(), 50);
    EXPECT_EQ(g.XAxisMaximum(), 250);
    EXPECT_EQ(g.PointCount(9), 201);
    EXPECT_EQ(g.Points(9).front().x(), 50);

    // A restart after a stop: data cleared, range back to 0..200.
    g.ClearData();
    g.setXAxisRange(0, 200);
    appendRow(0);
    EXPECT_EQ(g.XAxisMinimum(), 0);
    EXPECT_EQ(g.Points(5), (QVector<QPointF>{{0, 5}}));
}

TEST_F(Chart, RejectsPlotsItDoesNotHave)
{
    EXPECT_FALSE(g.ChartY(0, 1));
    EXPECT_FALSE(g.ChartY(10, 1));
    EXPECT_TRUE(g.Points(10).isEmpty());
}

TEST_F(Chart, DrawsItsCurves)
{
    g.setPlotStyle(1, Qt::red, Qt::SolidLine, 3);
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(g.ChartY(1, 30000));
    g.replotNow();
    const QImage img = g.grab().toImage();
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == QColor(Qt::red))
                ++red;
    EXPECT_GT(red, 100); // a horizontal line across the canvas
    EXPECT_EQ(g.YAxisMaximum(), 65535);
}

// What the chart draws of plot 1 (the curve's samples), as against what it holds.
size_t drawnPoints(CWGraph& g)
{
    for (QwtPlotItem* item : g.plot()->itemList(QwtPlotItem::Rtti_PlotCurve))
        return static_cast<QwtPlotCurve*>(item)->dataSize();
    return 0;
}

TEST_F(Chart, DeferredAppendsAreDrawnAtTheOwnersReplotOnly)
{
    ASSERT_TRUE(g.ChartY(1, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(drawnPoints(g), 1u);

    g.setDeferAppends(true);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(g.ChartY(1, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(drawnPoints(g), 1u);
    EXPECT_EQ(g.PointCount(1), 11);
    g.replotNow();
    EXPECT_EQ(drawnPoints(g), 11u);
}

// Red pixels in the canvas column of x value `x` around the row of y value `y`.
int redNear(CWGraph& g, double x, double y)
{
    // Grabbed first: it lays the chart out, which sets the maps.
    const QImage img = g.plot()->canvas()->grab().toImage();
    const QwtScaleMap xm = g.plot()->canvasMap(QwtPlot::xBottom);
    const QwtScaleMap ym = g.plot()->canvasMap(QwtPlot::yLeft);
    const int cx = qRound(xm.transform(x)), cy = qRound(ym.transform(y));
    int n = 0;
    for (int j = cy - 3; j <= cy + 3; ++j)
        for (int i = cx - 1; i <= cx + 1; ++i)
            if (img.valid(i, j) && img.pixelColor(i, j) == QColor(Qt::red)) ++n;
    return n;
}

// The curves are kept as a picture drawn a point at a time: after a scroll,
// a resize and a clear it must still show the points where the axes put them.
TEST_F(Chart, CurvesStayWhereTheAxesPutThemWhenScrolledResizedAndCleared)
{
    g.setPlotStyle(1, Qt::red, Qt::SolidLine, 3);
    const auto step = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            ASSERT_TRUE(g.ChartY(1, x < 300 ? 50000 : 10000));
        g.replotNow();
    };
    step(0, 120);   // drawn once, then the rest added to the picture
    step(120, 400); // scrolled by 200
    const struct {
        const char* what;
        std::function<void()> change;
    } stages[] = {
        {"scrolled", [] {}},
        {"resized", [&] { g.resize(700, 500); g.replotNow(); }},
        {"scrolled again", [&] { step(400, 430); }},
    };
    for (const auto& s : stages) {
        s.change();
        // Before x = 300 the curve is high, after it low.
        EXPECT_GT(redNear(g, 280, 50000), 0) << s.what;
        EXPECT_EQ(redNear(g, 280, 10000), 0) << s.what;
        EXPECT_GT(redNear(g, 350, 10000), 0) << s.what;
        EXPECT_EQ(redNear(g, 350, 50000), 0) << s.what;
    }
    g.ClearData();
    g.replotNow();
    EXPECT_EQ(redNear(g, 350, 10000), 0) << "cleared";
    // A restart: the first points again from x = 0.
    g.setXAxisRange(0, 200);
    step(0, 50);
    EXPECT_GT(redNear(g, 20, 50000), 0) << "restarted";
    EXPECT_EQ(redNear(g, 350, 10000), 0) << "restarted";
}

// Scrolling moves the labels along the x axis, not the chart: while ticks
// pass the axis's ends the layout stays, except once when labels of more
// digits need more room beside the ends, and that room holds every label.
TEST_F(Chart, ScrollsWithoutLayingTheChartOutAgain)
{
    g.show();
    QwtScaleWidget* axis = g.plot()->axisWidget(QwtPlot::xBottom);
    QStringList layouts;
    for (int x = 0; x <= 1100; ++x) {
        appendRow(30000);
        if (x < 950) continue;
        g.replotNow();
        QCoreApplication::processEvents();
        const QwtScaleMap map = g.plot()->canvasMap(QwtPlot::xBottom);
        const QRect c = g.plot()->canvas()->geometry(), a = axis->geometry();
        const QString layout = QStringLiteral("x axis %1..%2 px, canvas %3,%4 %5x%6, axis %7,%8 %9x%10")
                                   .arg(map.p1()).arg(map.p2()).arg(c.x()).arg(c.y()).arg(c.width()).arg(c.height())
                                   .arg(a.x()).arg(a.y()).arg(a.width()).arg(a.height());
        if (layouts.isEmpty() || layouts.back() != layout) layouts << layout;
        for (double v : g.plot()->axisScaleDiv(QwtPlot::xBottom).ticks(QwtScaleDiv::MajorTick)) {
            const QRectF label = axis->scaleDraw()->labelRect(axis->font(), v);
            EXPECT_LE(int(label.right()), axis->endBorderDist()) << "label " << v << " at x " << x;
            EXPECT_LE(int(-label.left()), axis->startBorderDist()) << "label " << v << " at x " << x;
        }
    }
    EXPECT_LE(layouts.size(), 2) << layouts.join(QLatin1Char('\n')).toStdString();
}

// The horizontal grid lines stay where they are while the curves and the
// vertical lines scroll under them: their dots do not move with the curves.
TEST_F(Chart, HorizontalGridLinesStayWhileScrolling)
{
    g.show();
    // Without the vertical lines, which do move.
    for (QwtPlotItem* item : g.plot()->itemList(QwtPlotItem::Rtti_PlotGrid))
        static_cast<QwtPlotGrid*>(item)->enableX(false);
    const auto gridRow = [&](int points) {
        for (int i = 0; i < points; ++i) appendRow(30000);
        g.replotNow();
        const QImage img = g.plot()->canvas()->grab().toImage();
        const int y = qRound(g.plot()->canvasMap(QwtPlot::yLeft).transform(60000));
        const QwtScaleMap x = g.plot()->canvasMap(QwtPlot::xBottom);
        // Away from the curves.
        QVector<QRgb> row;
        for (int i = qRound(x.p1()) + 3; i < qRound(x.p2()) - 3; ++i) row << img.pixel(i, y);
        return row;
    };
    gridRow(250);
    const QVector<QRgb> before = gridRow(1);
    for (int step = 1; step <= 3; ++step) {
        const QVector<QRgb> after = gridRow(1);
        EXPECT_EQ(after, before) << "after " << step << " more points";
        EXPECT_GT(std::count(before.begin(), before.end(), QColor(Qt::gray).rgb()), 2) << "no dots of the line seen";
    }
}

// The x axis is opaque over a picture of the group box behind the chart: on
// the screen its empty corner must show the group box, also after the chart
// grew.
TEST(ChartInAGroupBox, XAxisShowsTheGroupBoxBehindIt)
{
    QWidget window;
    window.resize(500, 400);
    auto* group = new QGroupBox(QStringLiteral("Graph"), &window);
    auto* chart = new CWGraph(group, 1);
    (new QVBoxLayout(group))->addWidget(chart);
    window.show();
    for (const QRect& geometry : {QRect(10, 10, 300, 250), QRect(40, 30, 440, 350)}) {
        group->setGeometry(geometry);
        chart->ChartY(1, 5);
        chart->replotNow();
        QCoreApplication::processEvents();
        const QImage img = window.screen()->grabWindow(window.winId()).toImage();
        QWidget* axis = chart->plot()->axisWidget(QwtPlot::xBottom);
        const QPoint corner = axis->mapTo(&window, QPoint(axis->width() - 2, axis->height() - 2));
        const QPoint beside = group->mapTo(&window, QPoint(group->width() - 4, group->height() - 4));
        EXPECT_EQ(img.pixelColor(corner), img.pixelColor(beside))
            << img.pixelColor(corner).name().toStdString() << " under the axis, "
            << img.pixelColor(beside).name().toStdString() << " in the group box";
    }
}

} // namespace
