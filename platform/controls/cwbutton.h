#pragma once

#include <QColor>
#include <QWidget>

// Indicator light: Value true shows it lit, false unlit. It is not clickable.
class CWButton : public QWidget {
    Q_OBJECT
public:
    explicit CWButton(QWidget* parent = nullptr);

    bool Value() const { return m_value; }
    void setValue(bool lit);

    QColor OnColor() const { return m_onColor; }
    void setOnColor(const QColor& c);
    QColor OffColor() const { return m_offColor; }
    void setOffColor(const QColor& c);

    QSize sizeHint() const override;

signals:
    // Raised when the light changes state.
    void ValueChanged(bool lit);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_value = false;
    QColor m_onColor{0, 255, 0};
    QColor m_offColor{0, 96, 0};
};
