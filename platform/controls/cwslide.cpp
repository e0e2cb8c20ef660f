/*
 * Wraps a QwtSlider so that the program's value stays exactly as set, while the handle shows it
 * bounded to Minimum..Maximum. Changes made by the program go through showValue() or applyScale()
 * with m_feeding raised, so the slider's own valueChanged is ignored. Only real user moves reach
 * userMoved(), which snaps the value to whole increments from the minimum.
 */
#include "platform/controls/cwslide.h"
#include "platform/controls/cwvalue_p.h"

#include <QBoxLayout>
#include <qwt_slider.h>

#include <cmath>

CWSlide::CWSlide(QWidget* parent, Qt::Orientation orientation)
    : QWidget(parent), m_slider(new QwtSlider(orientation, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_slider);
    setFocusProxy(m_slider);
    m_slider->setScalePosition(QwtSlider::LeadingScale);
    m_slider->setStepAlignment(true);
    m_slider->setWrapping(false);
    m_slider->setTracking(true);
    connect(m_slider, &QwtSlider::valueChanged, this, &CWSlide::userMoved);
    applyScale();
}

void CWSlide::setValue(double value)
{
    // A NaN is dropped: compared with != it would count as a change on every call.
    if (std::isnan(value))
        return;
    const bool changed = value != m_value;
    m_value = value;
    showValue();
    if (changed)
        emit ValueChanged(value);
}

void CWSlide::setRange(double min, double max)
{
    // !(min < max) rejects an empty or reversed range and NaN limits; the old range is kept.
    if (!(min < max))
        return;
    m_min = min;
    m_max = max;
    applyScale();
}

void CWSlide::setIncrement(double step)
{
    if (!(step > 0.0))
        return;
    m_inc = step;
    applyScale();
}

void CWSlide::setOrientation(Qt::Orientation orientation)
{
    m_slider->setOrientation(orientation);
}

double CWSlide::HandleValue() const
{
    return m_slider->value();
}

void CWSlide::applyScale()
{
    m_feeding = true;
    m_slider->setScale(m_min, m_max);
    const double steps = std::round((m_max - m_min) / m_inc);
    // The scale is split into whole increments, at least one: 0..10 with step 0.5 gives 20 steps.
    m_slider->setTotalSteps(static_cast<uint>(steps < 1.0 ? 1.0 : steps));
    m_slider->setSingleSteps(1);
    m_slider->setPageSteps(10);
    m_feeding = false;
    showValue();
}

void CWSlide::showValue()
{
    m_feeding = true;
    // The handle is bounded, but m_value is not: a value of 15 on a 0..10 scale rests the handle
    // at 10 and keeps 15.
    m_slider->setValue(cwdetail::bound(m_min, m_value, m_max));
    m_feeding = false;
}

void CWSlide::userMoved(double v)
{
    // Moves caused by applyScale() or showValue() are the program's own; taking them would
    // overwrite a value beyond the scale with the handle's bounded position.
    if (m_feeding)
        return;
    // Whole steps from the minimum, without the float noise of the sum.
    const double k = std::round((v - m_min) / m_inc);
    // Example: min 0, inc 0.1, handle at 0.73 gives k = 7, and 7 * 0.1 = 0.7000000000000001 is
    // tidied to 0.7 and then bounded to the scale.
    const double snapped = cwdetail::tidy(cwdetail::bound(m_min, m_min + k * m_inc, m_max));
    if (snapped == m_value)
        return;
    m_value = snapped;
    emit ValueChanged(snapped);
}
