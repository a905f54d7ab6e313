#pragma once
// The undo history: every executed command in order, and how many of them are applied. There is
// no depth limit.

#include "ImageCommand.h"

#include <memory>
#include <vector>

class CCommandHistory {
public:
    // Adds an executed command after the current one, dropping the undone ones (the redo branch).
    void Push(std::unique_ptr<CImageCommand> command);
    // The command to undo, made the next redo; null when there is none.
    CImageCommand *StepBack();
    // The command to redo, made current; null when there is none.
    CImageCommand *StepForward();
    void Clear();

    bool CanUndo() const { return m_applied > 0; }
    bool CanRedo() const { return m_applied < m_commands.size(); }
    // The command applied last, or null.
    CImageCommand *Current() const { return CanUndo() ? m_commands[m_applied - 1].get() : nullptr; }
    // The newest command, whether applied or undone, or null.
    CImageCommand *Last() const { return m_commands.empty() ? nullptr : m_commands.back().get(); }

private:
    std::vector<std::unique_ptr<CImageCommand>> m_commands;
    size_t m_applied = 0;
};
