// Menu lookup by title.
#include "orvalis/ui/main/menu_lookup.h"

namespace orv {
namespace {

// Removes every '&', so "&Tools" and "Tools" compare equal; a doubled "&&" loses both of its marks
// too.
QString Plain(QString title) { return title.remove('&'); }

}  // namespace

// The scan stops at the first match, so `before` is only looked for among actions ahead of it.
// With no match, beforeAction is the last action titled `before`, and a null one appends the new
// menu at the end.
QMenu* TopMenu(QMenuBar* bar, const QString& title, const QString& before) {
    QAction* beforeAction = nullptr;
    for (QAction* a : bar->actions()) {
        if (a->menu() && Plain(a->text()) == Plain(title)) return a->menu();
        if (!before.isEmpty() && Plain(a->text()) == Plain(before)) beforeAction = a;
    }
    auto* menu = new QMenu(title, bar);
    bar->insertMenu(beforeAction, menu);
    return menu;
}

QMenu* SubMenu(QMenu* parent, const QString& title) {
    for (QAction* a : parent->actions())
        if (a->menu() && Plain(a->text()) == Plain(title)) return a->menu();
    return parent->addMenu(title);
}

}  // namespace orv
