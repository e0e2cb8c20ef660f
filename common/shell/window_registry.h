#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QObject;

namespace orbisk {

// One entry of a main window's menu table: a menu of the menu bar (menu
// empty), a separator (caption empty) or an item.
struct MenuEntry {
    const char* name;     // control name: "mnuDisplay", "mnuVectors", "mnuSep1"
    const char* caption;  // as shown, "&" before the access key; "" for a separator
    const char* menu;     // the menu it stands in; "" for a menu of the menu bar
    bool polledSwitch;    // the before-open step runs before its window opens
    bool advanced;        // hidden until the advanced-mode gesture
};

class WindowRegistry;

// The menus and items a table describes, built on a menu bar in table order.
// Menus of the bar are disabled when their name is in disabledMenus; the
// advanced entries are hidden. Each item's action is named after its entry.
struct BuiltMenus {
    QHash<QString, QMenu*> menus;
    QHash<QString, QAction*> items;  // items and separators
};
BuiltMenus buildMenus(QMenuBar* bar, const std::vector<MenuEntry>& table, const QStringList& disabledMenus);
// Each item of built runs owner's slot named after it (mnuVectors ->
// mnuVectors_Click()); an item without its slot runs runItem(its name), or
// throws std::logic_error when there is no runItem.
void connectItemSlots(QObject* owner, const BuiltMenus& built,
                      const std::function<void(const QString&)>& runItem = nullptr);
// The menus of a main window (orbdesk's or orbnet's) from its table: Tools
// and Display disabled until a connection, each item running owner's slot,
// or runItem with its name (a new window's item needs only its table entry
// and its registration).
BuiltMenus buildMainWindowMenus(QObject* owner, QMenuBar* bar, const std::vector<MenuEntry>& table,
                                const std::function<void(const QString&)>& runItem);

// Throws std::logic_error naming the first item of the registry's table that
// would not do its work: one of the main window's own commands (ownCommands:
// items whose slot of their name does it all, Exit say) without that slot or
// with a handler that slot would hide, or any other item without a handler
// (a slot that runs the registry, as a gate before a window, needs one too).
// A program calls it once its windows are registered.
void requireEveryItemHandled(const QObject* owner, const WindowRegistry& registry, const QStringList& ownCommands);

// A window's member and the control name it stands for; ORBISK_NAMED(mnuFile)
// writes the name once.
template <class T>
struct NamedMember {
    T** member;
    const char* name;
};
#define ORBISK_NAMED(member) {&member, #member}
// Points each member at the menu or item of its name in built.
template <class T>
void bindMembers(const QHash<QString, T*>& built, std::initializer_list<NamedMember<T>> members)
{
    for (const NamedMember<T>& m : members) *m.member = built.value(QLatin1String(m.name));
}

// The windows behind a main window's items, shared by orbdesk and orbnet: a
// handler per item, one instance per modeless window, modal runs, and a
// before-open step (orbdesk: the polled-mode switch; orbnet: none) that runs
// before the window of an item whose entry asks for it. A name that is not an
// item of the table is a programming error: it throws std::invalid_argument
// in every build.
class WindowRegistry {
public:
    explicit WindowRegistry(std::vector<MenuEntry> table);

    const std::vector<MenuEntry>& table() const { return table_; }
    // The table's item names (no menus, no separators), in table order.
    QStringList itemNames() const;
    // The entry of an item; throws for any other name.
    const MenuEntry& entry(const QString& itemName) const;

    // The step before an item's window; false from it stops the opening (the
    // program has ended meanwhile, say).
    void setBeforeOpen(std::function<bool()> step) { beforeOpen_ = std::move(step); }
    // How a modeless window is shown (the frame's child window, say); by
    // default show, raise and activate.
    void setShowWindow(std::function<void(QWidget*)> show) { showWindow_ = std::move(show); }

    // Runs handler when the item is chosen instead of the default action
    // (the before-open step alone, where the entry has it). An empty handler
    // puts the default back.
    void setHandler(const QString& itemName, std::function<void()> handler);
    bool hasHandler(const QString& itemName) const;
    // The item's handler becomes showModeless(itemName, create) or
    // showModal(itemName, run).
    void registerModeless(const QString& itemName, std::function<QWidget*()> create);
    void registerModal(const QString& itemName, std::function<void()> run);

    // The before-open step (where the entry has it), then the item's window:
    // created the first time, brought to the front when it is open already.
    void showModeless(const QString& itemName, const std::function<QWidget*()>& create);
    // The before-open step (where the entry has it), then run.
    void showModal(const QString& itemName, const std::function<void()>& run);
    // The item chosen: its handler, or the default.
    void run(const QString& itemName);
    // The open window of an item shown through showModeless, or nullptr.
    QWidget* openWindow(const QString& itemName) const;

private:
    bool stepBeforeOpen(const QString& itemName);

    std::vector<MenuEntry> table_;
    std::function<bool()> beforeOpen_;
    std::function<void(QWidget*)> showWindow_;
    QHash<QString, std::function<void()>> handlers_;
    QHash<QString, QPointer<QWidget>> windows_;
};

} // namespace orbisk
