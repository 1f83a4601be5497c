// Finding (or adding) a menu of the main window by its title, so that the windows' menu
// builders can add their entries to a menu another builder made. Titles match whatever
// their mnemonic mark ("&Tools" is "Tools").
#pragma once
#include <QMenu>
#include <QMenuBar>

namespace orv {

// A top-level menu by its title; a missing one is put before the menu `before` (at the end
// when there is no such menu).
QMenu* TopMenu(QMenuBar* bar, const QString& title, const QString& before = {});

// A sub-menu by its title; a missing one is added at the end.
QMenu* SubMenu(QMenu* parent, const QString& title);

}  // namespace orv
