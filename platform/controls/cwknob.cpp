#include "platform/controls/cwknob.h"
#include "platform/controls/backdrop.h"
#include "platform/controls/cwvalue_p.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <qwt_dial.h>
#include <qwt_dial_needle.h>

#include <cmath>

namespace {

// The dial keeps its scale as a picture and draws only the needle; opaque
// over a picture of what is behind it, a turn of the needle does not
// repaint the group boxes around the dial.
class OpaqueDial : public QwtDial {
public:
    explicit OpaqueDial(QWidget* parent) : QwtDial(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter p(this);
            m_backdrop.paint(p, this);
        }
        QwtDial::paintEvent(event);
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            m_backdrop.invalidate();
        QwtDial::changeEvent(event);
    }

private:
    Backdrop m_backdrop;
};

} // namespace

CWKnob::CWKnob(QWidget* parent) : QWidget(parent), m_dial(new OpaqueDial(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_dial);
    m_dial->setNeedle(new QwtDialSimpleNeedle(QwtDialSimpleNeedle::Arrow, true, Qt::red,
                                              QColor(Qt::gray).lighter(130)));
    m_dial->setMode(QwtDial::RotateNeedle);
    m_dial->setWrapping(false);
    m_dial->setReadOnly(true);
    m_dial->setLineWidth(3);
    m_dial->setFrameShadow(QwtDial::Sunken);
    m_dial->setScaleMaxMajor(8);
    m_dial->setScaleMaxMinor(5);
    m_dial->setTotalSteps(3600);
    m_dial->setOrigin(90.0); // scale angles count from six o'clock
    connect(m_dial, &QwtDial::valueChanged, this, &CWKnob::userTurned);
    setRange(m_min, m_max);
}

void CWKnob::setValue(double value)
{
    if (std::isnan(value))
        return;
    m_value = value;
    showValue();
    emit ValueChanged(0, value);
}

void CWKnob::setRange(double min, double max)
{
    if (!(min < max))
        return;
    m_min = min;
    m_max = max;
    const double span = max - min;
    m_feeding = true;
    if (span >= 359.0)
        m_dial->setScaleArc(0.0, 360.0);
    else
        m_dial->setScaleArc(180.0 - span / 2.0, 180.0 + span / 2.0);
    m_dial->setScale(min, max);
    m_feeding = false;
    showValue();
}

double CWKnob::PointerValue() const
{
    return m_dial->value();
}

void CWKnob::setReadOnly(bool readOnly)
{
    m_dial->setReadOnly(readOnly);
}

bool CWKnob::isReadOnly() const
{
    return m_dial->isReadOnly();
}

void CWKnob::showValue()
{
    // The dial bounds the value to its scale; it is given the bounded value
    // so the pointer rests at the end of the scale.
    m_feeding = true;
    m_dial->setValue(cwdetail::bound(m_min, m_value, m_max));
    m_feeding = false;
}

void CWKnob::userTurned(double v)
{
    if (m_feeding)
        return;
    m_value = cwdetail::tidy(v);
    emit ValueChanged(0, m_value);
}
