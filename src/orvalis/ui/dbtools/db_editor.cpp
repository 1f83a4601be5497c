// Database editor window: table choice, grid, SQL box and export.
#include "orvalis/ui/dbtools/db_editor.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <fstream>

#include "orvalis/db/schema.h"
#include "orvalis/ui/widgets/field_selection_dialog.h"

namespace orv {

// A model reset makes the views drop all rows and columns at once. An empty table name marks the
// data as a query result, which flags() and setData() then treat as read-only.
void DbGridModel::SetData(TableData data, std::string table) {
    beginResetModel();
    data_ = std::move(data);
    table_ = std::move(table);
    endResetModel();
}

// Only the display, edit and alignment roles are answered. A cell with no text (SQL null) gives an
// empty QVariant, which is shown blank; this differs from an empty string.
QVariant DbGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole))
        return {};
    const TableCell& cell = data_.rows[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
    // Numeric cells are right-aligned and all others left-aligned, both centred vertically.
    if (role == Qt::TextAlignmentRole)
        return cell.number ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return cell.text ? QString::fromStdString(*cell.text) : QVariant();
}

QVariant DbGridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Column headers show the column names; the row header shows 1-based row numbers, not rowids.
    if (o == Qt::Horizontal) return QString::fromStdString(data_.columns.at(static_cast<size_t>(section)));
    return section + 1;
}

Qt::ItemFlags DbGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Cells of a query result stay read-only because there is no table to write them back to.
    if (!table_.empty()) f |= Qt::ItemIsEditable;
    return f;
}

// The database is written before the model. The cell changes only after UpdateCell succeeds, so
// the grid never shows a value that was not stored.
bool DbGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || table_.empty() || !index.isValid()) return false;
    const size_t r = static_cast<size_t>(index.row()), c = static_cast<size_t>(index.column());
    std::optional<std::string> v;
    // A null QVariant is written as SQL null (nullopt); anything else is stored as its text.
    if (!value.isNull()) v = value.toString().toStdString();
    try {
        // The row is addressed by its rowid. at() throws out_of_range for a bad index, and that is
        // caught and reported like a database error.
        UpdateCell(db_, table_, data_.rowids.at(r), data_.columns.at(c), v);
    } catch (const std::exception& e) {
        // The editor connects Failed to Fail, so the message appears in a message box and the view
        // keeps the old value.
        emit Failed(QString::fromStdString(e.what()));
        return false;
    }
    data_.rows[r][c].text = v;
    emit dataChanged(index, index);
    return true;
}

TfDbEditor::TfDbEditor(Database& db, std::function<void(const QString&)> status, QWidget* parent)
    : QWidget(parent), db_(db), status_(std::move(status)), model_(db) {
    setObjectName("fDbEditor");
    setWindowTitle("DB editor");
    // The default confirmation is a Yes/No box showing the statement; only Yes lets it run.
    // SetConfirm replaces it.
    confirm_ = [this](const QString& sql) {
        return QMessageBox::question(this, windowTitle(), "This statement changes the database:\n" + sql +
                                                              "\n\nRun it?") == QMessageBox::Yes;
    };
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    cbTable_.setObjectName("cbTable");
    // The choices come from the schema's results tables. textActivated fires only on the
    // operator's choice, not on setCurrentText in ShowTable.
    for (const TableDef& t : ResultsDbTables()) cbTable_.addItem(QString::fromStdString(t.name));
    connect(&cbTable_, &QComboBox::textActivated, this, &TfDbEditor::ShowTable);
    top->addWidget(&cbTable_);
    auto* exportBtn = new QPushButton("Export...", this);
    connect(exportBtn, &QPushButton::clicked, this, &TfDbEditor::Export);
    top->addStretch();
    top->addWidget(exportBtn);
    layout->addLayout(top);
    auto* split = new QSplitter(Qt::Vertical, this);
    grid_.setModel(&model_);
    grid_.horizontalHeader()->setDefaultSectionSize(90);
    grid_.verticalHeader()->setDefaultSectionSize(22);
    grid_.setWordWrap(false);
    split->addWidget(&grid_);
    auto* sqlBox = new QWidget(split);
    auto* sqlLayout = new QHBoxLayout(sqlBox);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    mSql_.setObjectName("mSql");
    mSql_.setPlaceholderText("SELECT * FROM Runner WHERE ...");
    sqlLayout->addWidget(&mSql_);
    auto* run = new QPushButton("Run query", sqlBox);
    // The untrimmed text of the box is passed on; RunSql trims it itself.
    connect(run, &QPushButton::clicked, this, [this] { RunSql(mSql_.toPlainText()); });
    sqlLayout->addWidget(run, 0, Qt::AlignTop);
    split->addWidget(sqlBox);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    layout->addWidget(split);
    // Edit failures of the grid go to the same message box as query failures.
    connect(&model_, &DbGridModel::Failed, this, &TfDbEditor::Fail);
    resize(900, 560);
    // Shows the first listed table at once, so the window never opens with an empty grid.
    ShowTable(cbTable_.currentText());
}

// Columns are fitted to their contents first, then capped at 240 pixels, so one long text column
// cannot push the others out of view.
void TfDbEditor::FitColumns() {
    grid_.resizeColumnsToContents();
    for (int c = 0; c < model_.columnCount(); ++c)
        grid_.setColumnWidth(c, std::min(grid_.columnWidth(c), 240));
}

void TfDbEditor::Fail(const QString& message) { QMessageBox::critical(this, windowTitle(), message); }

void TfDbEditor::ShowTable(const QString& table) {
    try {
        // If reading fails, SetData is never reached and the grid keeps the previous table.
        // setCurrentText keeps the combo in step when ShowTable is called directly.
        model_.SetData(ReadTable(db_, table.toStdString()), table.toStdString());
        cbTable_.setCurrentText(table);
        FitColumns();
    } catch (const std::exception& e) {
        Fail(QString::fromStdString(e.what()));
    }
}

void TfDbEditor::RunSql(const QString& sql) {
    // An empty or all-blank box does nothing.
    const std::string text = sql.trimmed().toStdString();
    if (text.empty()) return;
    try {
        // Read-only statements run without asking. A declined statement returns before RunQuery,
        // leaving the grid unchanged. The confirmation shows the untrimmed text, while the trimmed
        // text is what runs.
        if (!IsReadOnlySql(db_, text) && !confirm_(sql)) return;
        // The empty table name makes the result read-only in the grid.
        model_.SetData(RunQuery(db_, text), {});
        FitColumns();
    } catch (const std::exception& e) {
        Fail(QString::fromStdString(e.what()));
    }
}

void TfDbEditor::Export() {
    // Exports what the grid shows: the last table or the last query result.
    const TableData& data = model_.Data();
    QStringList names;
    for (const auto& c : data.columns) names << QString::fromStdString(c);
    TfrmFieldSelection sel(names, this);
    if (sel.exec() != QDialog::Accepted) return;
    QString filter;
    const QString path = QFileDialog::getSaveFileName(this, "Export", "export.xlsx",
                                                      "Excel files (*.xlsx);;CSV files (*.csv)", &filter);
    if (path.isEmpty()) return;
    // The choice carries the fields and the row limit picked in the selection dialog.
    const ExportChoice choice{sel.Selected(), *sel.Limit()};
    const auto progress = [this](int n, bool done) {
        if (!status_) return;
        status_(done ? QString(" Successfully exported %1 records to Excel").arg(n)
                     : QString(" Records exported : %1").arg(n));
    };
    try {
        // The extension alone chooses the format; any name not ending in .csv is written as .xlsx.
        if (path.endsWith(".csv", Qt::CaseInsensitive)) {
            std::ofstream out(path.toStdString(), std::ios::binary);
            if (!out) throw std::runtime_error("Cannot write " + path.toStdString());
            WriteCsv(data, choice, out, progress);
            // The flush is checked so that a failed write is reported instead of being lost when
            // the stream closes.
            if (!out.flush()) throw std::runtime_error("Cannot write " + path.toStdString());
        } else {
            WriteXlsx(data, choice, path.toStdString(), progress);
        }
    } catch (const std::exception& e) {
        Fail(QString::fromStdString(e.what()));
    }
}

}  // namespace orv
