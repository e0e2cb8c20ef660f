#pragma once

#include <QDialog>
#include <QVector>

class QAction;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace orbisk {

// The matrix viewer ("View Matrix"): one of the six 3 x 3 calibration
// matrices of the EEPROM as a grid, row i and column j showing Mij. It talks
// to no sensor: it shows the field values it was given (the map's fields as
// they stand, read or edited). Every opening starts on the accelerometer
// orthogonality matrix.
class ViewMatrix : public QDialog {
    Q_OBJECT
public:
    // fields: the 128 field values, index = byte address / 2.
    explicit ViewMatrix(const QVector<double>& fields, QWidget* parent = nullptr);

    QGroupBox* fraOptions;
    QRadioButton* Option1;   // "Accelerometer Orthogonality Matrix"
    QRadioButton* Option2;   // "Magnetometer Orthogonality Matrix"
    QRadioButton* Option3;   // "Gyroscope Orthogonality Matrix"
    QRadioButton* Option4;   // "Gyro Acceleration Sensitivity Matrix"
    QRadioButton* Option5;   // "Tare Matrix"
    QRadioButton* Option6;   // "Iron Calibration Matrix"
    QGroupBox* fraMatrix;
    // Boxes 1..9 as elements 0..8: 1-3 the left column top to bottom, 4-6 the
    // middle one, 7-9 the right one.
    QVector<QLineEdit*> txtMatrix;
    QAction* mnuClose;

    // The box of row and column 1..3.
    QLineEdit* box(int row, int column) const { return txtMatrix[(column - 1) * 3 + (row - 1)]; }

public slots:
    void ShowSelectedMatrix();
    void mnuClose_Click();

private:
    void showFrom(int firstIndex);

    QVector<double> fields_;
};

} // namespace orbisk
