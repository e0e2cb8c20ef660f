#include "platform/controls/cwgraph.h"

#include <QCoreApplication>
#include <QImage>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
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

} // namespace
