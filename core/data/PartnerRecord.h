#pragma once

#include <QList>
#include <QString>
#include <utility>

class UnitOfWork;

class AppState;

// A supplier or recipient (a Cust row) as its editor saves it, new or changed.
class PartnerRecord
{
public:
    enum class Outcome {
        Saved,
        NoName,     // the name is empty
        NoCategory, // no category chosen
        Failed,     // rolled back, the shared cursor as before
    };

    int custId = 0; // 0: a new partner, whose id is drawn (and stays drawn when the save fails)
    int categoryId = 0;
    QList<std::pair<QString, QString>> texts; // field, text as typed

    // Checks, then writes the row (checked against what another instance stored meanwhile) in one unit of
    // work on the state's Cust cursor. Unless Saved, refusal() says why in the editor's words.
    Outcome save(AppState& state);
    const QString& refusal() const { return m_refusal; }

private:
    Outcome refuse(Outcome outcome, const QString& text);
    Outcome failed(UnitOfWork& unit);

    QString m_refusal;
};
