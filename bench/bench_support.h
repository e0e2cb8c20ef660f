#pragma once

// What the desktop benchmarks share: a seam that answers the save dialog with
// one path and counts boxes, the event loop run for a time, and the CPU time
// the process has used.
#include "platform/qt/seam.h"
#include "tests/support/tempdir.h"

#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace orbbench {

class BenchSeam : public orbisk::Seam {
public:
    // A box is not expected: it is printed, counted and answered with `answer`.
    explicit BenchSeam(orbisk::MsgBoxResult answer) : answer_(answer) {}
    QString path;
    int boxes = 0;
    orbisk::MsgBoxResult messageBox(QWidget*, const orbisk::MsgBoxRequest& r) override
    {
        ++boxes;
        std::fprintf(stderr, "box: %s\n", qPrintable(r.prompt));
        return answer_;
    }
    QString saveFileName(QWidget*, const orbisk::SaveDialogRequest&) override { return path; }
    void openDocument(QWidget*, const QString&, const std::function<void()>&) override {}
    void endProgram() override {}

private:
    orbisk::MsgBoxResult answer_;
};

// Offscreen, with the program folder and the settings in temporary folders;
// made before the QApplication.
struct BenchFolders {
    BenchFolders()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", "/tmp", 0);
        setenv("ORBISK_HOME", home.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    }
    orbtest::TempDir home{"orbbench-home"};
    orbtest::TempDir config{"orbbench-cfg"};
};

inline void runFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

inline double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace orbbench
