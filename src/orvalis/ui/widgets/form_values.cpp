// Walks a dialog's controls and maps each supported kind to its ini key(s).
#include "orvalis/ui/widgets/form_values.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QVariant>

#include "common/ini_file.h"
#include "common/widgets/tts_time_edit.h"

namespace orv {
namespace {

std::string Str(const QString& s) { return s.toStdString(); }
QString QStr(const std::string& s) { return QString::fromStdString(s); }

bool IsTimeEdit(const QWidget* w) { return qobject_cast<const TtsTimeEdit*>(w) != nullptr; }

// Line edits that belong to a spin box, combo box or date edit are parts, not controls.
bool IsInnerPart(const QWidget* w) {
    // Walks up the parents as far as the window. A widget inside a spin box, combo box or time
    // edit belongs to that control, which saves the value itself.
    const QWidget* p = w->parentWidget();
    while (p) {
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) || IsTimeEdit(p))
            return true;
        if (p->isWindow()) break;
        p = p->parentWidget();
    }
    return false;
}

// The object name is the ini key, so unnamed widgets and Qt's internal "qt_" widgets are skipped.
// A widget can also opt out through the skip property.
bool Skipped(const QWidget* w) {
    if (w->objectName().isEmpty() || w->objectName().startsWith("qt_")) return true;
    const QVariant skip = w->property(kSkipFormValueProperty);
    if (skip.isValid() && skip.toBool()) return true;
    return IsInnerPart(w);
}

// findChildren searches recursively, so controls inside nested layouts and group boxes are
// included. Two controls with the same name write to the same key.
QList<QWidget*> Controls(const QWidget& dialog) {
    QList<QWidget*> out;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (!Skipped(w)) out.push_back(w);
    }
    return out;
}

// Empty text gives no lines, not one empty line, so an empty memo writes no keys.
QStringList MemoLines(const QWidget* w) {
    QString text;
    if (auto* pe = qobject_cast<const QPlainTextEdit*>(w)) text = pe->toPlainText();
    else if (auto* te = qobject_cast<const QTextEdit*>(w)) text = te->toPlainText();
    if (text.isEmpty()) return {};
    QStringList lines = text.split('\n');
    return lines;
}

void SetMemoLines(QWidget* w, const QStringList& lines) {
    const QString text = lines.join('\n');
    if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) pe->setPlainText(text);
    else if (auto* te = qobject_cast<QTextEdit*>(w)) te->setPlainText(text);
}

// The text follows the system locale, so a file written under one locale may not parse under
// another. In that case LoadOne keeps the current value.
QString DateTimeText(const QDateTime& dt) { return QLocale::system().toString(dt, QLocale::ShortFormat); }

// The first matching kind wins, so TtsTimeEdit is tested before the standard kinds. Lists and
// memos write name_0, name_1 and so on. A grid writes its size and then every cell, with missing
// items as empty text. Buttons are only saved when checkable.
void SaveOne(IniFile& ini, const std::string& sec, QWidget* w) {
    const std::string name = Str(w->objectName());
    if (auto* te = qobject_cast<TtsTimeEdit*>(w)) {
        ini.SetInt(sec, name, te->TimeInt());
    } else if (auto* sb = qobject_cast<QSpinBox*>(w)) {
        ini.SetInt(sec, name, sb->value());
    } else if (auto* dt = qobject_cast<QDateTimeEdit*>(w)) {
        ini.Set(sec, name, Str(DateTimeText(dt->dateTime())));
    } else if (auto* le = qobject_cast<QLineEdit*>(w)) {
        ini.Set(sec, name, Str(le->text()));
    } else if (auto* cb = qobject_cast<QAbstractButton*>(w)) {
        if (cb->isCheckable()) ini.SetBool(sec, name, cb->isChecked());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        ini.SetInt(sec, name, combo->currentIndex());
    } else if (auto* lb = qobject_cast<QListWidget*>(w)) {
        for (int i = 0; i < lb->count(); ++i) ini.Set(sec, name + "_" + std::to_string(i), Str(lb->item(i)->text()));
    } else if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
        const QStringList lines = MemoLines(w);
        for (int i = 0; i < lines.size(); ++i) ini.Set(sec, name + "_" + std::to_string(i), Str(lines[i]));
    } else if (auto* grid = qobject_cast<QTableWidget*>(w)) {
        ini.SetInt(sec, name + "_rows", grid->rowCount());
        ini.SetInt(sec, name + "_cols", grid->columnCount());
        for (int r = 0; r < grid->rowCount(); ++r) {
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QTableWidgetItem* it = grid->item(r, c);
                ini.Set(sec, name + "_" + std::to_string(r) + "_" + std::to_string(c), it ? Str(it->text()) : "");
            }
        }
    } else if (w->inherits("orv::RadioGroup")) {
        ini.SetInt(sec, name, w->property("itemIndex").toInt());
    }
}

// Reads name_0, name_1 and onward until the first missing key, which the sentinel default reveals.
// A gap ends the list early.
QStringList ReadList(const IniFile& ini, const std::string& sec, const std::string& name) {
    QStringList out;
    for (int i = 0;; ++i) {
        const std::string v = ini.GetString(sec, name + "_" + std::to_string(i), kListSentinel);
        if (v == kListSentinel) break;
        out.push_back(QStr(v));
    }
    return out;
}

// A missing key keeps the control's current value, because that value is passed as the default.
void LoadOne(const IniFile& ini, const std::string& sec, QWidget* w) {
    const std::string name = Str(w->objectName());
    if (auto* te = qobject_cast<TtsTimeEdit*>(w)) {
        te->SetTimeInt(ini.GetInt(sec, name, te->TimeInt()));
    } else if (auto* sb = qobject_cast<QSpinBox*>(w)) {
        sb->setValue(ini.GetInt(sec, name, sb->value()));
    } else if (auto* dt = qobject_cast<QDateTimeEdit*>(w)) {
        const auto text = ini.Get(sec, name);
        if (text) {
            const QDateTime v = QLocale::system().toDateTime(QStr(*text), QLocale::ShortFormat);
            if (v.isValid()) dt->setDateTime(v);
        }
    } else if (auto* le = qobject_cast<QLineEdit*>(w)) {
        le->setText(QStr(ini.GetString(sec, name, Str(le->text()))));
    } else if (auto* cb = qobject_cast<QAbstractButton*>(w)) {
        if (cb->isCheckable()) cb->setChecked(ini.GetBool(sec, name, cb->isChecked()));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const int idx = ini.GetInt(sec, name, combo->currentIndex());
        // An index of -1 (no selection) is allowed. An out-of-range index keeps the current one;
        // for example, a stored 5 on a 3-item combo box is ignored.
        combo->setCurrentIndex(idx >= -1 && idx < combo->count() ? idx : combo->currentIndex());
    } else if (auto* lb = qobject_cast<QListWidget*>(w)) {
        lb->clear();
        lb->addItems(ReadList(ini, sec, name));
    } else if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
        SetMemoLines(w, ReadList(ini, sec, name));
    } else if (auto* grid = qobject_cast<QTableWidget*>(w)) {
        // A missing size gives a 1x1 grid. Each cell is rewritten, with an empty text where no key
        // exists.
        const int rows = std::max(1, ini.GetInt(sec, name + "_rows", 0));
        const int cols = std::max(1, ini.GetInt(sec, name + "_cols", 0));
        grid->setRowCount(rows);
        grid->setColumnCount(cols);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const std::string v = ini.GetString(sec, name + "_" + std::to_string(r) + "_" + std::to_string(c), "");
                grid->setItem(r, c, new QTableWidgetItem(QStr(v)));
            }
        }
    } else if (w->inherits("orv::RadioGroup")) {
        w->setProperty("itemIndex", ini.GetInt(sec, name, w->property("itemIndex").toInt()));
    }
}

}  // namespace

// Loads the whole file and replaces only the dialog's section, named by the dialog's object name,
// then saves. Erasing the section first drops keys that no longer apply, such as trailing items of
// a list that got shorter, which ReadList would otherwise read back.
void SaveFormValues(const QWidget& dialog, const std::string& iniPath) {
    IniFile ini = IniFile::Load(iniPath);
    const std::string sec = Str(dialog.objectName());
    ini.EraseSection(sec);
    for (QWidget* w : Controls(dialog)) SaveOne(ini, sec, w);
    ini.Save(iniPath);
}

// Nothing is erased or written. Controls without keys in the section keep their current values.
void LoadFormValues(QWidget& dialog, const std::string& iniPath) {
    const IniFile ini = IniFile::Load(iniPath);
    const std::string sec = Str(dialog.objectName());
    for (QWidget* w : Controls(dialog)) LoadOne(ini, sec, w);
}

}  // namespace orv
