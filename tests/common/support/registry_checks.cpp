/*
 * Checks a main window's registry with GoogleTest. An item needs a handler unless it is one of
 * mainCommands, every item needs an action, and every main command must be an item.
 */
#include "tests/common/support/registry_checks.h"

#include "common/shell/window_registry.h"

#include <gtest/gtest.h>

namespace orbtest {

void expectEveryItemHasItsWindow(const orbisk::WindowRegistry& registry,
                                 const std::function<QAction*(const QString&)>& item,
                                 const QStringList& mainCommands)
{
    const QStringList names = registry.itemNames();
    for (const QString& name : names) {
        // A failure reports the item name it happened for.
        SCOPED_TRACE(name.toStdString());
        const bool registered = registry.hasHandler(name);
        if (mainCommands.contains(name)) EXPECT_FALSE(registered);
        else EXPECT_TRUE(registered) << "no window behind the item";
        EXPECT_NE(item(name), nullptr);
    }
    for (const QString& name : mainCommands)
        EXPECT_TRUE(names.contains(name)) << name.toStdString() << " is no item";
}

} // namespace orbtest
