/*
 * Reads the sensor's temperature on request. Get clears the display, opens the dialog's own port
 * and sends the one-byte temperature command. The port's OnComm handler then reads the reply,
 * decodes it and closes the port, so the port is open only between a press and its reply. A good
 * reply sets TemperatureValue and then writes it into the Celsius box, whose change handler fills
 * the other four scales; the slide shows the same value.
 */
#include "orbdesk/shell/dialogs/get_temperature.h"

#include "platform/qt/app_error.h"
#include "common/replies/decoders.h"
#include "common/shell/communication.h"
#include "platform/controls/cwslide.h"
#include "common/shell/form_parts.h"
#include "common/shell/general.h"
#include "platform/qt/mscomm.h"
#include "common/shell/number_text.h"
#include "protocol/orbisk_protocol.h"
#include "platform/qt/seam.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbdesk {

namespace {

// Used twice: as the receive threshold set before each request, and as the exact size a reply must
// have before it is decoded.
constexpr int kReplyLength = orb_reply_length(ORB_CMD_TEMPERATURE);

} // namespace

GetTemperature::GetTemperature(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GetTemperature"));
    setWindowTitle(QStringLiteral("Get Temperature"));

    using FormParts::named;
    auto label = [this](const char* name, const QString& text) { return named(new QLabel(text, this), name); };
    auto box = [this](const char* name) {
        auto* t = named(new QLineEdit(this), name);
        t->setAlignment(Qt::AlignRight);
        return t;
    };
    Label1 = label("Label1", QStringLiteral("Degrees"));
    Label2 = label("Label2", QStringLiteral("Celsius"));
    Label3 = label("Label3", QStringLiteral("Fahrenheit"));
    Label4 = label("Label4", QStringLiteral("Reaumur"));
    Label5 = label("Label5", QStringLiteral("Kelvin"));
    Label6 = label("Label6", QStringLiteral("Rankine"));
    txtC = box("txtC");
    txtF = box("txtF");
    txtRe = box("txtRe");
    txtK = box("txtK");
    txtRa = box("txtRa");

    // Spans -50 to 100 in steps of 1 and starts at 0, the value Get also resets it to.
    SlideDegreesC = named(new CWSlide(this, Qt::Vertical), "SlideDegreesC");
    SlideDegreesC->setRange(-50, 100);
    SlideDegreesC->setIncrement(1);
    SlideDegreesC->setValue(0);
    SlideDegreesC->setMinimumHeight(180);

    cmdGet = FormParts::button(this, "cmdGet", "Get");
    cmdOK = FormParts::button(this, "cmdOK", "OK");

    auto* scales = new QGridLayout;
    scales->addWidget(Label1, 0, 1);
    const QList<QPair<QLabel*, QLineEdit*>> rows = {
        {Label2, txtC}, {Label3, txtF}, {Label4, txtRe}, {Label5, txtK}, {Label6, txtRa}};
    for (int i = 0; i < rows.size(); ++i) {
        scales->addWidget(rows[i].first, i + 1, 0);
        scales->addWidget(rows[i].second, i + 1, 1);
    }
    scales->setRowStretch(rows.size() + 1, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(scales);
    top->addWidget(SlideDegreesC);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(FormParts::buttonRow({cmdGet, cmdOK}));

    MSComm1 = named(new MSComm(this), "MSComm1");

    connect(txtC, &QLineEdit::textChanged, this, &GetTemperature::txtC_Change);
    connect(cmdGet, &QPushButton::clicked, this, &GetTemperature::cmdGet_Click);
    connect(cmdOK, &QPushButton::clicked, this, &GetTemperature::cmdOK_Click);
    connect(MSComm1, &MSComm::OnComm, this, &GetTemperature::MSComm1_OnComm);

    Form_Load();
}

void GetTemperature::Form_Load()
{
    // Replaces the plain caption set in the constructor with the accented spelling, built from
    // code point U+00E9.
    Label4->setText(QStringLiteral("R") + QChar(0xE9) + QStringLiteral("aumur"));
}

void GetTemperature::cmdGet_Click()
{
    try {
        // txtC is cleared first, which fires txtC_Change; that refills the other four boxes from
        // the previous TemperatureValue, and the later clears in this loop empty them again.
        for (QLineEdit* t : {txtC, txtF, txtRe, txtK, txtRa}) t->setText(QString());
        SlideDegreesC->setValue(0);
        MSComm1->setRThreshold(kReplyLength);
        // The port stays open here; MSComm1_OnComm closes it once the reply has been handled.
        Communication::OpenCommPort(*MSComm1, this);
        MSComm1->Output(QByteArray(1, char(ORB_CMD_TEMPERATURE)));
    } catch (const orbisk::AppError& e) {
        General::SimpleErrorHandler(e, QStringLiteral("cmdGet_Click"), Screen::ActiveFormCaption());
    }
}

void GetTemperature::MSComm1_OnComm()
{
    try {
        const QByteArray in = MSComm1->Input();
        // Reading byte 0 of an empty input.
        if (in.isEmpty()) throw orbisk::AppError::subscriptOutOfRange();
        // A reply of any other length, or one that does not start with the command's own byte, is
        // never decoded, and the boxes stay cleared.
        if (in.size() == kReplyLength && quint8(in[0]) == ORB_CMD_TEMPERATURE) {
            if (!DecodeTemperatureReply(in, reply)) {
                orbisk::MsgBox(QStringLiteral("Temperature return failed!"));
                Communication::CloseCommPort(*MSComm1, this);
                return;
            }
            // TemperatureValue must be set before txtC's text, because txtC_Change reads this
            // member rather than the box; setting the text first would convert the previous
            // reading.
            TemperatureValue = reply.values[0];
            txtC->setText(NumberText::Plain(TemperatureValue));
            SlideDegreesC->setValue(TemperatureValue);
        } else {
            orbisk::MsgBox(QStringLiteral("Temperature return failed! Try again."));
        }
        Communication::CloseCommPort(*MSComm1, this);
    } catch (const orbisk::AppError& e) {
        General::SimpleErrorHandler(e, QStringLiteral("MSComm1_OnComm"), Screen::ActiveFormCaption());
    }
}

bool GetTemperature::DecodeTemperatureReply(const QByteArray& bytes, orbisk::replies::Reply& out)
{
    // `out` is overwritten even when the result is false, so `reply` holds the last block that
    // reached decoding, good or not.
    out = orbisk::replies::decodeTemperature(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                             std::size_t(bytes.size()));
    return out.read && out.ok;
}

void GetTemperature::txtC_Change()
{
    using NumberText::Plain;
    using NumberText::RoundHalfEven;
    // The box's text is never parsed, so any edit of txtC, by the user or by a reply, recomputes
    // from the last good reading. For 20 °C: Fahrenheit 68, Reaumur 16, Rankine 68 + 459.67 =
    // 527.67, shown rounded to one decimal as 527.7.
    const double celsius = TemperatureValue;
    // Rankine follows the Fahrenheit value as shown (rounded), taken as a
    // number, so the user's decimal separator does not matter.
    const double fahrenheit = RoundHalfEven(celsius * 9.0 / 5.0 + 32.0, 1);
    txtF->setText(Plain(fahrenheit));
    txtRe->setText(Plain(RoundHalfEven(celsius * 4.0 / 5.0, 1)));
    txtK->setText(Plain(RoundHalfEven(celsius + 273.15, 1)));
    txtRa->setText(Plain(RoundHalfEven(fahrenheit + 459.67, 1)));
}

void GetTemperature::cmdOK_Click()
{
    accept();
}

} // namespace orbdesk
