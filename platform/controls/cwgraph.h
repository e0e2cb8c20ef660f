#pragma once

#include <QColor>
#include <QPair>
#include <QPointF>
#include <QVector>
#include <QWidget>

class QwtPlot;
class QwtPlotCurve;
class QwtPlotGrid;
class StripPicture;
class StripScaleDraw;

// Strip chart with a number of plots (numbered from 1). ChartY appends a
// point to one plot one x unit right of that plot's previous point (the first
// after ClearData at x = 0). When a point passes the x axis's maximum the
// axis scrolls to keep its width and the points that leave it on the left
// are dropped. Drawing is gathered into one redraw per event-loop turn.
//
// The curves are drawn into a picture five charts wide, a point once:
// a redraw adds the points that came since and shows the picture shifted
// with the axis. Only a new size, scale, style, a clear, or the picture's
// end reached draws them all again. Scrolling does not lay the chart out
// again: the x axis keeps room beside its ends for the widest label it has
// shown (measured again when a range is set), and its labels are pictures.
class CWGraph : public QWidget {
    Q_OBJECT
public:
    explicit CWGraph(QWidget* parent = nullptr, int plotCount = 1);

    int PlotCount() const { return m_plots.size(); }
    void setPlotCount(int count);
    // Line of plot k (1-based).
    void setPlotStyle(int k, const QColor& color, Qt::PenStyle style = Qt::SolidLine,
                      double width = 1.0);

    // Clears the data of all plots.
    void ClearData();
    // Appends y to plot k (1-based); false when there is no plot k.
    bool ChartY(int k, double y);

    void setXAxisRange(double min, double max);
    double XAxisMinimum() const { return m_xMin; }
    double XAxisMaximum() const { return m_xMax; }
    void setYAxisRange(double min, double max);
    // As set (Qwt's own scale follows only at the next replot).
    double YAxisMinimum() const { return m_yMin; }
    double YAxisMaximum() const { return m_yMax; }
    void setXAxisCaption(const QString& caption);
    void setYAxisCaption(const QString& caption);

    // The points plot k holds (empty when there is no plot k).
    QVector<QPointF> Points(int k) const;
    int PointCount(int k) const { return Points(k).size(); }

    // Draws pending changes at once instead of on the next event-loop turn.
    void replotNow();
    // On: appended points wait for the next replotNow() instead of the next
    // event-loop turn, for an owner that draws at a rate of its own while
    // points come faster. Off at first.
    void setDeferAppends(bool on) { m_deferAppends = on; }

    QwtPlot* plot() const { return m_plot; }

private:
    struct Plot {
        QwtPlotCurve* curve = nullptr;
        QVector<QPointF> points;
        double nextX = 0.0;
    };

    void scheduleReplot();
    void scrollTo(double x);

    QwtPlot* m_plot;
    QwtPlotGrid* m_grid;
    StripPicture* m_strip;   // the canvas's, which owns it
    StripScaleDraw* m_scaleDraw;
    QVector<Plot> m_plots;
    double m_xMin = 0.0;
    double m_xMax = 100.0;
    double m_yMin = 0.0;
    double m_yMax = 10.0;
    bool m_replotPending = false;
    bool m_deferAppends = false;
    bool m_axesChanged = true;          // the layout is to be made again
    QPair<int, int> m_labelRoom{0, 0};   // kept beside the x axis's ends
};
