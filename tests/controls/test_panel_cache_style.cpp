#include "platform/controls/panel_cache_style.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Pixels that differ by more than rounding.
int differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) > 2 || std::abs(p.green() - q.green()) > 2 ||
                std::abs(p.blue() - q.blue()) > 2)
                ++n;
        }
    return n;
}

// A box whose panel comes from the picture looks in its window as one drawn
// by the style, in every state a picture was kept for before: a see-through
// box as one, and an opaque box that leaves its background to the picture
// as one that fills its background.
TEST(PanelCacheStyle, BoxLooksAsDrawnByTheStyleThroughChangesOfState)
{
    QWidget window;
    QPalette frame = window.palette();
    frame.setColor(QPalette::Window, QColor(200, 120, 90));
    window.setPalette(frame);
    auto* plain = new QLineEdit(&window);
    auto* cached = new QLineEdit(&window);
    cached->setStyle(PanelCacheStyle::instance());
    auto* filled = new QLineEdit(&window);
    filled->setAutoFillBackground(true);
    auto* opaque = new QLineEdit(&window);
    opaque->setAttribute(Qt::WA_OpaquePaintEvent);
    opaque->setStyle(PanelCacheStyle::instance());
    const struct {
        const char* what;
        QLineEdit* drawn;
        QLineEdit* copied;
    } pairs[] = {{"see-through", plain, cached}, {"opaque", filled, opaque}};
    const struct {
        const char* what;
        std::function<void(QLineEdit&)> change;
    } steps[] = {
        {"first", [](QLineEdit& e) { e.setText(QStringLiteral("-12.5")); }},
        {"text changed", [](QLineEdit& e) { e.setText(QStringLiteral("65535")); }},
        {"disabled", [](QLineEdit& e) { e.setEnabled(false); }},
        {"enabled again", [](QLineEdit& e) { e.setEnabled(true); }},
        {"resized", [](QLineEdit& e) { e.resize(160, 40); }},
        {"read-only, other base", [](QLineEdit& e) {
             e.setReadOnly(true);
             QPalette p = e.palette();
             p.setColor(QPalette::Base, QColor(250, 240, 200));
             e.setPalette(p);
         }},
    };
    window.resize(360, 120);
    int top = 10;
    for (const auto& p : pairs) {
        p.drawn->setGeometry(10, top, 120, 26);
        p.copied->setGeometry(190, top, 120, 26);
        top += 50;
    }
    for (const auto& s : steps) {
        for (const auto& p : pairs) {
            s.change(*p.drawn);
            s.change(*p.copied);
        }
        const QImage shot = window.grab().toImage();
        for (const auto& p : pairs)
            EXPECT_EQ(differing(shot.copy(p.drawn->geometry()), shot.copy(p.copied->geometry())), 0)
                << p.what << ", " << s.what;
    }
}

// A titled group box from the picture looks as one drawn by the style, with a
// child box repainted over it in a new colour, and after its title, state or
// size changed.
TEST(PanelCacheStyle, GroupBoxLooksAsDrawnByTheStyleThroughChanges)
{
    QGroupBox plain(QStringLiteral("Addresses")), cached(QStringLiteral("Addresses"));
    cached.setStyle(PanelCacheStyle::instance());
    for (QGroupBox* g : {&plain, &cached}) {
        auto* row = new QHBoxLayout(g);
        row->addWidget(new QCheckBox(QStringLiteral("4"), g));
        g->resize(200, 70);
    }
    const struct {
        const char* what;
        std::function<void(QGroupBox&)> change;
    } steps[] = {
        {"first", [](QGroupBox&) {}},
        {"child in green", [](QGroupBox& g) {
             auto* box = g.findChild<QCheckBox*>();
             QPalette p = box->palette();
             p.setColor(QPalette::WindowText, QColor(0, 255, 0));
             box->setPalette(p);
         }},
        {"title changed", [](QGroupBox& g) { g.setTitle(QStringLiteral("Nodes")); }},
        {"disabled", [](QGroupBox& g) { g.setEnabled(false); }},
        {"enabled again", [](QGroupBox& g) { g.setEnabled(true); }},
        {"resized", [](QGroupBox& g) { g.resize(260, 90); }},
    };
    for (const auto& s : steps) {
        s.change(plain);
        s.change(cached);
        EXPECT_EQ(differing(plain.grab().toImage(), cached.grab().toImage()), 0) << s.what;
    }
}

} // namespace
