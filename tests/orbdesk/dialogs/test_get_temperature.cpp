// The temperature dialog: one 0x07 request per Get, five scales and a slide.
#include "platform/controls/cwslide.h"
#include "orbdesk/shell/dialogs/get_temperature.h"
#include "platform/qt/mscomm.h"
#include "protocol/orbisk_protocol.h"
#include "tests/common/support/pty_port.h"
#include "tests/orbdesk/dialogs/sensor_link.h"
#include "common/shell/shared_state.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QLocale>
#include <gtest/gtest.h>

using namespace orbdesk;

using orbtest::SensorLink;

namespace {

// The five text boxes in the dialog's order: Celsius, Fahrenheit, Réaumur, Kelvin, Rankine.
struct Scales {
    QString c, f, re, k, ra;
};

Scales shown(const GetTemperature& d)
{
    return {d.txtC->text(), d.txtF->text(), d.txtRe->text(), d.txtK->text(), d.txtRa->text()};
}

void expectScales(const GetTemperature& d, const Scales& want)
{
    const Scales got = shown(d);
    EXPECT_EQ(got.c, want.c);
    EXPECT_EQ(got.f, want.f);
    EXPECT_EQ(got.re, want.re);
    EXPECT_EQ(got.k, want.k);
    EXPECT_EQ(got.ra, want.ra);
}

// A temperature reply with a good checksum unless told otherwise.
QByteArray reply(unsigned raw, unsigned ticks = 0x1234, int checksumDelta = 0)
{
    // The reply has seven bytes: the echoed command byte, the raw word at bytes 1 and 2, the ticks
    // word at bytes 3 and 4, and the checksum word at bytes 5 and 6.
    unsigned char r[7] = {ORB_CMD_TEMPERATURE};
    orb_put_word(r + 1, raw);
    orb_put_word(r + 3, ticks);
    orb_seal(r, 7);
    // checksumDelta shifts the checksum word after sealing, masked to 16 bits, so a delta of 1 on
    // 0xFFFF wraps to 0.
    orb_put_word(r + 5, unsigned(int(orb_word(r + 5)) + checksumDelta) & 0xFFFF);
    return QByteArray(reinterpret_cast<const char*>(r), 7);
}

// The destructor sets the default locale back to the C locale, not to whatever was default before.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST(GetTemperatureE2E, ShowsTheSensorsTemperatureInFiveScalesAndOnTheSlide)
{
    SensorLink link;
    // --words preloads the emulator's answer to the 0x07 request with raw value 9830, which is
    // shown as 25 °C.
    ASSERT_TRUE(link.start({"--words", "0x07=9830"})) << link.sim.error();
    GetTemperature d;
    EXPECT_EQ(d.windowTitle(), "Get Temperature");
    EXPECT_EQ(d.Label4->text(), QString::fromUtf8("Réaumur"));
    const QStringList captions = {d.Label1->text(), d.Label2->text(), d.Label3->text(), d.Label5->text(),
                                  d.Label6->text(),  d.cmdGet->text(), d.cmdOK->text()};
    EXPECT_EQ(captions, (QStringList{"Degrees", "Celsius", "Fahrenheit", "Kelvin", "Rankine", "Get", "OK"}));

    d.cmdGet->click();
    // The Celsius box filling is the sign that the reply was handled.
    ASSERT_TRUE(orbtest::waitUntil([&] { return !d.txtC->text().isEmpty(); }, 10000));
    expectScales(d, {"25", "77", "20", "298.2", "536.7"});
    EXPECT_DOUBLE_EQ(d.SlideDegreesC->Value(), 25);
    EXPECT_TRUE(link.seam.boxes().isEmpty()) << link.seam.prompts().join('|').toStdString();
    EXPECT_FALSE(d.MSComm1->PortOpen());
    // Exactly one single-byte request is sent per Get.
    EXPECT_EQ(link.requests(), QList<QByteArray>{QByteArray(1, char(ORB_CMD_TEMPERATURE))});
    EXPECT_EQ(d.reply.envelope.header, ORB_CMD_TEMPERATURE);
    EXPECT_EQ(d.reply.values[0], 25);
}

TEST(GetTemperatureE2E, AFaultyReplyShowsItsMessageAndLeavesTheScalesEmpty)
{
    // A bad checksum and an extra byte get different messages; only the extra byte asks the user
    // to try again.
    const struct {
        const char* fault;
        const char* message;
    } cases[] = {
        {"checksum@0x07", "Temperature return failed!"},
        {"extra@0x07", "Temperature return failed! Try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        SensorLink link;
        ASSERT_TRUE(link.start({"--words", "0x07=9830", "--fault", c.fault})) << link.sim.error();
        GetTemperature d;
        d.cmdGet->click();
        ASSERT_TRUE(orbtest::waitUntil([&] { return !link.seam.boxes().isEmpty(); }, 10000));
        // The extra run of the event loop lets any later reaction happen before the scales are
        // checked.
        orbtest::runEventLoop(50);
        EXPECT_EQ(link.seam.prompts(), QStringList{c.message});
        EXPECT_EQ(link.seam.boxes()[0].title, "Orbisk");
        EXPECT_EQ(link.seam.boxes()[0].buttons, orbisk::MsgBoxButtons::OKOnly);
        expectScales(d, {"", "", "", "", ""});
        EXPECT_DOUBLE_EQ(d.SlideDegreesC->Value(), 0);
        EXPECT_FALSE(d.MSComm1->PortOpen());
    }
}

// The test plays the sensor on COM6 and writes each reply byte by byte.
class GetTemperatureReply : public ::testing::Test, protected orbtest::PtyLink {
protected:
    GetTemperatureReply() : PtyLink(6) {}
    void SetUp() override { ASSERT_TRUE(pty.ok()); }
    // Presses Get, answers with the bytes given and lets the dialog react.
    void answer(GetTemperature& d, const QByteArray& bytes)
    {
        d.cmdGet_Click();
        // The reply is sent only after the request has arrived, so it answers an open port.
        ASSERT_EQ(receiveBytes(1), QByteArray(1, char(ORB_CMD_TEMPERATURE)));
        pty.send(bytes);
        // The dialog closes its port after handling the reply, so a closed port marks the end of
        // handling.
        orbtest::waitUntil([&] { return !d.MSComm1->PortOpen(); }, 10000);
    }
};

TEST_F(GetTemperatureReply, RawWordsGiveTheFiveScales)
{
    const struct {
        unsigned raw;
        Scales want;
        double slide;
    } cases[] = {
        {9830, {"25", "77", "20", "298.2", "536.7"}, 25},
        {0, {"-50", "-58", "-40", "223.2", "401.7"}, -50},
        {6554, {"0", "32", "0", "273.2", "491.7"}, 0},
        // 25.1 C: Fahrenheit 77.18 shows 77.2, and Rankine follows the shown value.
        {9844, {"25.1", "77.2", "20.1", "298.2", "536.9"}, 25.1},
        {13107, {"50", "122", "40", "323.2", "581.7"}, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        GetTemperature d;
        answer(d, reply(c.raw));
        expectScales(d, c.want);
        EXPECT_DOUBLE_EQ(d.SlideDegreesC->Value(), c.slide);
        // TemperatureValue keeps the same Celsius value as the slide.
        EXPECT_DOUBLE_EQ(d.TemperatureValue, c.slide);
    }
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(GetTemperatureReply, RankineIsRightWhereTheDecimalSeparatorIsAComma)
{
    // A German default locale makes the shown numbers use a comma, and Rankine, which is computed
    // from the shown Fahrenheit text, must still come out right.
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    GetTemperature d;
    answer(d, reply(9844));
    expectScales(d, {"25,1", "77,2", "20,1", "298,2", "536,9"});
}

TEST_F(GetTemperatureReply, OnlyASevenByteReplyWithItsEchoAndChecksumIsShown)
{
    const struct {
        const char* what;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"stray byte first", QByteArray(1, '\x55') + reply(9830), "Temperature return failed! Try again."},
        {"wrong echo", QByteArray(1, '\x08') + reply(9830).mid(1), "Temperature return failed! Try again."},
        {"checksum one off", reply(9830, 0x1234, 1), "Temperature return failed!"},
        // byte 0 + raw + ticks above 65535: the checksum is the remainder
        {"sum wraps past 65535", reply(0xFFFF, 0xFFFF), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seam.clear();
        GetTemperature d;
        answer(d, c.bytes);
        if (c.message) {
            EXPECT_EQ(seam.prompts(), QStringList{c.message});
            expectScales(d, {"", "", "", "", ""});
            EXPECT_DOUBLE_EQ(d.SlideDegreesC->Value(), 0);
        } else {
            EXPECT_TRUE(seam.boxes().isEmpty());
            EXPECT_FALSE(d.txtC->text().isEmpty());
        }
        EXPECT_FALSE(d.MSComm1->PortOpen());
    }
}

TEST_F(GetTemperatureReply, GetEmptiesTheScalesAndTheSlideBeforeItAsks)
{
    GetTemperature d;
    answer(d, reply(9830));
    ASSERT_EQ(d.txtC->text(), "25");
    // A second Get clears all five boxes and the slide at once, and it leaves the port open while
    // it waits for the reply.
    d.cmdGet_Click();
    expectScales(d, {"", "", "", "", ""});
    EXPECT_DOUBLE_EQ(d.SlideDegreesC->Value(), 0);
    EXPECT_TRUE(d.MSComm1->PortOpen());
    EXPECT_EQ(receiveBytes(1), QByteArray(1, char(ORB_CMD_TEMPERATURE)));
}

TEST_F(GetTemperatureReply, FailuresOfGetAndOfTheReceiveEventAreLogged)
{
    GetTemperature d;
    // No such port: the open is logged, then the send on the closed port.
    orbisk::shared().CurrentCommPort = 9;
    d.cmdGet_Click();
    const QString log = QString::fromLatin1(env.errorLog());
    EXPECT_TRUE(log.contains("Source: OpenCommPort\r\nScreen: GetTemperature\r\n"));
    EXPECT_TRUE(log.contains("Number: 8018\r\nSource: cmdGet_Click\r\n"));
    // There are two boxes, one for each of the two logged failures.
    EXPECT_EQ(seam.boxes().size(), 2);

    // A receive event that finds nothing waiting: logged, the port stays open.
    orbisk::shared().CurrentCommPort = 6;
    d.cmdGet_Click();
    // The request is drained, but no reply is sent, so the receive handler finds nothing waiting.
    receiveBytes(1);
    d.MSComm1_OnComm();
    EXPECT_TRUE(QString::fromLatin1(env.errorLog()).contains("Source: MSComm1_OnComm\r\n"));
    // A receive event that finds nothing keeps the port open, so a late reply could still be read.
    EXPECT_TRUE(d.MSComm1->PortOpen());
}
