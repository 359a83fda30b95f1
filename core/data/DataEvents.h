#pragma once

#include "core/data/DataChange.h"

#include <QObject>
#include <QString>

// What the writers have changed, announced once it is committed (through UnitOfWork), so that the windows
// that show it (the desktop's daily figures, open lists) follow it without being looked up and told.
class DataEvents : public QObject
{
    Q_OBJECT
public:
    enum class StockChange {
        EntryDocument,   // a stock-in, stock-out or other change saved by its entry screen
        InitialStock,    // the initial stock of a new goods
        StockTaking,     // single or full stock-taking
        DocumentDeleted, // a document deleted and its lines reversed
    };
    Q_ENUM(StockChange)

    using QObject::QObject;

signals:
    void stockChanged(DataEvents::StockChange change);
    void masterDataChanged(const QString& table);
    // The rows of one table that a committed unit of work wrote.
    void changed(const DataChange& change);
    // The shared tables were read again (the connection to the server was restored): anything shown may
    // have changed, by other desks meanwhile.
    void reloaded();
};
