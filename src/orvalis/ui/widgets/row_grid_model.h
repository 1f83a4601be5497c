// A grid model over a list of plain row records: each column reads and (optionally) writes
// one field, and an edited row is handed to a save function (before, after) that applies
// the data module's record rules. A failed save keeps the row as it was. Without set
// functions the grid only shows its rows.
#pragma once
#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <vector>

namespace orv {

template <class Row>
struct RowColumn {
    QString title;
    std::function<QVariant(const Row&)> get;
    // Sets the field from the edited text; false when the text is not a valid value.
    std::function<bool(Row&, const QVariant&)> set;  // empty: read-only column
};

// The non-template part, so that the model can carry signals.
class RowGridModelBase : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
signals:
    // A save failed with this exception message (already reported through onError).
    void SaveFailed(const QString& message);
};

template <class Row>
class RowGridModel : public RowGridModelBase {
public:
    using SaveFn = std::function<void(const Row& before, Row& after)>;
    using ErrorFn = std::function<void(const std::exception&)>;

    RowGridModel(std::vector<RowColumn<Row>> columns, SaveFn save, ErrorFn onError, QObject* parent = nullptr)
        : RowGridModelBase(parent), columns_(std::move(columns)), save_(std::move(save)), onError_(std::move(onError)) {}

    void SetRows(std::vector<Row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const std::vector<Row>& Rows() const { return rows_; }
    const Row* At(int row) const {
        return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[static_cast<size_t>(row)] : nullptr;
    }
    // The index of the row with this id; -1 when no row has it.
    int RowOfId(int id) const
        requires requires(const Row& r) { r.id; }
    {
        for (size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].id == id) return static_cast<int>(i);
        return -1;
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(columns_.size());
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        return columns_[static_cast<size_t>(i.column())].get(rows_[static_cast<size_t>(i.row())]);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (o == Qt::Horizontal) return columns_.at(static_cast<size_t>(section)).title;
        return section + 1;
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        if (i.isValid() && columns_[static_cast<size_t>(i.column())].set) f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& i, const QVariant& value, int role) override {
        if (!i.isValid() || role != Qt::EditRole) return false;
        const auto& col = columns_[static_cast<size_t>(i.column())];
        if (!col.set) return false;
        Row& stored = rows_[static_cast<size_t>(i.row())];
        Row after = stored;
        if (!col.set(after, value)) return false;
        try {
            save_(stored, after);
        } catch (const std::exception& e) {
            if (onError_) onError_(e);
            emit SaveFailed(QString::fromStdString(e.what()));
            return false;
        }
        stored = after;
        emit dataChanged(index(i.row(), 0), index(i.row(), columnCount() - 1));
        return true;
    }

private:
    std::vector<RowColumn<Row>> columns_;
    std::vector<Row> rows_;
    SaveFn save_;
    ErrorFn onError_;
};

}  // namespace orv
