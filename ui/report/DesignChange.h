#pragma once

#include "ui/report/ReportDefinition.h"

#include <QUndoCommand>

namespace report {

class ReportDesigner;

// One change of a template in the designer, kept as the whole definition before and after: templates are
// small, and a change of any kind (a move, a font, a band height, an added or deleted object) undoes the
// same way.
class DesignChange : public QUndoCommand
{
public:
    struct State
    {
        ReportDefinition definition;
        int band = -1;   // the selection: a band index, or -1
        int object = -1; // an object index in that band, or -1 for the band alone
    };

    DesignChange(ReportDesigner& designer, const QString& text, State before, State after);

    void undo() override;
    void redo() override;

private:
    ReportDesigner& m_designer;
    State m_before;
    State m_after;
};

} // namespace report
