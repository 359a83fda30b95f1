/*
 * Switches the designer between two stored states. QUndoStack::push calls redo, so pushing a
 * command already applies its after state.
 */
#include "ui/report/DesignChange.h"

#include "ui/report/ReportDesigner.h"

namespace report {

DesignChange::DesignChange(ReportDesigner& designer, const QString& text, State before, State after)
    : QUndoCommand(text), m_designer(designer), m_before(std::move(before)), m_after(std::move(after))
{
}

void DesignChange::undo()
{
    m_designer.setState(m_before);
}

void DesignChange::redo()
{
    m_designer.setState(m_after);
}

} // namespace report
