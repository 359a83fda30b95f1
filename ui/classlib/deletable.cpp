#include "ui/classlib/deletable.h"

#include "core/data/FailureReason.h"
#include "core/data/DataErr.h"
#include "core/proc/MessageLayer.h"

bool deletable(GuardedDeletion::Outcome outcome, const QString& refusal, const QString& failure)
{
    switch (outcome) {
    case GuardedDeletion::Outcome::Done:
        return true;
    case GuardedDeletion::Outcome::Named:
        Msg::error(refusal);
        return false;
    case GuardedDeletion::Outcome::Unchecked:
        DataErr();
        return false;
    case GuardedDeletion::Outcome::Failed:
        if (!failure.isEmpty())
            Msg::error(WriteFailure(failure, QStringLiteral("删除")));
        return false;
    }
    return false;
}
