// A two-column key/value list editor (countries, clubs, favourite class groups) with
// buttons to add and remove lines. Its lines live in their own files, not in the ini store.
#pragma once
#include <QTableWidget>
#include <QWidget>

#include "orvalis/shell/program_settings.h"

namespace orv {

class ValueListEditor : public QWidget {
    Q_OBJECT
public:
    ValueListEditor(const QString& keyTitle, const QString& valueTitle, QWidget* parent = nullptr);
    void SetList(const KeyValueList& list);
    // The lines with a non-empty key, in order.
    KeyValueList List() const;
    void AddLine(const QString& key, const QString& value);
    int RowCount() const { return table_.rowCount(); }
    QTableWidget& Table() { return table_; }

signals:
    // The editor lost the focus after its content changed (the dialog rebuilds choices).
    void Left();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableWidget table_;
    bool changed_ = false;
};

}  // namespace orv
