#include "platform/controls/cwgraph.h"
#include "platform/controls/backdrop.h"

#include <QBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_div.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>

#include <algorithm>
#include <cmath>

namespace {
const QColor kDefaultColors[] = {Qt::red, Qt::blue, Qt::darkGreen, Qt::magenta, Qt::darkCyan,
                                 Qt::darkYellow, Qt::black, Qt::darkRed, Qt::darkBlue};
}

// The canvas copies its sunken border from a picture per size instead of
// asking the style for it at every redraw.
class StripCanvas : public QwtPlotCanvas {
public:
    explicit StripCanvas(QwtPlot* plot) : QwtPlotCanvas(plot) {}

protected:
    void drawBorder(QPainter* painter) override
    {
        const qreal dpr = devicePixelRatioF();
        if (m_border.size() != size() * dpr || m_borderPalette != palette().cacheKey()) {
            m_border = QPixmap(size() * dpr);
            m_border.setDevicePixelRatio(dpr);
            m_border.fill(Qt::transparent);
            QPainter p(&m_border);
            p.setRenderHints(painter->renderHints());
            QwtPlotCanvas::drawBorder(&p);
            m_borderPalette = palette().cacheKey();
        }
        // Only the edges: the middle of the picture is empty.
        const int w = width(), h = height(), e = std::min(frameWidth() + 1, std::min(w, h) / 2);
        for (const QRect& r : {QRect(0, 0, w, e), QRect(0, h - e, w, e), QRect(0, e, e, h - 2 * e),
                               QRect(w - e, e, e, h - 2 * e)})
            painter->drawPixmap(r, m_border, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toRect());
    }

private:
    QPixmap m_border;
    qint64 m_borderPalette = 0;
};

// Draws the plot's curves (their samples and pens; the curves themselves
// stay hidden) from a picture that holds every point drawn once. The
// picture spans five chart widths from the x value at its left edge; the
// chart shows it shifted to the axis, to the whole pixel.
class StripCurves : public QwtPlotItem {
public:
    StripCurves()
    {
        setZ(20);   // where the curves would be
        setItemAttribute(QwtPlotItem::AutoScale, false);
    }
    int rtti() const override { return QwtPlotItem::Rtti_PlotUserItem + 1; }
    void invalidate() { m_picture = QImage(); }
    void setCurves(QVector<QwtPlotCurve*> curves)
    {
        m_curves = std::move(curves);
        invalidate();
    }

    void draw(QPainter* painter, const QwtScaleMap& xMap, const QwtScaleMap& yMap, const QRectF& canvasRect) const override
    {
        const QRect area = canvasRect.toAlignedRect();
        const double pxPerX = (xMap.p2() - xMap.p1()) / (xMap.s2() - xMap.s1());
        if (area.isEmpty() || !std::isfinite(pxPerX) || pxPerX <= 0)
            return;
        const bool sameScale = m_area.size() == area.size() && m_pxPerX == pxPerX && m_yFrom == yMap.p1() - area.top() &&
                               m_yTo == yMap.p2() - area.top() && m_yScale == QPair<double, double>(yMap.s1(), yMap.s2());
        if (m_picture.isNull() || !sameScale || beyondPicture(xMap))
            restart(area, xMap, yMap, pxPerX);
        QwtScaleMap y = yMap;
        y.setPaintInterval(m_yFrom, m_yTo);
        QPainter p(&m_picture);
        for (int k = 0; k < m_curves.size(); ++k) addNewPoints(p, k, y);
        p.end();

        // Lines from points the chart has dropped stay in the picture: the
        // curves begin at their first point kept.
        QRectF shown = canvasRect;
        double first = xMap.s2();
        for (const QwtPlotCurve* c : m_curves)
            if (c->dataSize() > 0) first = std::min(first, c->sample(0).x());
        shown.setLeft(std::max(shown.left(), std::floor(xMap.transform(first)) - 1));
        painter->save();
        painter->setClipRect(shown, Qt::IntersectClip);
        painter->drawImage(QPoint(qRound(xMap.transform(m_origin)), area.top()), m_picture);
        painter->restore();
    }

private:
    struct Drawn {
        double lastX = -1;   // the last point drawn (x values start at 0)
        double dashAt = 0;   // how far along its line, in pixels, for the dash pattern
    };

    bool beyondPicture(const QwtScaleMap& xMap) const
    {
        return (xMap.s2() - m_origin) * m_pxPerX > m_picture.width() - 2;
    }

    void restart(const QRect& area, const QwtScaleMap& xMap, const QwtScaleMap& yMap, double pxPerX) const
    {
        m_area = area;
        m_pxPerX = pxPerX;
        m_yFrom = yMap.p1() - area.top();
        m_yTo = yMap.p2() - area.top();
        m_yScale = {yMap.s1(), yMap.s2()};
        m_origin = xMap.s1();
        m_picture = QImage(area.width() * 5, area.height(), QImage::Format_ARGB32_Premultiplied);
        m_picture.fill(Qt::transparent);
        m_drawn = QVector<Drawn>(m_curves.size());
    }

    // The points of curve k that came since the last draw, joined to the
    // last one drawn, the dash pattern going on where it stopped.
    void addNewPoints(QPainter& p, int k, const QwtScaleMap& y) const
    {
        const QwtPlotCurve* curve = m_curves[k];
        Drawn& drawn = m_drawn[k];
        const int n = int(curve->dataSize());
        int from = n;
        while (from > 0 && curve->sample(from - 1).x() > drawn.lastX) --from;
        if (from == n)
            return;
        if (from > 0 && curve->sample(from - 1).x() >= m_origin)
            --from;
        QPolygonF line;
        line.reserve(n - from);
        for (int i = from; i < n; ++i) {
            const QPointF s = curve->sample(i);
            line << QPointF(qRound((s.x() - m_origin) * m_pxPerX), qRound(y.transform(s.y())));
        }
        drawn.lastX = curve->sample(n - 1).x();
        if (line.size() < 2)
            return;
        QPen pen = curve->pen();
        if (pen.style() != Qt::SolidLine && pen.widthF() > 0)
            pen.setDashOffset(drawn.dashAt / pen.widthF());
        for (int i = 1; i < line.size(); ++i) drawn.dashAt += QLineF(line[i - 1], line[i]).length();
        p.setPen(pen);
        p.drawPolyline(line);
    }

    QVector<QwtPlotCurve*> m_curves;
    mutable QImage m_picture;
    mutable QVector<Drawn> m_drawn;
    mutable QRect m_area;
    mutable double m_pxPerX = 0, m_yFrom = 0, m_yTo = 0, m_origin = 0;
    mutable QPair<double, double> m_yScale;
};

CWGraph::CWGraph(QWidget* parent, int plotCount) : QWidget(parent), m_plot(new QwtPlot(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_plot);
    m_plot->setCanvas(new StripCanvas(m_plot));
    // The x axis's labels move with every point: repainting them must not
    // repaint the frame behind the chart.
    paintOverBackdrop(m_plot->axisWidget(QwtPlot::xBottom));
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
    m_strip = new StripCurves;
    m_strip->attach(m_plot);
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
        // Drawn by m_strip.
        p.curve->setVisible(false);
        m_plots.push_back(p);
    }
    QVector<QwtPlotCurve*> curves;
    for (const Plot& p : m_plots) curves << p.curve;
    m_strip->setCurves(curves);
    scheduleReplot();
}

void CWGraph::setPlotStyle(int k, const QColor& color, Qt::PenStyle style, double width)
{
    if (k < 1 || k > m_plots.size())
        return;
    m_plots[k - 1].curve->setPen(color, width, style);
    m_strip->invalidate();
    scheduleReplot();
}

void CWGraph::ClearData()
{
    for (Plot& p : m_plots) {
        p.points.clear();
        p.nextX = 0.0;
    }
    m_strip->invalidate();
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
    m_strip->invalidate();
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
