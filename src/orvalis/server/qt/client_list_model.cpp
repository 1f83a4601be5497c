// Rebuilding the client rows.
#include "orvalis/server/qt/client_list_model.h"

namespace orv {

QVariant ClientListModel::data(const QModelIndex& index, int role) const {
    // Rows past the list and roles other than display give an empty value.
    if (!index.isValid() || index.row() >= rows_.size() || role != Qt::DisplayRole) return {};
    return rows_.at(index.row());
}

void ClientListModel::Refresh() {
    // A full reset, so views drop every old row at once.
    beginResetModel();
    rows_.clear();
    for (const std::string& line : clients_.Lines()) rows_.append(QString::fromStdString(line));
    endResetModel();
}

}  // namespace orv
