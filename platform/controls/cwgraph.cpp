#include "platform/controls/cwgraph.h"
#include "platform/controls/backdrop.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QImage>
#include <QMap>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_div.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

#include <algorithm>
#include <cmath>

namespace {
const QColor kDefaultColors[] = {Qt::red, Qt::blue, Qt::darkGreen, Qt::magenta, Qt::darkCyan,
                                 Qt::darkYellow, Qt::black, Qt::darkRed, Qt::darkBlue};
}

// The x axis's labels, each drawn once into a picture as it comes into
// view and copied after that: the axis scrolls with every point.
class StripScaleDraw : public QwtScaleDraw {
public:
    // How far the label of `value` reaches left and right of its tick.
    QPair<int, int> labelReach(const QFont& font, double value) const
    {
        const Label& l = label(font, value);
        return {int(l.size.width() / 2), int(l.size.width() / 2)};
    }

protected:
    void drawLabel(QPainter* painter, double value) const override
    {
        const Label& l = label(painter->font(), value, painter->pen().color(), painter->device()->devicePixelRatioF());
        if (l.picture.isNull())
            return;
        const QPointF at = labelTransformation(labelPosition(value), l.size).map(QPointF(0, 0));
        painter->drawPixmap(QPoint(qRound(at.x()) - l.margin, qRound(at.y()) - l.margin), l.picture);
    }

private:
    struct Label {
        QSizeF size;
        QPixmap picture;   // drawn at the first draw
        int margin = 0;    // around the label's box: a comma reaches below it
    };

    const Label& label(const QFont& font, double value, const QColor& color = QColor(), qreal dpr = 0) const
    {
        if (font != m_font) {
            m_labels.clear();
            m_font = font;
        }
        if (color.isValid() && (color != m_color || dpr != m_dpr)) {
            for (Label& l : m_labels) l.picture = QPixmap();
            m_color = color;
            m_dpr = dpr;
        }
        auto it = m_labels.find(value);
        if (it == m_labels.end()) {
            // The axis moves on without end: labels that left are dropped now and then.
            if (m_labels.size() > 200) m_labels.clear();
            Label l;
            const QwtText text = tickLabel(font, value);
            if (!text.isEmpty()) l.size = text.textSize(font);
            it = m_labels.insert(value, l);
        }
        if (dpr > 0 && it->picture.isNull() && !it->size.isEmpty()) {
            const QwtText text = tickLabel(font, value);
            const QSize size = it->size.toSize();
            const int m = QFontMetrics(font).height() / 2 + 1;
            QPixmap pm((size + QSize(2 * m, 2 * m)) * dpr);
            pm.setDevicePixelRatio(dpr);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setFont(font);
            p.setPen(color);
            text.draw(&p, QRect(QPoint(m, m), size));
            it->margin = m;
            p.end();
            it->picture = pm;
        }
        return *it;
    }

    mutable QMap<double, Label> m_labels;
    mutable QFont m_font;
    mutable QColor m_color;
    mutable qreal m_dpr = 0;
};

// Paints the x axis instead of the axis itself: the group box behind it and
// its title from one picture, then the scale (labels from their pictures).
class XAxisPainter : public QObject {
public:
    explicit XAxisPainter(QwtScaleWidget* axis) : QObject(axis), m_axis(axis)
    {
        axis->setAttribute(Qt::WA_OpaquePaintEvent);
        axis->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_axis)
            return false;
        switch (event->type()) {
        case QEvent::Paint:
            paint(static_cast<QPaintEvent*>(event));
            return true;
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::FontChange:
            m_backdrop.invalidate();
            m_still = QPixmap();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void paint(QPaintEvent* event)
    {
        QRect titleArea = m_axis->contentsRect();
        titleArea.setLeft(titleArea.left() + m_axis->startBorderDist());
        titleArea.setWidth(titleArea.width() - m_axis->endBorderDist());
        const QwtText title = m_axis->title();
        const QPoint place = m_axis->mapTo(m_axis->window(), QPoint());
        const qreal dpr = m_axis->devicePixelRatioF();
        if (m_still.isNull() || m_still.size() != m_axis->size() * dpr || place != m_place || titleArea != m_titleArea ||
            title != m_title) {
            m_place = place;
            m_titleArea = titleArea;
            m_title = title;
            m_still = QPixmap(m_axis->size() * dpr);
            m_still.setDevicePixelRatio(dpr);
            QPainter p(&m_still);
            m_backdrop.paint(p, m_axis);
            p.setFont(m_axis->font());
            if (!title.isEmpty())
                m_axis->drawTitle(&p, m_axis->scaleDraw()->alignment(), titleArea);
        }
        QPainter painter(m_axis);
        painter.setClipRegion(event->region());
        painter.drawPixmap(0, 0, m_still);
        m_axis->scaleDraw()->draw(&painter, m_axis->palette());
    }

    QwtScaleWidget* m_axis;
    Backdrop m_backdrop;
    QPixmap m_still;   // the group box behind and the title
    QPoint m_place;
    QRect m_titleArea;
    QwtText m_title;   // with its font and colour
};

// The plot's canvas: its sunken border copied from a picture per size, and
// inside it the background, grid and curves of StripPicture, never
// drawn by the plot's items.
class StripCanvas : public QwtPlotCanvas {
public:
    // Takes the picture: it goes with the canvas.
    StripCanvas(QwtPlot* plot, StripPicture* picture) : QwtPlotCanvas(plot), m_picture(picture)
    {
        setPaintAttribute(QwtPlotCanvas::BackingStore, false);
    }
    ~StripCanvas() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawEdges(QPainter* painter);

    StripPicture* m_picture;
    QPixmap m_border;
    qint64 m_borderPalette = 0;
};

// What the canvas shows inside its border, from two pictures: one of the
// canvas's size with its background and the grid's horizontal lines, and
// one five chart widths wide from the x value at its left edge with the
// background, the vertical lines and every point drawn once. The second is
// copied shifted with the axis, to the whole pixel, where there are
// curves; on the rows of the horizontal lines, their dots are put back
// where the second shows background (the dots must not move with it).
class StripPicture {
public:
    StripPicture(QwtPlot* plot, QwtPlotGrid* grid) : m_plot(plot), m_grid(grid) {}
    void invalidate() { m_moving = QImage(); }
    void setCurves(QVector<QwtPlotCurve*> curves)
    {
        m_curves = std::move(curves);
        invalidate();
    }

    void paint(QPainter* painter, const QRect& inner)
    {
        const QwtScaleMap xMap = m_plot->canvasMap(QwtPlot::xBottom);
        const QwtScaleMap yMap = m_plot->canvasMap(QwtPlot::yLeft);
        const double pxPerX = (xMap.p2() - xMap.p1()) / (xMap.s2() - xMap.s1());
        if (inner.isEmpty())
            return;
        updateStill(inner, yMap);
        if (!std::isfinite(pxPerX) || pxPerX <= 0) {
            painter->drawImage(inner.topLeft(), m_still);
            return;
        }
        const QwtScaleDiv& xDiv = m_plot->axisScaleDiv(QwtPlot::xBottom);
        const QList<double> major = xDiv.ticks(QwtScaleDiv::MajorTick);
        const double step = major.size() >= 2 ? major[1] - major[0] : 0;
        const bool sameScale = m_inner.size() == inner.size() && m_pxPerX == pxPerX &&
                               m_yFrom == yMap.p1() - inner.top() && m_yTo == yMap.p2() - inner.top() &&
                               m_yScale == QPair<double, double>(yMap.s1(), yMap.s2()) && m_step == step &&
                               m_gridPen == m_grid->majorPen() && m_xLines == m_grid->xEnabled() &&
                               m_movingBackground == m_background;
        if (m_moving.isNull() || !sameScale || beyondPicture(xMap))
            restart(inner, xMap, yMap, pxPerX, step);
        QwtScaleMap y = yMap;
        y.setPaintInterval(m_yFrom, m_yTo);
        QPainter p(&m_moving);
        for (int k = 0; k < m_curves.size(); ++k) addNewPoints(p, k, y);
        p.end();

        // Lines from points the chart has dropped stay in the picture: the
        // curves begin at their first point kept. Grid lines of x values
        // still to come end at the axis's end.
        const int offset = qRound(xMap.transform(m_origin));
        QRect shown = inner;
        double first = xMap.s2();
        for (const QwtPlotCurve* c : m_curves)
            if (c->dataSize() > 0) first = std::min(first, c->sample(0).x());
        shown.setLeft(std::max({shown.left(), int(std::floor(xMap.transform(first))) - 1, offset}));
        shown.setRight(std::min({shown.right(), int(std::floor(xMap.p2())) + 1, offset + m_moving.width() - 1}));
        if (shown.width() <= 0) {
            painter->drawImage(inner.topLeft(), m_still);
            return;
        }
        for (const QRect& still : {QRect(QPoint(inner.left(), inner.top()), QPoint(shown.left() - 1, inner.bottom())),
                                   QRect(QPoint(shown.right() + 1, inner.top()), inner.bottomRight())})
            if (still.width() > 0) painter->drawImage(still.topLeft(), m_still, still.translated(-inner.topLeft()));
        painter->drawImage(shown.topLeft(), m_moving, shown.translated(-offset, -inner.top()));
        if (m_row.width() != shown.width()) m_row = QImage(shown.width(), 1, QImage::Format_RGB32);
        auto* out = reinterpret_cast<QRgb*>(m_row.scanLine(0));
        for (int r : m_stillRows) {
            const auto* still = reinterpret_cast<const QRgb*>(m_still.constScanLine(r)) + (shown.left() - inner.left());
            const auto* moving = reinterpret_cast<const QRgb*>(m_moving.constScanLine(r)) + (shown.left() - offset);
            for (int i = 0; i < shown.width(); ++i) out[i] = moving[i] == m_background ? still[i] : moving[i];
            painter->drawImage(QPoint(shown.left(), inner.top() + r), m_row);
        }
    }

private:
    struct Drawn {
        double lastX = -1;   // the last point drawn (x values start at 0)
        double dashAt = 0;   // how far along its line, in pixels, for the dash pattern
    };

    // The background and the horizontal grid lines, as the plot draws them.
    void updateStill(const QRect& inner, const QwtScaleMap& yMap)
    {
        const QwtScaleDiv& yDiv = m_plot->axisScaleDiv(QwtPlot::yLeft);
        const QRgb background = m_plot->canvasBackground().color().rgb();
        if (!m_still.isNull() && m_stillInner == inner && m_stillY == QPair<double, double>(yMap.p1(), yMap.p2()) &&
            m_stillYDiv == yDiv && m_background == background && m_stillPen == m_grid->majorPen() &&
            m_stillLines == m_grid->yEnabled())
            return;
        m_stillInner = inner;
        m_stillY = {yMap.p1(), yMap.p2()};
        m_stillYDiv = yDiv;
        m_background = background;
        m_stillPen = m_grid->majorPen();
        m_stillLines = m_grid->yEnabled();
        m_still = QImage(inner.size(), QImage::Format_RGB32);
        m_still.fill(background);
        QPainter p(&m_still);
        p.translate(-inner.topLeft());
        drawGrid(p, QwtScaleDiv(), yDiv, QwtScaleMap(), yMap, inner);
        p.end();
        m_stillRows.clear();
        for (int r = 0; r < m_still.height(); ++r) {
            const auto* line = reinterpret_cast<const QRgb*>(m_still.constScanLine(r));
            if (std::any_of(line, line + m_still.width(), [background](QRgb c) { return c != background; }))
                m_stillRows << r;
        }
    }

    void drawGrid(QPainter& p, const QwtScaleDiv& xDiv, const QwtScaleDiv& yDiv, const QwtScaleMap& xMap,
                  const QwtScaleMap& yMap, const QRectF& rect) const
    {
        const QwtScaleDiv xWas = m_grid->xScaleDiv(), yWas = m_grid->yScaleDiv();
        m_grid->setXDiv(xDiv);
        m_grid->setYDiv(yDiv);
        m_grid->draw(&p, xMap, yMap, rect);
        m_grid->setXDiv(xWas);
        m_grid->setYDiv(yWas);
    }

    bool beyondPicture(const QwtScaleMap& xMap) const
    {
        return xMap.s1() < m_origin || (xMap.s2() - m_origin) * m_pxPerX > m_moving.width() - 2;
    }

    void restart(const QRect& inner, const QwtScaleMap& xMap, const QwtScaleMap& yMap, double pxPerX, double step)
    {
        m_inner = inner;
        m_pxPerX = pxPerX;
        m_yFrom = yMap.p1() - inner.top();
        m_yTo = yMap.p2() - inner.top();
        m_yScale = {yMap.s1(), yMap.s2()};
        m_step = step;
        m_gridPen = m_grid->majorPen();
        m_xLines = m_grid->xEnabled();
        m_origin = xMap.s1();
        m_movingBackground = m_background;
        m_moving = QImage(inner.width() * 5, inner.height(), QImage::Format_RGB32);
        m_moving.fill(m_background);
        m_drawn = QVector<Drawn>(m_curves.size());
        if (step > 0) {
            // The vertical lines of the whole picture, at the axis's step.
            const double end = m_origin + m_moving.width() / pxPerX;
            const QwtScaleDiv div = m_plot->axisScaleEngine(QwtPlot::xBottom)
                                        ->divideScale(m_origin, end, m_plot->axisMaxMajor(QwtPlot::xBottom),
                                                      m_plot->axisMaxMinor(QwtPlot::xBottom), step);
            QwtScaleMap x = xMap;
            x.setScaleInterval(m_origin, end);
            x.setPaintInterval(0, m_moving.width());
            QPainter p(&m_moving);
            drawGrid(p, div, QwtScaleDiv(), x, QwtScaleMap(), QRectF(0, 0, m_moving.width(), m_moving.height()));
        }
    }

    // The points of curve k that came since the last draw, joined to the
    // last one drawn, the dash pattern going on where it stopped.
    void addNewPoints(QPainter& p, int k, const QwtScaleMap& y)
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
        m_pieces.clear();
        dashes(line, pen, drawn.dashAt, m_pieces);
        // Separate lines of a solid pen are filled straight away, where a
        // line with joins or dashes is first outlined as a path.
        pen.setStyle(Qt::SolidLine);
        p.setPen(pen);
        p.drawLines(m_pieces);
    }

    // The pieces of `line` that the pen's dash pattern draws, starting
    // `dashAt` pixels along the pattern (moved on to the line's end).
    static void dashes(const QPolygonF& line, const QPen& pen, double& dashAt, QVector<QLineF>& pieces)
    {
        const QVector<qreal> pattern = pen.style() == Qt::SolidLine ? QVector<qreal>() : pen.dashPattern();
        const double unit = pen.widthF() > 1 ? pen.widthF() : 1.0;
        double cycle = 0;
        for (qreal d : pattern) cycle += d * unit;
        for (int i = 1; i < line.size(); ++i) {
            const QLineF segment(line[i - 1], line[i]);
            const double length = segment.length();
            if (cycle <= 0) {
                pieces << segment;
                dashAt += length;
                continue;
            }
            double done = 0;
            while (length - done > 1e-9) {
                // Where in the pattern this piece starts, and how much of its dash or gap is left.
                double at = std::fmod(dashAt, cycle);
                int d = 0;
                while (d < pattern.size() - 1 && at >= pattern[d] * unit - 1e-9) at -= pattern[d++] * unit;
                const double step = std::min(std::max(pattern[d] * unit - at, 1e-9), length - done);
                if (d % 2 == 0)
                    pieces << QLineF(segment.pointAt(done / length), segment.pointAt((done + step) / length));
                done += step;
                dashAt += step;
            }
        }
    }

    QwtPlot* m_plot;
    QwtPlotGrid* m_grid;
    QVector<QwtPlotCurve*> m_curves;
    QVector<QLineF> m_pieces;

    QImage m_still;
    QVector<int> m_stillRows;   // its rows with grid lines
    QRect m_stillInner;
    QPair<double, double> m_stillY;
    QwtScaleDiv m_stillYDiv;
    QRgb m_background = 0;
    QPen m_stillPen;
    bool m_stillLines = true;
    QImage m_row;

    QImage m_moving;
    QRgb m_movingBackground = 0;
    QVector<Drawn> m_drawn;
    QRect m_inner;
    double m_pxPerX = 0, m_yFrom = 0, m_yTo = 0, m_origin = 0, m_step = 0;
    QPair<double, double> m_yScale;
    QPen m_gridPen;
    bool m_xLines = true;
};

void StripCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    const QRect inner = contentsRect();
    if (!inner.contains(event->rect()))
        drawEdges(&painter);
    m_picture->paint(&painter, inner);
}

// The border over the canvas's background, as the plot canvas paints
// them: only the edges, the middle is the picture's.
void StripCanvas::drawEdges(QPainter* painter)
{
    const qreal dpr = devicePixelRatioF();
    if (m_border.size() != size() * dpr || m_borderPalette != palette().cacheKey()) {
        m_border = QPixmap(size() * dpr);
        m_border.setDevicePixelRatio(dpr);
        m_border.fill(Qt::transparent);
        QPainter p(&m_border);
        p.fillRect(rect(), palette().brush(backgroundRole()));
        p.setRenderHints(painter->renderHints());
        QwtPlotCanvas::drawBorder(&p);
        m_borderPalette = palette().cacheKey();
    }
    const QRect inner = contentsRect();
    const int w = width(), h = height();
    for (const QRect& r : {QRect(0, 0, w, inner.top()), QRect(0, inner.bottom() + 1, w, h - inner.bottom() - 1),
                           QRect(0, inner.top(), inner.left(), inner.height()),
                           QRect(inner.right() + 1, inner.top(), w - inner.right() - 1, inner.height())})
        if (!r.isEmpty())
            painter->drawPixmap(r, m_border, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toRect());
}

StripCanvas::~StripCanvas()
{
    delete m_picture;
}

CWGraph::CWGraph(QWidget* parent, int plotCount) : QWidget(parent), m_plot(new QwtPlot(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_plot);
    m_plot->setAutoReplot(false);
    m_grid = new QwtPlotGrid;
    // Qwt's default grid is a heavy black line; a dotted grey one keeps the
    // curves readable.
    m_grid->setPen(QColor(Qt::gray), 0.0, Qt::DotLine);
    m_grid->attach(m_plot);
    m_strip = new StripPicture(m_plot, m_grid);
    m_plot->setCanvas(new StripCanvas(m_plot, m_strip));
    m_plot->setCanvasBackground(Qt::white);
    // The x axis moves with every point: its labels are kept as pictures,
    // and the axis is opaque over a picture of the group box behind the chart.
    m_scaleDraw = new StripScaleDraw;
    m_plot->setAxisScaleDraw(QwtPlot::xBottom, m_scaleDraw);
    new XAxisPainter(m_plot->axisWidget(QwtPlot::xBottom));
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
    // The labels' room is measured again, for the new range's labels.
    m_labelRoom = {0, 0};
    m_axesChanged = true;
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
    m_axesChanged = true;
    scheduleReplot();
}

void CWGraph::setXAxisCaption(const QString& caption)
{
    m_plot->setAxisTitle(QwtPlot::xBottom, caption);
    m_axesChanged = true;
}

void CWGraph::setYAxisCaption(const QString& caption)
{
    m_plot->setAxisTitle(QwtPlot::yLeft, caption);
    m_axesChanged = true;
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
    const int x = QwtPlot::xBottom;
    const QwtScaleDiv div = m_plot->axisScaleEngine(x)->divideScale(m_xMin, m_xMax, m_plot->axisMaxMajor(x),
                                                                    m_plot->axisMaxMinor(x), m_plot->axisStepSize(x));
    m_plot->setAxisScaleDiv(x, div);
    // The axis keeps room beside its ends for the widest label it has shown,
    // so that labels moving along it do not change the chart's layout.
    QwtScaleWidget* axis = m_plot->axisWidget(x);
    QPair<int, int> room = m_axesChanged ? QPair<int, int>(0, 0) : m_labelRoom;
    for (double v : div.ticks(QwtScaleDiv::MajorTick)) {
        const QPair<int, int> reach = m_scaleDraw->labelReach(axis->font(), v);
        room = {std::max(room.first, reach.first), std::max(room.second, reach.second)};
    }
    if (m_axesChanged || room != m_labelRoom) {
        m_labelRoom = room;
        m_axesChanged = false;
        axis->setMinBorderDist(room.first, room.second);
        // Laid out again with the new division.
        m_scaleDraw->setScaleDiv(QwtScaleDiv());
        m_plot->replot();
        return;
    }
    // The layout stays: the axis and the canvas are drawn again as they are.
    m_scaleDraw->setScaleDiv(div);
    axis->update();
    m_plot->canvas()->update(m_plot->canvas()->contentsRect());
}
