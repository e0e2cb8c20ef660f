#include "platform/controls/cwgraph.h"

#include <QBoxLayout>
#include <QTimer>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_div.h>

#include <algorithm>
#include <cmath>

namespace {
const QColor kDefaultColors[] = {Qt::red, Qt::blue, Qt::darkGreen, Qt::magenta, Qt::darkCyan,
                                 Qt::darkYellow, Qt::black, Qt::darkRed, Qt::darkBlue};
}

CWGraph::CWGraph(QWidget* parent, int plotCount) : QWidget(parent), m_plot(new QwtPlot(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_plot);
    m_plot->setAutoReplot(false);
    m_plot->setCanvasBackground(Qt::white);
    m_grid = new QwtPlotGrid;
    // Qwt's default grid is a heavy black line; a dotted grey one keeps the
    // curves readable.
    m_grid->setPen(QColor(Qt::gray), 0.0, Qt::DotLine);
    m_grid->attach(m_plot);
    m_plot->setAxisAutoScale(QwtPlot::xBottom, false);
    m_plot->setAxisAutoScale(QwtPlot::yLeft, false);
    m_plot->setAxisScale(QwtPlot::xBottom, m_xMin, m_xMax);
    m_plot->setAxisScale(QwtPlot::yLeft, m_yMin, m_yMax);
    setPlotCount(plotCount);
}

void CWGraph::setPlotCount(int count)
{
    count = std::max(0, count);
    while (m_plots.size() > count) {
        delete m_plots.back().curve; // detaches itself
        m_plots.pop_back();
    }
    while (m_plots.size() < count) {
        Plot p;
        p.curve = new QwtPlotCurve;
        // The axes are fixed; the curves need not be measured for autoscaling.
        p.curve->setItemAttribute(QwtPlotItem::AutoScale, false);
        p.curve->setPaintAttribute(QwtPlotCurve::ClipPolygons, true);
        p.curve->setPen(kDefaultColors[m_plots.size() % 9], 1.0);
        p.curve->attach(m_plot);
        m_plots.push_back(p);
    }
    scheduleReplot();
}

void CWGraph::setPlotStyle(int k, const QColor& color, Qt::PenStyle style, double width)
{
    if (k < 1 || k > m_plots.size())
        return;
    m_plots[k - 1].curve->setPen(color, width, style);
    scheduleReplot();
}

void CWGraph::ClearData()
{
    for (Plot& p : m_plots) {
        p.points.clear();
        p.nextX = 0.0;
    }
    scheduleReplot();
}

bool CWGraph::ChartY(int k, double y)
{
    if (k < 1 || k > m_plots.size())
        return false;
    Plot& p = m_plots[k - 1];
    const double x = p.nextX;
    p.nextX += 1.0;
    p.points.push_back(QPointF(x, y));
    if (x > m_xMax)
        scrollTo(x);
    if (!m_deferAppends)
        scheduleReplot();
    return true;
}

void CWGraph::scrollTo(double x)
{
    const double width = m_xMax - m_xMin;
    m_xMax = x;
    m_xMin = x - width;
    m_plot->setAxisScale(QwtPlot::xBottom, m_xMin, m_xMax);
    // Points left of the axis are never drawn again.
    for (Plot& p : m_plots) {
        auto firstShown = std::find_if(p.points.begin(), p.points.end(),
                                       [this](const QPointF& pt) { return pt.x() >= m_xMin; });
        p.points.erase(p.points.begin(), firstShown);
    }
}

void CWGraph::setXAxisRange(double min, double max)
{
    if (!(min < max))
        return;
    m_xMin = min;
    m_xMax = max;
    m_plot->setAxisScale(QwtPlot::xBottom, min, max);
    scheduleReplot();
}

void CWGraph::setYAxisRange(double min, double max)
{
    if (!(min < max))
        return;
    m_yMin = min;
    m_yMax = max;
    m_plot->setAxisScale(QwtPlot::yLeft, min, max);
    scheduleReplot();
}

void CWGraph::setXAxisCaption(const QString& caption)
{
    m_plot->setAxisTitle(QwtPlot::xBottom, caption);
}

void CWGraph::setYAxisCaption(const QString& caption)
{
    m_plot->setAxisTitle(QwtPlot::yLeft, caption);
}

QVector<QPointF> CWGraph::Points(int k) const
{
    if (k < 1 || k > m_plots.size())
        return {};
    return m_plots[k - 1].points;
}

void CWGraph::scheduleReplot()
{
    if (m_replotPending)
        return;
    m_replotPending = true;
    QTimer::singleShot(0, this, &CWGraph::replotNow);
}

void CWGraph::replotNow()
{
    m_replotPending = false;
    for (Plot& p : m_plots)
        p.curve->setSamples(p.points);
    m_plot->replot();
}
