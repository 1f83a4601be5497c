// The database editor: a grid over any table of the event database (cells edited in place)
// and a free SQL query, with export of the shown rows to .xlsx or .csv.
#pragma once
#include <QAbstractTableModel>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QWidget>
#include <functional>

#include "orvalis/db/table_export.h"

namespace orv {

// Grid model over TableData; cells of a table (not of a query) can be edited.
class DbGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DbGridModel(Database& db, QObject* parent = nullptr) : QAbstractTableModel(parent), db_(db) {}
    void SetData(TableData data, std::string table);
    const TableData& Data() const { return data_; }
    int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(data_.rows.size()); }
    int columnCount(const QModelIndex& = {}) const override { return static_cast<int>(data_.columns.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void Failed(const QString& message);

private:
    Database& db_;
    TableData data_;
    std::string table_;
};

class TfDbEditor : public QWidget {
    Q_OBJECT
public:
    // confirm asks the operator whether a statement that changes data may run.
    TfDbEditor(Database& db, std::function<void(const QString&)> status, QWidget* parent = nullptr);

    void ShowTable(const QString& table);
    // Runs the query; a statement that writes runs only after the operator confirms.
    void RunSql(const QString& sql);
    void Export();
    DbGridModel& Model() { return model_; }
    // Replaces the confirmation question (tests).
    void SetConfirm(std::function<bool(const QString&)> confirm) { confirm_ = std::move(confirm); }

private:
    void Fail(const QString& message);
    void FitColumns();
    Database& db_;
    std::function<void(const QString&)> status_;
    std::function<bool(const QString&)> confirm_;
    DbGridModel model_;
    QComboBox cbTable_;
    QTableView grid_;
    QPlainTextEdit mSql_;
};

}  // namespace orv
