// The client list as a Qt list model for the server window: one row per connected client,
// newest first, rebuilt from the server's ClientList on Refresh (connect it to
// DataServer::clientsChanged; a double click may call it too).
#pragma once
#include <QAbstractListModel>
#include <QStringList>

#include "orvalis/server/client_list.h"

namespace orv {

class ClientListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ClientListModel(const ClientList& clients, QObject* parent = nullptr)
        : QAbstractListModel(parent), clients_(clients) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_.size(); }
    QVariant data(const QModelIndex& index, int role) const override;

public slots:
    void Refresh();

private:
    const ClientList& clients_;
    QStringList rows_;
};

}  // namespace orv
