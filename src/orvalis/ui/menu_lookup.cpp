// Menu lookup by title.
#include "orvalis/ui/menu_lookup.h"

namespace orv {

// Titles are compared with their ampersands, so "S&ecretariat" and "Secretariat" are different
// menus. A new menu goes before the last action whose text equals before, or at the end when there
// is none.
QMenu* TopMenu(QMenuBar* bar, const QString& title, const QString& before) {
    QAction* beforeAction = nullptr;
    for (QAction* a : bar->actions()) {
        if (a->menu() && a->text() == title) return a->menu();
        if (a->text() == before) beforeAction = a;
    }
    auto* menu = new QMenu(title, bar);
    bar->insertMenu(beforeAction, menu);
    return menu;
}

// Returns an existing submenu of exactly that title, else appends a new one.
QMenu* SubMenu(QMenu* parent, const QString& title) {
    for (QAction* a : parent->actions())
        if (a->menu() && a->text() == title) return a->menu();
    return parent->addMenu(title);
}

}  // namespace orv
