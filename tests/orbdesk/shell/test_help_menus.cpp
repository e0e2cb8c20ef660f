// Every item of every window's menus, in both programs, is described in its
// program's help. The menus are taken from the windows themselves, each
// opened in the frame against the emulator, so an item added to a window
// fails here until the help describes it.
#include "tests/orbdesk/shell/programs_in_frame.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString caption(const QAction* a)
{
    return a->text().remove('&').trimmed();
}

// The items of a menu and its submenus.
void addItems(const QList<QAction*>& actions, QList<QAction*>& out)
{
    for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        if (a->menu()) addItems(a->menu()->actions(), out);
        else out << a;
    }
}

// The items of a window's menu bars (an item may stand on the bar itself),
// hidden ones too: a user may meet them (after a gesture, a key chord), or
// meet what they do without a visible item.
QList<QAction*> menuItems(const QWidget* window)
{
    QList<QAction*> out;
    for (QMenuBar* bar : window->findChildren<QMenuBar*>()) addItems(bar->actions(), out);
    return out;
}

// The caption of the menu that holds an item; empty for an item of the bar.
QString menuOf(const QAction* item)
{
    for (QWidget* w : item->associatedWidgets())
        if (auto* m = qobject_cast<QMenu*>(w)) return m->title().remove('&').trimmed();
    return QString();
}

// A window and the item that opened it.
struct Window {
    QString menu;  // "Tools"
    QString item;  // "Set Timer Tick Interval"
    QStringList items;

    std::string openedBy() const { return (menu + ", " + item).toStdString(); }
};

int headingLevel(const QString& line)
{
    int n = 0;
    while (n < line.size() && line[n] == '#') ++n;
    return n > 0 && n < line.size() && line[n] == ' ' ? n : 0;
}

int indentOf(const QString& line)
{
    int n = 0;
    while (n < line.size() && line[n] == ' ') ++n;
    return n;
}

// The part of the help that describes a window: the section under a heading
// that names the item opening it ("(Tools, Set Timer Tick Interval)",
// "Get Temperature (Tools)"); else the list entry that starts with the item
// in bold ("- **Analog Output** — ..."); else the section under a heading
// naming its menu alone ("(Display)": the views, described together).
QString partDescribing(const QStringList& lines, const Window& w)
{
    const auto section = [&](int at) {
        const int level = headingLevel(lines[at]);
        QStringList part{lines[at]};
        for (int i = at + 1; i < lines.size(); ++i) {
            const int l = headingLevel(lines[i]);
            if (l > 0 && l <= level) break;
            part << lines[i];
        }
        return part.join('\n');
    };
    for (int i = 0; i < lines.size(); ++i)
        if (headingLevel(lines[i]) &&
            (lines[i].contains(w.menu + ", " + w.item) || lines[i].contains(w.item + " (" + w.menu)))
            return section(i);
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].trimmed().startsWith("- **" + w.item + "**")) continue;
        const int indent = indentOf(lines[i]);
        QStringList part{lines[i]};
        for (int k = i + 1; k < lines.size(); ++k) {
            if (!lines[k].trimmed().isEmpty() && indentOf(lines[k]) <= indent) break;
            part << lines[k];
        }
        return part.join('\n');
    }
    for (int i = 0; i < lines.size(); ++i)
        if (headingLevel(lines[i]) && lines[i].contains("(" + w.menu + ")")) return section(i);
    return QString();
}

// Items of a window that open a window of their own, with menus to describe.
const QStringList kOpensAWindow = {"mnuViewMatrix", "mnuEEPROMMap"};

template <class Program>
class HelpDescribesEveryMenu : public orbtest::ProgramInFrame<Program> {
protected:
    // Opens the window of an item (a modeless window or a modal dialog),
    // notes its menus, and opens in turn the windows its items open.
    void visit(QAction* opener, QList<Window>& found)
    {
        ASSERT_TRUE(orbtest::waitUntil([&] { return opener->isEnabled(); }, 30000)) << caption(opener).toStdString();
        const Window w{menuOf(opener), caption(opener), {}};
        QWidget* form = this->open(opener, [&](QDialog* d) {
            Window dialog = w;
            for (QAction* a : menuItems(d)) dialog.items << caption(a);
            if (!dialog.items.isEmpty()) found << dialog;
        });
        if (!form) return;
        QPointer<QWidget> gone = form;
        Window window = w;
        const QList<QAction*> items = menuItems(form);
        for (QAction* a : items) window.items << caption(a);
        found << window;
        for (QAction* a : items)
            if (kOpensAWindow.contains(a->objectName())) visit(a, found);
        // One window at a time holds the port.
        this->frame.unloadForm(form);
        ASSERT_TRUE(orbtest::waitUntil([&] { return gone.isNull(); })) << w.openedBy();
    }

    QList<Window> everyWindow()
    {
        QList<Window> found;
        for (const QString& name : Program::items(this->main)) visit(Program::item(this->main, name), found);
        return found;
    }
};

TYPED_TEST_SUITE(HelpDescribesEveryMenu, orbtest::ProgramsInFrame, orbtest::ProgramNames);

TYPED_TEST(HelpDescribesEveryMenu, EveryItemOfEveryWindowInItsPart)
{
    const bool desk = std::is_same<TypeParam, orbtest::OrbdeskInFrame>::value;
    const QString document = desk ? "orbdesk-help.md" : "orbnet-help.md";
    const QString help = readText(QStringLiteral(ORBISK_SOURCE_DIR "/docs/help/") + document);
    ASSERT_FALSE(help.isEmpty()) << document.toStdString();
    EXPECT_FALSE(help.contains("not built", Qt::CaseInsensitive)) << document.toStdString();

    // The main window's items, each a row of the table of its menus
    // ("| Tools (advanced) | Analog Output | ...").
    const QStringList lines = help.split('\n');
    const QList<QAction*> mainItems = menuItems(this->main);
    ASSERT_GT(mainItems.size(), 10);
    for (QAction* a : mainItems) {
        const bool row = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return line.startsWith("| " + menuOf(a)) && line.contains("| " + caption(a) + " |");
        });
        EXPECT_TRUE(row) << document.toStdString() << " has no row for the item \"" << menuOf(a).toStdString()
                         << ", " << caption(a).toStdString() << "\"";
    }

    // Every other window's items, each in bold in the part describing it.
    const QList<Window> windows = this->everyWindow();
    int described = 0;
    for (const Window& w : windows) {
        // As the reader sees it: a line break inside a caption is a space.
        const QString part = partDescribing(lines, w).simplified();
        EXPECT_FALSE(part.isEmpty()) << document.toStdString() << " has no part about the window of "
                                     << w.openedBy();
        for (const QString& item : w.items) {
            EXPECT_TRUE(part.contains("**" + item + "**"))
                << document.toStdString() << ": the window of " << w.openedBy()
                << " has the item \"" << item.toStdString() << "\", its part of the help never names it in bold";
            ++described;
        }
    }
    // The windows were found: views, tool windows, the EEPROM map and its matrix viewer.
    EXPECT_GT(described, desk ? 40 : 25);
}

} // namespace
