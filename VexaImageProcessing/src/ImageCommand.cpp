/*
 * Execute applies a change and keeps the previous state that the document returns. Toggle puts the
 * kept state back and keeps the state it replaced, so repeated toggles alternate between the two
 * states.
 */
#include "ImageCommand.h"

namespace {

// How close to the whole picture a crop must be to count as none.
constexpr double kUncroppedTolerance = 1e-7;

} // namespace

bool CCropCommand::Execute(VexaRect rect)
{
    m_saved = m_document.SetCrop(rect, true);
    return true;
}

bool CCropCommand::Toggle()
{
    m_saved = m_document.SetCrop(m_saved, false);
    return true;
}

bool CRestoreCropCommand::Execute()
{
    m_saved = m_document.SetCrop(kWholePicture, false);
    // m_saved is the crop just replaced; false when it was already whole within the tolerance.
    return !IsWholePicture(m_saved, kUncroppedTolerance);
}

bool CFlipCommand::Execute(int flags)
{
    m_saved = m_document.SetFlip(flags, true);
    return true;
}

bool CFlipCommand::Toggle()
{
    m_saved = m_document.SetFlip(m_saved, false);
    return true;
}

bool CRotateCommand::Execute(int turns)
{
    // Only turns is reduced modulo 4, and SetRotation normalizes the sum. For example, rotation 3
    // with turns 1 gives 0, and rotation 0 with turns -1 gives 3.
    m_saved = m_document.SetRotation(m_document.Rotation() + turns % 4);
    return true;
}

bool CRotateCommand::Toggle()
{
    m_saved = m_document.SetRotation(m_saved);
    return true;
}

bool CRestoreRotateCommand::Toggle()
{
    m_savedRotation = m_document.SetRotation(m_savedRotation);
    m_savedFlags = m_document.SetFlip(m_savedFlags, false);
    return true;
}

void CFilterCommand::Reapply()
{
    if (!m_document.HasSource())
        return;
    m_document.ApplyFilters();
    m_document.Changed();
}

bool CFilterCommand::Execute(const EffectParams &record)
{
    m_record = record;
    m_key = m_document.Filters().Add(record);
    Reapply();
    return true;
}

bool CFilterCommand::Toggle()
{
    // A key of -1 marks the filter as taken out; adding it again gives it a new key at the end of
    // the list.
    if (m_key < 1) {
        m_key = m_document.Filters().Add(m_record);
    } else {
        m_document.Filters().Remove(m_key);
        m_key = -1;
    }
    Reapply();
    return true;
}

bool CRestoreEffect::Toggle()
{
    // The first swap moves the applied filters into m_saved and leaves the document with none; the
    // next swap brings them back.
    if (m_saved.Empty() && m_document.Filters().Empty())
        return false;
    m_document.Filters().SwapNodes(m_saved);
    m_document.ApplyFilters();
    m_document.Changed();
    return true;
}
