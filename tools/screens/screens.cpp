// orbscreens: pictures of the main windows for the help files and the README.
// Opens orbdesk's or orbnet's frame against an emulator already listening
// (ORBISK_PORTS, ORBISK_HOME and XDG_CONFIG_HOME set by scripts/screenshots),
// connects through the Connect window's own buttons, opens each window through
// the main window's menu items, lets it sample for a moment and saves the
// frame's part of the screen to <folder>/<name>.png.
//   orbscreens orbdesk|orbnet <folder>
// Boxes are answered with their default button and printed, so a run also
// shows which messages a user meets on the way.
#include "common/shell/app_profile.h"
#include "common/shell/frame.h"
#include "orbdesk/shell/main/main_window.h"
#include "orbdesk/orbdesk_windows.h"
#include "orbnet/connect/network_connect.h"
#include "orbnet/devices/devices.h"
#include "orbnet/eeprommap/network_eeprom_map.h"
#include "orbnet/network_main.h"
#include "orbnet/temperature/network_temperature.h"
#include "orbnet/views/register_network_views.h"
#include "platform/qt/seam.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using orbisk::MDIForm1;
using orbisk::unloadForm;
using namespace orbdesk;

namespace {

// Answers every box with its default button and every save dialog with
// Cancel; prints what was shown.
class AnsweringSeam : public orbisk::Seam {
public:
    orbisk::MsgBoxResult messageBox(QWidget*, const orbisk::MsgBoxRequest& r) override
    {
        std::fprintf(stderr, "box: %s\n", qPrintable(QString(r.prompt).replace("\r\n", " / ")));
        prompts << r.prompt;
        const QList<orbisk::MsgBoxResult> buttons = orbisk::buttonsOf(r.buttons);
        const int i = qBound(1, r.defaultButton, int(buttons.size())) - 1;
        return buttons.value(i, orbisk::MsgBoxResult::OK);
    }
    // A view that saves writes "<picture>.csv" in the folder the dialog opens in.
    QString saveFileName(QWidget*, const orbisk::SaveDialogRequest& r) override
    {
        if (saveAs.isEmpty()) return QString();
        return QDir(r.initDir).filePath(saveAs + QStringLiteral(".csv"));
    }
    void openDocument(QWidget*, const QString&, const std::function<void()>&) override {}
    void endProgram() override
    {
        std::fprintf(stderr, "orbscreens: the program asked to end\n");
        std::_Exit(3);
    }
    QStringList prompts;
    QString saveAs;
};

AnsweringSeam* answering = nullptr;

// Whether a box with this text was shown after the first `since` boxes.
bool boxShown(const QString& prompt, int since)
{
    return answering->prompts.mid(since).contains(prompt);
}

// One step of the run: waits until `ready` holds (at most timeoutMs), then
// runs `act`.
struct Step {
    QString what;
    std::function<bool()> ready;
    std::function<void()> act;
    int timeoutMs = 30000;
};

class Run : public QObject {
public:
    Run(MDIForm1& frame, QString folder) : frame_(frame), folder_(std::move(folder)) {}

    void add(Step s) { steps_.push_back(std::move(s)); }
    // Waits a moment: a view samples meanwhile.
    void pause(int ms)
    {
        add({QStringLiteral("pause"), [this, ms] { return stepClock_.elapsed() >= ms; }, [] {}, ms + 1000});
    }

    void start()
    {
        stepClock_.start();
        connect(&tick_, &QTimer::timeout, this, [this] { advance(); });
        tick_.start(50);
    }

    // Runs an action from the event loop, so an action that opens a modal
    // window or blocks for a search does not stop the run; idle() is true once
    // it returned, and so is the flag returned.
    std::shared_ptr<bool> post(const std::function<void()>& action)
    {
        auto done = std::make_shared<bool>(false);
        ++busy_;
        QTimer::singleShot(0, this, [this, action, done] {
            action();
            --busy_;
            *done = true;
        });
        return done;
    }
    bool idle() const { return busy_ == 0; }

    // The frame as it is on the screen (with any modal window over it). With
    // toWindows, only its top left as far as its windows reach, so that a
    // lone main window is not a small picture in a grey field.
    void shoot(const QString& name, bool toWindows = false)
    {
        QApplication::processEvents();
        QScreen* screen = frame_.windowHandle() ? frame_.windowHandle()->screen() : QGuiApplication::primaryScreen();
        const QRect r = frame_.frameGeometry();
        QPixmap shot = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height());
        if (shot.isNull()) shot = frame_.grab();
        if (toWindows) {
            const QPoint inShot = frame_.geometry().topLeft() - r.topLeft();
            QRect used;
            for (const QMdiSubWindow* w : frame_.findChildren<QMdiSubWindow*>())
                if (w->isVisible()) used |= QRect(w->mapTo(&frame_, QPoint(0, 0)) + inShot, w->size());
            if (used.isValid()) shot = shot.copy(QRect(0, 0, used.right() + 9, used.bottom() + 9) & shot.rect());
        }
        const QString path = QDir(folder_).filePath(name + QStringLiteral(".png"));
        if (!shot.save(path, "PNG", 9)) fail(QStringLiteral("cannot write ") + path);
        std::printf("saved %s (%dx%d)\n", qPrintable(path), shot.width(), shot.height());
        std::fflush(stdout);
    }

    static void fail(const QString& why)
    {
        std::fprintf(stderr, "orbscreens: %s\n", qPrintable(why));
        std::_Exit(1);
    }

private:
    void advance()
    {
        if (next_ >= steps_.size()) {
            tick_.stop();
            QApplication::quit();
            return;
        }
        Step& s = steps_[next_];
        if (!s.ready || s.ready()) {
            ++next_;
            stepClock_.restart();
            if (s.act) s.act();
        } else if (stepClock_.elapsed() > s.timeoutMs) {
            fail(QStringLiteral("gave up waiting: ") + s.what);
        }
    }

    MDIForm1& frame_;
    QString folder_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QTimer tick_;
    QElapsedTimer stepClock_;
    int busy_ = 0;
};

QAction* actionOf(QObject* owner, const QString& name)
{
    return owner ? owner->findChild<QAction*>(name) : nullptr;
}

// Prints a window's menus: what the help files describe.
void printMenus(QWidget* form)
{
    std::printf("window \"%s\"\n", qPrintable(form->windowTitle()));
    for (QMenuBar* bar : form->findChildren<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
        for (QAction* m : bar->actions()) {
            std::printf("  menu \"%s\":", qPrintable(m->text()));
            if (m->menu())
                for (QAction* a : m->menu()->actions())
                    if (!a->isSeparator()) std::printf(" [%s]", qPrintable(a->text()));
            std::printf("\n");
        }
    std::fflush(stdout);
}

// A modal dialog of a class, shown now.
template <class T>
T* shownDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) return d;
    return nullptr;
}

struct Window {
    const char* item;     // the main window's item
    const char* picture;  // file name without ".png"
    const char* start;    // the window's item that starts it, "a|b" for the first of two ("" for none)
    int sampleMs;         // how long it runs before the picture
    const char* doneBox = "";  // the box that tells it finished ("" for none)
    bool save = false;         // Save chosen before it starts
};

// Opens a window through an item of `owner`, starts it, takes its picture and
// closes it again.
void addWindow(Run& run, MDIForm1& frame, QObject* owner, const Window& w)
{
    auto form = std::make_shared<QPointer<QWidget>>();
    auto before = std::make_shared<QPointer<QWidget>>();
    auto boxes = std::make_shared<int>(0);
    run.add({QStringLiteral("open ") + w.item, [&run] { return run.idle(); }, [&run, &frame, owner, w, before] {
                 *before = frame.activeForm();
                 QAction* item = actionOf(owner, w.item);
                 if (!item) Run::fail(QStringLiteral("no item ") + w.item);
                 run.post([item] { item->trigger(); });
             }});
    run.add({QStringLiteral("window of ") + w.item,
             [&frame, before] { return frame.activeForm() && frame.activeForm() != *before; },
             [&run, &frame, form, w, boxes] {
                 *form = frame.activeForm();
                 *boxes = int(answering->prompts.size());
                 printMenus(*form);
                 if (w.save) {
                     QAction* save = actionOf(*form, QStringLiteral("mnuSave"));
                     if (!save) Run::fail(QStringLiteral("no Save item in ") + (*form)->windowTitle());
                     answering->saveAs = QString::fromLatin1(w.picture);
                     save->trigger();
                     answering->saveAs.clear();
                 }
                 if (*w.start) {
                     QAction* start = nullptr;
                     for (const QString& name : QString::fromLatin1(w.start).split('|'))
                         if (!start) start = actionOf(*form, name);
                     if (!start) Run::fail(QStringLiteral("no item ") + w.start + " in " + (*form)->windowTitle());
                     run.post([start] { start->trigger(); });
                 }
             }});
    run.add({QStringLiteral("started ") + w.item,
             [&run, w, boxes] { return run.idle() && (!*w.doneBox || boxShown(w.doneBox, *boxes)); }, [] {}, 60000});
    run.pause(w.sampleMs);
    run.add({QStringLiteral("picture ") + w.picture, {}, [&run, w] { run.shoot(w.picture); }});
}

void closeWindow(Run& run, MDIForm1& frame, const char* item)
{
    auto form = std::make_shared<QPointer<QWidget>>();
    run.add({QStringLiteral("close after ") + item, [&run] { return run.idle(); }, [&run, &frame, form] {
                 *form = frame.activeForm();
                 QWidget* f = *form;
                 run.post([f] { unloadForm(f); });
             }});
    run.add({QStringLiteral("closed after ") + item, [&run, form] { return run.idle() && form->isNull(); }, [] {}});
}

void addWindows(Run& run, MDIForm1& frame, QObject* owner, const std::vector<Window>& windows)
{
    for (const Window& w : windows) {
        addWindow(run, frame, owner, w);
        closeWindow(run, frame, w.item);
    }
}

template <class MainWindow>
bool connected(MainWindow* main)
{
    return main->mnuTools->menuAction()->isEnabled() && main->mnuTools->isEnabled();
}

// The main window's picture, then File, Connect.
void openConnect(Run& run, MDIForm1& frame, QAction* connectItem, const QString& program)
{
    run.add({QStringLiteral("main window shown"),
             [&frame] { return frame.windowHandle() && frame.windowHandle()->isExposed(); },
             [&run, program] { run.shoot(program + QStringLiteral("-main"), true); }});
    run.add({QStringLiteral("File, Connect"), {}, [&run, connectItem] { run.post([connectItem] { connectItem->trigger(); }); }});
    run.add({QStringLiteral("Connect window"), [] { return shownDialog<QDialog>() != nullptr; },
             [] { printMenus(shownDialog<QDialog>()); }});
}

void orbdeskRun(Run& run, MDIForm1& frame)
{
    auto* main = new Main;
    registerOrbdeskWindows(*main);
    frame.showMainForm(main);

    openConnect(run, frame, main->mnuConnect, "orbdesk");
    run.add({QStringLiteral("search"), [] { return shownDialog<QDialog>() != nullptr; }, [&run] {
                 run.shoot(QStringLiteral("orbdesk-connect"));
                 auto* button = shownDialog<QDialog>()->findChild<QAbstractButton*>(QStringLiteral("cmdConnectAuto"));
                 if (!button) Run::fail(QStringLiteral("no Connect button"));
                 run.post([button] { button->click(); });
             }});
    run.add({QStringLiteral("connection"),
             [main] { return connected(main) && !shownDialog<QDialog>(); },
             [] {}, 120000});
    // The map is shown in its standard view, as the help describes it; the
    // advanced windows come after the gesture.
    addWindows(run, frame, main,
               {{"mnuVectors", "orbdesk-vectors", "mnuSampleGyro|mnuSample", 1500, "", true},
                {"mnuAngles", "orbdesk-angles", "mnuSampleGyro|mnuSample", 1500, "", true},
                {"mnuAC", "orbdesk-instruments", "mnuSampleGyro|mnuSample", 1500},
                {"mnuEEPROMmap", "orbdesk-eeprom-map", "mnuRead", 500, "Read process has completed!"},
                {"mnuHardIronCal", "orbdesk-hard-iron", "", 500}});
    run.add({QStringLiteral("advanced mode"), {},
             [main] { main->picOrbisk_MouseDown(Qt::MiddleButton, Qt::ShiftModifier | Qt::AltModifier, 1, 1); }});
    addWindows(run, frame, main,
               {{"mnuSelfTest", "orbdesk-self-test", "mnuSampleGyro|mnuSample", 2000},
                {"mnuSetCalcCycle", "orbdesk-timer-tick", "", 500}});
}

void orbnetRun(Run& run, MDIForm1& frame)
{
    auto* main = new orbnet::NetworkMain;
    orbnet::registerNetworkConnectWindow(*main);
    orbnet::registerNetworkViewWindows(*main);
    orbnet::registerDevicesWindow(*main, [] { orbnet::showNetworkEEPROMmap(); });
    orbnet::registerNetworkTemperatureWindow(*main);
    frame.showMainForm(main);

    openConnect(run, frame, main->mnuConnect, "orbnet");
    auto detected = std::make_shared<std::shared_ptr<bool>>();
    run.add({QStringLiteral("detection started"), [] { return shownDialog<QDialog>() != nullptr; }, [&run, detected] {
                 auto* button = shownDialog<QDialog>()->findChild<QAbstractButton*>(QStringLiteral("cmdAutoDetect"));
                 if (!button) Run::fail(QStringLiteral("no Auto Detect button"));
                 // The detection runs inside the click.
                 *detected = run.post([button] { button->click(); });
             }});
    run.add({QStringLiteral("detection"),
             [detected] {
                 QDialog* d = shownDialog<QDialog>();
                 auto* ok = d ? d->findChild<QAbstractButton*>(QStringLiteral("cmdOK")) : nullptr;
                 return *detected && **detected && ok && ok->isEnabled();
             },
             [&run] {
                 run.shoot(QStringLiteral("orbnet-connect"));
                 auto* ok = shownDialog<QDialog>()->findChild<QAbstractButton*>(QStringLiteral("cmdOK"));
                 run.post([ok] { ok->click(); });
             },
             180000});
    run.add({QStringLiteral("connection"), [main] { return connected(main) && !shownDialog<QDialog>(); }, [] {}});
    addWindows(run, frame, main,
               {{"mnuAngles", "orbnet-angles", "mnuSampleGyro|mnuSample", 2000, "", true},
                {"mnuVectors", "orbnet-vectors", "mnuSampleGyro|mnuSample", 2000, "", true},
                {"mnuTemperature", "orbnet-temperature", "mnuSampleGyro|mnuSample", 2500}});
    // The map is opened from Devices, for the node chosen there.
    addWindow(run, frame, main, {"mnuDevices", "orbnet-devices", "", 500});
    auto devices = std::make_shared<QPointer<QWidget>>();
    run.add({QStringLiteral("Devices kept"), {}, [&frame, devices] { *devices = frame.activeForm(); }});
    auto boxes = std::make_shared<int>(0);
    run.add({QStringLiteral("map from Devices"), [&run] { return run.idle(); }, [&run, devices, boxes] {
                 QAction* item = actionOf(*devices, QStringLiteral("mnuEEPROMMap"));
                 if (!item) Run::fail(QStringLiteral("no EEPROM Map item in Devices"));
                 *boxes = int(answering->prompts.size());
                 run.post([item] { item->trigger(); });
             }});
    run.add({QStringLiteral("map window"), [&frame, devices] { return frame.activeForm() != *devices; },
             [&frame] { printMenus(frame.activeForm()); }});
    // The map reads the node's words whenever it is entered.
    run.add({QStringLiteral("map read"),
             [&run, boxes] { return run.idle() && boxShown(QStringLiteral("Read process has completed!"), *boxes); },
             [] {}, 60000});
    run.pause(300);
    run.add({QStringLiteral("picture of the map"), {}, [&run] { run.shoot(QStringLiteral("orbnet-eeprom-map")); }});
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3 || (qstrcmp(argv[1], "orbdesk") != 0 && qstrcmp(argv[1], "orbnet") != 0)) {
        std::fprintf(stderr, "usage: orbscreens orbdesk|orbnet <folder>\n");
        return 2;
    }
    const bool desk = qstrcmp(argv[1], "orbdesk") == 0;
    QApplication::setApplicationName(QString::fromLatin1(argv[1]));
    orbisk::setProfile(desk ? orbisk::AppProfile::orbdesk() : orbisk::AppProfile::orbnet());
    AnsweringSeam seam;
    answering = &seam;
    orbisk::setSeam(&seam);

    const QString folder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    MDIForm1 frame;
    if (!frame.MDIForm_Load()) return 1;
    Run run(frame, folder);
    if (desk)
        orbdeskRun(run, frame);
    else
        orbnetRun(run, frame);
    // The pictures are of the frame at its opening size, wherever the
    // program would place it on a larger screen.
    frame.show();
    frame.setGeometry(0, 0, 1024, 768);
    run.start();
    const int rc = QApplication::exec();
    orbisk::setSeam(nullptr);
    return rc;
}
