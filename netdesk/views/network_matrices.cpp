/*
 * Builds the orientation matrix view on top of NetworkView: two twelve-box frames, each a 3 x 3
 * grid plus header, elapsed ticks and checksum. Both modes decode with the gyro matrix decoder
 * into the shared StabMatrix. showValues copies that matrix, with the shared header and checksum
 * and the ticks it is given, into the boxes of the mode NetworkView names: 0 is gyro, any other
 * value is instantaneous.
 */
#include "netdesk/views/network_matrices.h"

#include "desktop/shell/number_text.h"
#include "desktop/shell/shared_state.h"
#include "desktop/views/decoders.h"
#include "desktop/views/text_box_frame.h"
#include "netdesk/datafile/network_general.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>


using orbisk::views::TextBoxFrame;

namespace orbnet {

namespace {

// A mode's frame: header, ticks and checksum under the 3 x 3 grid named
// `<prefix>11` ... `<prefix>33`.
std::unique_ptr<TextBoxFrame> matrixFrame(QWidget* parent, const char* name, const char* caption,
                                          const char* const (&names)[12], CWButton* led)
{
    // The header, ticks and checksum boxes take names 9 to 11. The grid starts empty and is filled
    // below.
    TextBoxFrame::Layout layout{name, caption, {{names[9], "Header"}, {names[10], "Elapsed Ticks"}, {names[11], "Check Sum"}},
                                3,
                                {}};
    // Each label is a row digit followed by a column digit.
    static const char* const labels[] = {"11", "12", "13", "21", "22", "23", "31", "32", "33"};
    // The first nine names go into the grid in row-major order: 11, 12, 13, 21 and so on up to 33.
    for (int i = 0; i < 9; ++i) layout.grid.push_back({names[i], labels[i]});
    return std::make_unique<TextBoxFrame>(parent, layout, led);
}

} // namespace

NetworkViewParams networkMatricesParams()
{
    // Both modes fill the one StabMatrix: the gyro decoder serves both.
    NetworkViewParams p;
    p.name = QStringLiteral("NetworkMatrices");
    p.caption = QStringLiteral("Orientation Matrix");
    // Each mode gives its menu caption, the reply code, a 23-byte reply, the decoder and a value
    // of 5000.
    p.modes = {
        {QStringLiteral("&Sample Gyro-Stabilized"), 0x0B, 23, &orbisk::views::DecodeGyroMatrixReply, 5000},
        {QStringLiteral("Sample &Instantaneous"), 0x0A, 23, &orbisk::views::DecodeGyroMatrixReply, 5000},
    };
    p.dataType = QLatin1String(NetworkGeneral::DataTypeMatrix);
    // Bias capture is on, with a 3000 ms watchdog for the bias.
    p.captureBias = true;
    p.biasWatchdogMs = 3000;
    return p;
}

NetworkMatrices::NetworkMatrices(QWidget* parent) : NetworkView(networkMatricesParams(), parent)
{
    static const char* const gyroNames[12] = {"txtGyro11",     "txtGyro12",         "txtGyro13", "txtGyro21",
                                              "txtGyro22",     "txtGyro23",         "txtGyro31", "txtGyro32",
                                              "txtGyro33",     "txtGyroHeader",     "txtGyroTimerTicks",
                                              "txtGyroCS"};
    static const char* const instantNames[12] = {
        "txtInstant11", "txtInstant12",     "txtInstant13",         "txtInstant21",
        "txtInstant22", "txtInstant23",     "txtInstant31",         "txtInstant32",
        "txtInstant33", "txtInstantHeader", "txtInstantTimerTicks", "txtInstantCS"};
    gyro_ = matrixFrame(this, "fraGyro", "Gyro-Stabilized Matrix", gyroNames, LEDGyro);
    instant_ = matrixFrame(this, "fraInstant", "Instantaneous Matrix", instantNames, LEDInstant);
    fraGyro = gyro_->frame();
    fraInstant = instant_->frame();
    // The pointers are bound by position, so g and in must stay in the order of the names arrays
    // and of the values that showValues writes.
    QLineEdit** g[] = {&txtGyro11, &txtGyro12, &txtGyro13, &txtGyro21,     &txtGyro22,         &txtGyro23,
                       &txtGyro31, &txtGyro32, &txtGyro33, &txtGyroHeader, &txtGyroTimerTicks, &txtGyroCS};
    QLineEdit** in[] = {&txtInstant11, &txtInstant12,     &txtInstant13,         &txtInstant21,
                        &txtInstant22, &txtInstant23,     &txtInstant31,         &txtInstant32,
                        &txtInstant33, &txtInstantHeader, &txtInstantTimerTicks, &txtInstantCS};
    for (int i = 0; i < 12; ++i) {
        *g[i] = gyro_->boxes()[i];
        *in[i] = instant_->boxes()[i];
    }
    setModeFrames(fraGyro, fraInstant);

    auto* content = new QWidget(this);
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fraGyro);
    layout->addWidget(fraInstant);
    layOut(content);
}

NetworkMatrices::~NetworkMatrices() = default;

QList<QLineEdit*> NetworkMatrices::modeBoxes(int mode) const
{
    return mode == 0 ? gyro_->boxes() : instant_->boxes();
}

void NetworkMatrices::showValues(int mode, double ticksDifference)
{
    const orbisk::SharedState& s = orbisk::shared();
    // Reads only the shared state the decoder left behind. With one matrix for both modes, both
    // frames show the same matrix.
    const orbisk::MatrixSet& m = s.StabMatrix;
    const QList<QLineEdit*> b = modeBoxes(mode);
    const double values[] = {m.M11, m.M12, m.M13, m.M21, m.M22, m.M23, m.M31, m.M32, m.M33,
                             double(s.ReplyHeader), ticksDifference, double(s.ReplyChecksum)};
    for (int i = 0; i < 12; ++i) b[i]->setText(NumberText::Plain(values[i]));
}

void NetworkMatrices::clearFields(int mode)
{
    // Any mode other than 0 clears the instantaneous frame.
    if (mode == 0) ClearGyroFields();
    else ClearInstantFields();
}

void NetworkMatrices::ClearGyroFields() { gyro_->clear(); }
void NetworkMatrices::ClearInstantFields() { instant_->clear(); }

} // namespace orbnet
