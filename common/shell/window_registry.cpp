/*
 * Builds a main window's menus from a MenuEntry table and routes each item either to the owner's
 * argument-less slot "<name>_Click" or to a runItem callback given with the name. WindowRegistry
 * keeps a handler per item, one QPointer per modeless window and an optional before-open step that
 * runs only for entries with polledSwitch set. requireEveryItemHandled checks, once windows are
 * registered, that every item reaches a slot or a handler. setHandler, hasHandler, run and the
 * before-open step look the name up in the table and throw for a name that is not an item.
 */
#include "common/shell/window_registry.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <stdexcept>

namespace orbisk {

namespace {

// A bar menu has an empty menu field; a separator sits in a menu but has an empty caption.
bool isMenu(const MenuEntry& e) { return !*e.menu; }
bool isSeparator(const MenuEntry& e) { return *e.menu && !*e.caption; }
// The slot an item of this name runs when its window has one.
QByteArray clickSlot(const QString& itemName) { return itemName.toLatin1() + "_Click"; }
// Only a slot declared with no parameters matches the "name_Click()" signature; a plain method or
// a slot taking arguments gives -1.
bool hasClickSlot(const QObject* owner, const QString& itemName)
{
    return owner->metaObject()->indexOfSlot(clickSlot(itemName) + "()") >= 0;
}

} // namespace

// One pass in table order, so a menu must come before its entries; an entry whose menu is later in
// the table, or absent, throws. The menu and its menuAction both take the entry's name so either
// can be found by object name.
BuiltMenus buildMenus(QMenuBar* bar, const std::vector<MenuEntry>& table, const QStringList& disabledMenus)
{
    BuiltMenus built;
    for (const MenuEntry& e : table) {
        const QString name = QLatin1String(e.name);
        if (isMenu(e)) {
            QMenu* m = bar->addMenu(QString::fromLatin1(e.caption));
            m->setObjectName(name);
            m->menuAction()->setObjectName(name);
            m->setEnabled(!disabledMenus.contains(name));
            built.menus.insert(name, m);
            continue;
        }
        QMenu* m = built.menus.value(QLatin1String(e.menu));
        if (!m) throw std::logic_error(std::string("menu entry before its menu: ") + e.name);
        // Separators are named and stored in items too, so bindMembers can reach them;
        // connectItemSlots skips them.
        QAction* a = isSeparator(e) ? m->addSeparator() : m->addAction(QString::fromLatin1(e.caption));
        a->setObjectName(name);
        // NoRole stops Qt from moving an item to another menu because of its caption on platforms
        // that do so.
        a->setMenuRole(QAction::NoRole);
        // Advanced items exist from the start and stay reachable through items while hidden.
        if (e.advanced) a->setVisible(false);
        built.items.insert(name, a);
    }
    return built;
}

// The check runs while connecting, so an item that would do nothing throws at build time. items is
// a QHash, so when several items lack a handler, which one is named is not table order.
void connectItemSlots(QObject* owner, const BuiltMenus& built, const std::function<void(const QString&)>& runItem)
{
    for (QAction* a : built.items) {
        if (a->isSeparator()) continue;
        const QByteArray slot = clickSlot(a->objectName());
        if (!hasClickSlot(owner, a->objectName())) {
            if (!runItem) throw std::logic_error("no handler " + slot.toStdString() + " for a menu item");
            QObject::connect(a, &QAction::triggered, owner, [runItem, name = a->objectName()] { runItem(name); });
            continue;
        }
        // The slot is looked up by name at each click; with owner as the context object, the
        // connection ends when owner is destroyed.
        QObject::connect(a, &QAction::triggered, owner,
                         [owner, slot] { QMetaObject::invokeMethod(owner, slot.constData()); });
    }
}

BuiltMenus buildMainWindowMenus(QObject* owner, QMenuBar* bar, const std::vector<MenuEntry>& table,
                                const std::function<void(const QString&)>& runItem)
{
    // Tools and Display start disabled; enabling them is left to the caller through menus.
    BuiltMenus built = buildMenus(bar, table, {QStringLiteral("mnuTools"), QStringLiteral("mnuDisplay")});
    connectItemSlots(owner, built, runItem);
    return built;
}

// Own commands are checked first against the table. Each other item needs a handler; an own
// command needs its slot and no handler, because connectItemSlots prefers the slot and the handler
// would never run. With ownCommands {"mnuExit"}, a mnuExit_Click slot and no handler for mnuExit
// pass; registering one for it throws.
void requireEveryItemHandled(const QObject* owner, const WindowRegistry& registry, const QStringList& ownCommands)
{
    const QStringList items = registry.itemNames();
    for (const QString& name : ownCommands)
        if (!items.contains(name)) throw std::logic_error(name.toStdString() + " is no menu item");
    for (const QString& name : items) {
        const std::string item = name.toStdString();
        if (!ownCommands.contains(name)) {
            if (!registry.hasHandler(name)) throw std::logic_error("no window behind the menu item " + item);
        } else if (!hasClickSlot(owner, name)) {
            throw std::logic_error("no slot " + clickSlot(name).toStdString() + " for the menu item " + item);
        } else if (registry.hasHandler(name)) {
            throw std::logic_error("a window behind the main window's own command " + item);
        }
    }
}

WindowRegistry::WindowRegistry(std::vector<MenuEntry> table) : table_(std::move(table)) {}

QStringList WindowRegistry::itemNames() const
{
    QStringList out;
    for (const MenuEntry& e : table_)
        if (!isMenu(e) && !isSeparator(e)) out << QLatin1String(e.name);
    return out;
}

// Linear search over the table; menus and separators never match, even by name.
const MenuEntry& WindowRegistry::entry(const QString& itemName) const
{
    for (const MenuEntry& e : table_)
        if (!isMenu(e) && !isSeparator(e) && itemName == QLatin1String(e.name)) return e;
    throw std::invalid_argument("no menu item named " + itemName.toStdString());
}

void WindowRegistry::setHandler(const QString& itemName, std::function<void()> handler)
{
    // Called only for its throw, so an unknown name is rejected before anything is stored.
    entry(itemName);
    if (handler) handlers_.insert(itemName, std::move(handler));
    else handlers_.remove(itemName);
}

bool WindowRegistry::hasHandler(const QString& itemName) const
{
    entry(itemName);
    return handlers_.contains(itemName);
}

void WindowRegistry::registerModeless(const QString& itemName, std::function<QWidget*()> create)
{
    // The handler captures this, so the registry must outlive every action that can run it.
    setHandler(itemName, [this, itemName, create = std::move(create)] { showModeless(itemName, create); });
}

void WindowRegistry::registerModal(const QString& itemName, std::function<void()> run)
{
    setHandler(itemName, [this, itemName, run = std::move(run)] { showModal(itemName, run); });
}

// True when the entry has no polledSwitch or no step is set; otherwise the step decides.
bool WindowRegistry::stepBeforeOpen(const QString& itemName)
{
    if (!entry(itemName).polledSwitch || !beforeOpen_) return true;
    return beforeOpen_();
}

void WindowRegistry::showModeless(const QString& itemName, const std::function<QWidget*()>& create)
{
    if (!stepBeforeOpen(itemName)) return;
    // operator[] inserts a null QPointer on first use. A destroyed window nulls it, so the next
    // call creates a new one.
    QPointer<QWidget>& window = windows_[itemName];
    if (!window) {
        window = create ? create() : nullptr;
        // A create that returns nullptr shows nothing and leaves the slot null, so the next choice
        // tries again.
        if (!window) return;
    }
    // A custom show hook replaces all three default steps.
    if (showWindow_) {
        showWindow_(window);
    } else {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

void WindowRegistry::showModal(const QString& itemName, const std::function<void()>& run)
{
    if (!stepBeforeOpen(itemName)) return;
    if (run) run();
}

void WindowRegistry::run(const QString& itemName)
{
    entry(itemName);
    const auto it = handlers_.constFind(itemName);
    if (it != handlers_.constEnd()) {
        // A copy: the handler may register another one while it runs.
        const std::function<void()> handler = it.value();
        handler();
    } else {
        // Without a handler only the before-open step runs; its result has nothing left to stop.
        stepBeforeOpen(itemName);
    }
}

QWidget* WindowRegistry::openWindow(const QString& itemName) const
{
    // value() inserts nothing; an item never shown, or whose window was destroyed, gives nullptr.
    return windows_.value(itemName).data();
}

} // namespace orbisk
