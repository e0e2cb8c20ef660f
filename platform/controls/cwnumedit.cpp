#include "platform/controls/cwnumedit.h"
#include "platform/controls/cwvalue_p.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QLocale>

#include <cmath>

CWNumEdit::CWNumEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    setAccelerated(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    connect(this, &QAbstractSpinBox::editingFinished, this, &CWNumEdit::commitText);
    showValue();
}

void CWNumEdit::setValue(double value)
{
    if (std::isnan(value))
        return;
    change(value == 0.0 ? 0.0 : value);
}

void CWNumEdit::setMinimum(double min)
{
    setRange(min, m_max < min ? min : m_max);
}

void CWNumEdit::setMaximum(double max)
{
    setRange(m_min > max ? max : m_min, max);
}

void CWNumEdit::setRange(double min, double max)
{
    if (std::isnan(min) || std::isnan(max) || min > max)
        return;
    // The value stays as it is: a limit bounds what the user enters next.
    m_min = min;
    m_max = max;
    update();
}

void CWNumEdit::setIncrement(double step)
{
    if (step > 0.0)
        m_inc = step;
}

void CWNumEdit::setDecimals(int decimals)
{
    m_decimals = decimals < 0 ? -1 : qMin(decimals, 15);
    showValue();
}

QSize CWNumEdit::minimumSizeHint() const
{
    ensurePolished();
    const QFontMetrics fm = fontMetrics();
    int w = 0;
    for (double v : {m_min, m_max, m_value}) w = qMax(w, fm.horizontalAdvance(textFor(v)));
    // Room for the cursor and the line edit's own frame and margins.
    w += 2 + 2 * fm.horizontalAdvance(QLatin1Char(' '));
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    const QSize contents(w, lineEdit()->minimumSizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &opt, contents, this);
}

QSize CWNumEdit::sizeHint() const
{
    return minimumSizeHint().expandedTo(QAbstractSpinBox::sizeHint());
}

QColor CWNumEdit::BackColorText() const
{
    return palette().color(QPalette::Base);
}

void CWNumEdit::setBackColorText(const QColor& c)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, c); // all colour groups, the disabled one too
    setPalette(pal);
}

QString CWNumEdit::textFor(double value) const
{
    QLocale loc;
    loc.setNumberOptions(loc.numberOptions() | QLocale::OmitGroupSeparator);
    QString s = m_decimals < 0 ? loc.toString(value, 'g', 15) : loc.toString(value, 'f', m_decimals);
    // Rounding to few decimals can leave "-0" / "-0.00".
    if (s.startsWith(loc.negativeSign()) && loc.toDouble(s) == 0.0)
        s.remove(0, 1);
    return s;
}

bool CWNumEdit::parse(const QString& text, double* out) const
{
    QLocale loc;
    loc.setNumberOptions(loc.numberOptions() | QLocale::OmitGroupSeparator);
    const QString t = text.trimmed();
    bool ok = false;
    double v = loc.toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

QValidator::State CWNumEdit::validate(QString& input, int&) const
{
    const QString t = input.trimmed();
    double v;
    if (parse(t, &v))
        return QValidator::Acceptable;
    // Text on its way to a number: "", "-", "1.", "2e", "2e-".
    const QLocale loc;
    for (const QChar ch : t) {
        if (!(ch.isDigit() || ch == '+' || ch == '-' || ch == '.' || ch == 'e' || ch == 'E' ||
              ch == loc.decimalPoint() || ch == loc.negativeSign()))
            return QValidator::Invalid;
    }
    return QValidator::Intermediate;
}

void CWNumEdit::stepBy(int steps)
{
    commitText();
    double v = cwdetail::tidy(m_value + steps * m_inc);
    // Stepping from a value outside the limits lands inside them.
    v = cwdetail::bound(m_min, v, m_max);
    change(v);
    selectAll();
}

QAbstractSpinBox::StepEnabled CWNumEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    StepEnabled e = StepNone;
    if (m_value < m_max)
        e |= StepUpEnabled;
    if (m_value > m_min)
        e |= StepDownEnabled;
    return e;
}

void CWNumEdit::focusOutEvent(QFocusEvent* event)
{
    commitText();
    QAbstractSpinBox::focusOutEvent(event);
    emit LostFocus();
}

void CWNumEdit::enterEvent(QEvent* event)
{
    QAbstractSpinBox::enterEvent(event);
    emit MouseOver();
}

void CWNumEdit::commitText()
{
    const QString text = lineEdit()->text();
    if (text == textFor(m_value))
        return; // nothing typed: a value set by the program stays as it is
    double v;
    if (parse(text, &v))
        change(cwdetail::bound(m_min, v == 0.0 ? 0.0 : v, m_max));
    else
        showValue(); // not a number: back to the value held
}

// Takes a value, shows it, and raises ValueChanged when it differs; the
// text is up to date when the handlers run.
void CWNumEdit::change(double v)
{
    const bool changed = v != m_value;
    m_value = v;
    showValue();
    if (changed)
        emit ValueChanged(v);
}

void CWNumEdit::showValue()
{
    const QString t = textFor(m_value);
    if (lineEdit()->text() != t)
        lineEdit()->setText(t);
    update(); // the arrows' enabled state follows the value
}
