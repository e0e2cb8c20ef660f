#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QAction;

namespace orbisk {
class WindowRegistry;
}

namespace orbtest {

// Every item of a main window's registry has its window registered, unless
// the main window carries it out itself (mainCommands); each item has its
// action (item).
void expectEveryItemHasItsWindow(const orbisk::WindowRegistry& registry,
                                 const std::function<QAction*(const QString&)>& item,
                                 const QStringList& mainCommands);

} // namespace orbtest
