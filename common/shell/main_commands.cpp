/*
 * Carries out the Help and Exit commands that both main windows share, tests for the advanced-mode
 * mouse gesture, and paints the two pictures on the windows' faces. Both pictures are drawn fresh
 * on every call into a transparent pixmap of fixed size, so no image file is read. HelpHelp builds
 * the help file's path from the profile, opens it through the seam's document opener, and reports
 * an AppError through General::SimpleErrorHandler.
 */
#include "common/shell/main_commands.h"

#include "platform/qt/app_error.h"
#include "common/shell/app_profile.h"
#include "common/shell/general.h"
#include "platform/qt/program_folder.h"
#include "platform/qt/seam.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The sensor seen from above: a dark housing with its connector and the
// sensor's own right-handed axes (x forward, y right, z down): x points
// right, y down the picture, z into it (a circle with a cross).
QPixmap sensorPicture()
{
    QPixmap pix(220, 220);
    // The transparent fill means only the housing, connector, text and axes cover whatever lies
    // behind the picture.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);

    // The gradient runs from the housing's top edge to y 140, past its bottom edge at 120, so its
    // darkest colour is never quite reached.
    QLinearGradient body(0, 30, 0, 140);
    body.setColorAt(0, QColor(70, 74, 82));
    body.setColorAt(1, QColor(28, 30, 34));
    p.setPen(QPen(QColor(15, 15, 18), 2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(30, 30, 150, 90), 10, 10);

    p.setBrush(QColor(150, 150, 155));
    // The connector starts at x 180, the housing's right edge (30 + 150). It is centred on the
    // housing's height, since 60 + 15 and 30 + 45 are both 75.
    p.drawRoundedRect(QRectF(180, 60, 22, 30), 3, 3);   // connector

    p.setPen(QColor(230, 230, 235));
    QFont f = p.font();
    f.setBold(true);
    f.setPointSize(14);
    p.setFont(f);
    p.drawText(QRectF(30, 55, 150, 40), Qt::AlignCenter, QStringLiteral("Orbisk"));

    QFont small = p.font();
    small.setPointSize(9);
    p.setFont(small);
    // The line is reversed so its angle points back toward the tail. Two 9-pixel strokes from the
    // tip, 25 degrees either side of that angle, form the head.
    auto arrow = [&p](QPointF from, QPointF to, const QColor& c, const QString& label, QPointF labelAt) {
        p.setPen(QPen(c, 2.5));
        p.drawLine(from, to);
        const QLineF l(to, from);
        QLineF a = l, b = l;
        a.setLength(9);
        b.setLength(9);
        a.setAngle(l.angle() + 25);
        b.setAngle(l.angle() - 25);
        p.drawLine(a);
        p.drawLine(b);
        p.drawText(labelAt, label);
    };
    // All three axes share this origin below the housing: X ends 60 pixels to the right and Y 50
    // pixels down.
    const QPointF o(40, 150);
    arrow(o, QPointF(100, 150), QColor(200, 40, 40), QStringLiteral("X"), QPointF(106, 155));
    arrow(o, QPointF(40, 200), QColor(40, 150, 40), QStringLiteral("Y"), QPointF(48, 204));
    // Z points away from the viewer: the tail of an arrow, a circle with a cross.
    p.setPen(QPen(QColor(40, 80, 200), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(o, 7, 7);
    p.drawLine(o + QPointF(-5, -5), o + QPointF(5, 5));
    p.drawLine(o + QPointF(-5, 5), o + QPointF(5, -5));
    p.drawText(QPointF(o.x() - 26, o.y() - 6), QStringLiteral("Z"));
    return pix;
}

QPixmap logoPicture()
{
    QPixmap pix(160, 40);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(20, 60, 130));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 4, 32, 32));
    p.setPen(QPen(Qt::white, 3));
    // drawArc takes sixteenths of a degree, so this draws 300 degrees starting at 30 degrees,
    // leaving a 60-degree gap around the right-hand side of the ring.
    p.drawArc(QRectF(9, 11, 18, 18), 30 * 16, 300 * 16);
    p.setPen(QColor(20, 60, 130));
    QFont f = p.font();
    f.setBold(true);
    f.setPointSize(15);
    p.setFont(f);
    // The text starts at x 40, just right of the circle, which ends at 34, and is centred over the
    // full 40-pixel height.
    p.drawText(QRectF(40, 0, 120, 40), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Talvane"));
    return pix;
}

} // namespace

namespace MainCommands {

void HelpHelp(QWidget* owner)
{
    try {
        // The name comes from the profile, so each program opens its own help file.
        const QString name = orbisk::profile().helpFileName;
        const QString path = orbisk::programPath(name);
        // Only a regular file counts; a folder with that name gets the missing-file box.
        if (QFileInfo(path).isFile())
            orbisk::OpenDocument(owner, path, [path] {
                orbisk::MsgBox(QStringLiteral("The help file could not be opened: no program to show PDF files was "
                                              "found.\r\nIt is ") +
                                   QDir::toNativeSeparators(path),
                               orbisk::MsgBoxButtons::OKOnly, orbisk::profile().productTitle);
            });
        else
            orbisk::MsgBox(name + QStringLiteral(" missing from application path!"), orbisk::MsgBoxButtons::OKOnly,
                           orbisk::profile().productTitle);
    } catch (const orbisk::AppError& e) {
        // The screen recorded is the active window's caption at the moment of failure.
        General::SimpleErrorHandler(e, QStringLiteral("mnuHelpHelp_Click"), Screen::ActiveFormCaption());
    }
}

void Exit()
{
    orbisk::EndProgram();
}

bool IsAdvancedGesture(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Masking keeps only the four modifier keys, so flags such as the keypad modifier cannot spoil
    // the exact comparisons below.
    const Qt::KeyboardModifiers keys =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Many Linux window managers take Alt with a mouse button for moving
    // windows, so Shift+Ctrl counts as well as Shift+Alt.
    return button == Qt::MiddleButton &&
           (keys == (Qt::ShiftModifier | Qt::AltModifier) || keys == (Qt::ShiftModifier | Qt::ControlModifier));
}

// Public wrappers over the file-local painters; each call paints a new pixmap.
QPixmap SensorPicture()
{
    return sensorPicture();
}

QPixmap LogoPicture()
{
    return logoPicture();
}

} // namespace MainCommands
