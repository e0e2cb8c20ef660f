// The text-box views keep their size and their groups in place while the warning and the
// lost-rows labels come and go.
#include "orbdesk/views/quaternions.h"
#include "orbdesk/views/vectors.h"
#include "tests/common/support/desktop_env.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

using namespace orbdesk;

namespace {

// Works for any view with fraGyro, fraInstant, lblWarning and lblLostRows; each label is shown
// alone and then hidden again, so the second label is checked against the same baseline as the
// first.
template <class View>
void expectFramesStay()
{
    orbtest::DesktopEnv env;
    auto view = std::make_unique<View>();
    view->resize(view->sizeHint());
    view->show();
    // Events are processed before the size and group geometries are recorded, so the baseline is
    // the laid-out state.
    QApplication::processEvents();
    const QSize size = view->size();
    const QRect gyro = view->fraGyro->geometry();
    const QRect instant = view->fraInstant->geometry();
    for (QLabel* label : {view->lblWarning, view->lblLostRows}) {
        label->show();
        QApplication::processEvents();
        EXPECT_EQ(view->size(), size) << label->objectName().toStdString();
        EXPECT_EQ(view->fraGyro->geometry(), gyro) << label->objectName().toStdString();
        EXPECT_EQ(view->fraInstant->geometry(), instant) << label->objectName().toStdString();
        label->hide();
        QApplication::processEvents();
    }
}

TEST(ViewLayout, FramesDoNotMoveWhenTheLabelsAppear)
{
    expectFramesStay<Vectors>();
    expectFramesStay<Quaternions>();
}

} // namespace
