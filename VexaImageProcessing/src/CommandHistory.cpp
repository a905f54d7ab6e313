/*
 * Keeps the commands in order, with m_applied counting the applied prefix. Undo and redo move that
 * count, and a push first discards everything beyond it.
 */
#include "CommandHistory.h"

void CCommandHistory::Push(std::unique_ptr<CImageCommand> command)
{
    m_commands.resize(m_applied);
    m_commands.push_back(std::move(command));
    m_applied = m_commands.size();
}

CImageCommand *CCommandHistory::StepBack()
{
    if (!CanUndo())
        return nullptr;
    return m_commands[--m_applied].get();
}

CImageCommand *CCommandHistory::StepForward()
{
    if (!CanRedo())
        return nullptr;
    return m_commands[m_applied++].get();
}

void CCommandHistory::Clear()
{
    m_commands.clear();
    m_applied = 0;
}
