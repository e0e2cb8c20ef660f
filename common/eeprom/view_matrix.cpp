/*
 * Shows one 3×3 calibration matrix at a time, taken from the list of field values it is given. Six
 * radio buttons are built from kChoices, one per matrix, and every click goes to
 * ShowSelectedMatrix. That method finds the checked button, sets the matrix box's title to that
 * button's caption, and fills nine read-only boxes starting at the matrix's first field index. The
 * dialog opens on the first choice.
 */
#include "common/eeprom/view_matrix.h"

#include "common/eeprom/eeprom_field_table.h"
#include "common/shell/number_text.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orbisk {

namespace {

// One radio button: its object name, its caption (also used as the matrix box's title), and the
// matrix whose first field index is looked up.
struct Choice {
    const char* name;
    const char* caption;
    orbisk::EEPROMMatrix matrix;
};

// Top to bottom, Option1 to Option6.
const Choice kChoices[6] = {
    {"Option1", "Accelerometer Orthogonality Matrix", orbisk::EEPROMMatrix::AccelerometerOrthogonality},
    {"Option2", "Magnetometer Orthogonality Matrix", orbisk::EEPROMMatrix::MagnetometerOrthogonality},
    {"Option3", "Gyroscope Orthogonality Matrix", orbisk::EEPROMMatrix::GyroscopeOrthogonality},
    {"Option4", "Gyro Acceleration Sensitivity Matrix", orbisk::EEPROMMatrix::GyroAccelerationSensitivity},
    {"Option5", "Tare Matrix", orbisk::EEPROMMatrix::Tare},
    {"Option6", "Iron Calibration Matrix", orbisk::EEPROMMatrix::IronCalibration},
};

} // namespace

ViewMatrix::ViewMatrix(const QVector<double>& fields, QWidget* parent) : QDialog(parent), fields_(fields)
{
    setObjectName(QStringLiteral("ViewMatrix"));
    setWindowTitle(QStringLiteral("View Matrix"));
    setModal(true);

    auto* menuBar = new QMenuBar(this);
    mnuClose = menuBar->addAction(QStringLiteral("&Close"));
    mnuClose->setObjectName(QStringLiteral("mnuClose"));
    connect(mnuClose, &QAction::triggered, this, &ViewMatrix::mnuClose_Click);

    fraOptions = new QGroupBox(QStringLiteral("Select"), this);
    fraOptions->setObjectName(QStringLiteral("fraOptions"));
    auto* options = new QVBoxLayout(fraOptions);
    // Addresses of the member pointers, so the loop can store each new button in its named member.
    QRadioButton** buttons[6] = {&Option1, &Option2, &Option3, &Option4, &Option5, &Option6};
    for (int k = 0; k < 6; ++k) {
        auto* b = new QRadioButton(QString::fromLatin1(kChoices[k].caption), fraOptions);
        b->setObjectName(QString::fromLatin1(kChoices[k].name));
        options->addWidget(b);
        *buttons[k] = b;
        connect(b, &QRadioButton::clicked, this, &ViewMatrix::ShowSelectedMatrix);
    }

    fraMatrix = new QGroupBox(QString::fromLatin1(kChoices[0].caption), this);
    fraMatrix->setObjectName(QStringLiteral("fraMatrix"));
    auto* grid = new QGridLayout(fraMatrix);
    // Nine right-aligned, read-only boxes named txtMatrix1 to txtMatrix9, so the matrix can be
    // shown but not edited.
    for (int k = 0; k < 9; ++k) {
        auto* t = new QLineEdit(fraMatrix);
        t->setObjectName(QStringLiteral("txtMatrix%1").arg(k + 1));
        t->setReadOnly(true);
        t->setAlignment(Qt::AlignRight);
        txtMatrix << t;
    }
    for (int row = 1; row <= 3; ++row) {
        for (int column = 1; column <= 3; ++column) {
            // Each label sits on an even grid row with its box on the odd row below. For example,
            // row 1 uses grid rows 0 and 1, and row 3 uses grid rows 4 and 5.
            grid->addWidget(new QLabel(QStringLiteral("M%1%2").arg(row).arg(column), fraMatrix), 2 * row - 2,
                            column - 1);
            grid->addWidget(box(row, column), 2 * row - 1, column - 1);
        }
    }

    auto* body = new QHBoxLayout;
    body->addWidget(fraOptions);
    body->addWidget(fraMatrix, 1);
    auto* top = new QVBoxLayout(this);
    top->setMenuBar(menuBar);
    top->addLayout(body);

    // Opening: the accelerometer orthogonality matrix, fields 51 to 59.
    Option1->setChecked(true);
    showFrom(orbisk::eepromMatrixFirstIndex(kChoices[0].matrix));
}

void ViewMatrix::showFrom(int firstIndex)
{
    // QVector::value gives 0 for an index outside fields_, so a short list shows zeros instead of
    // failing.
    for (int k = 0; k < 9; ++k)
        txtMatrix[k]->setText(NumberText::Plain(fields_.value(firstIndex + k)));
}

void ViewMatrix::ShowSelectedMatrix()
{
    const QRadioButton* buttons[6] = {Option1, Option2, Option3, Option4, Option5, Option6};
    for (int k = 0; k < 6; ++k) {
        // Only the checked button counts. If none is checked, the title and values stay as they
        // are.
        if (!buttons[k]->isChecked()) continue;
        fraMatrix->setTitle(QString::fromLatin1(kChoices[k].caption));
        showFrom(orbisk::eepromMatrixFirstIndex(kChoices[k].matrix));
        return;
    }
}

void ViewMatrix::mnuClose_Click()
{
    // Closing the modal dialog ends it and returns control to the window that opened it.
    close();
}

} // namespace orbisk
