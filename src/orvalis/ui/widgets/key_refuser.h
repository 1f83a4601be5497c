// Swallows the Insert and Delete keys of a grid: rows of races and class days are never
// added or removed by hand (the data module creates them with the event and the class).
#pragma once
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

namespace orv {

class KeyRefuser : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Insert || key == Qt::Key_Delete) {
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace orv
