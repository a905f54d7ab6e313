/*
 * Undoable edits of the document's text layers. Each command makes its change in an Execute call,
 * and each Toggle swaps between the before and after states and tells the document through
 * Changed. Commands find layers by id in the document's text list and skip ids that are no longer
 * there. Each command keeps only what it must swap back: the other caption and font, the other
 * fonts, alphas or positions, or the removed layers.
 */
#include "TextCommands.h"

bool CAddTextCommand::ExecuteNew(CTextLayer layer, QPointF shown)
{
    m_isNew = true;
    const int id = m_document.AddNewLayer(std::move(layer), shown);
    // Keeps a copy of the layer as the list stored it, with its assigned id, so Toggle can remove
    // it and re-append it under that id.
    if (const CTextLayer *added = m_document.Texts().Find(id))
        m_layer = *added;
    return true;
}

bool CAddTextCommand::ExecuteReedit(const CTextLayer &layer, const FontInfo &font,
                                    std::u16string caption)
{
    m_isNew = false;
    m_layer = layer;
    m_oldCaption = layer.caption;
    m_oldFont = layer.font;
    m_newCaption = std::move(caption);
    m_newFont = font;
    m_shown = true;
    if (!m_document.HasOutput())
        return true;
    // The new version keeps the layer's id and position; its bitmap is dropped so that it renders
    // with the new caption and font.
    CTextLayer version = m_layer;
    version.caption = m_newCaption;
    version.font = m_newFont;
    version.DropBitmap();
    m_document.AppendLayer(version);
    return true;
}

bool CAddTextCommand::Toggle()
{
    CTextList &texts = m_document.Texts();
    // Whatever version is in the document is taken out first; the version for the new state is
    // appended at the end of the drawing order.
    texts.Remove(m_layer.id);
    m_shown = !m_shown;
    if (!m_isNew) {
        // Re-editing: the other version takes the place of the one in the document.
        CTextLayer version = m_layer;
        version.caption = m_shown ? m_newCaption : m_oldCaption;
        version.font = m_shown ? m_newFont : m_oldFont;
        version.DropBitmap();
        texts.Append(std::move(version));
    } else if (m_shown) {
        texts.Append(m_layer);
    }
    m_document.Changed();
    return true;
}

bool CChangeFontCommand::Execute(std::vector<int> ids, const FontInfo &font)
{
    m_ids = std::move(ids);
    // Every slot starts as the new font. The first Toggle swaps it into each layer and leaves the
    // old font in the slot, so later toggles alternate.
    m_fonts.assign(m_ids.size(), font);
    return Toggle();
}

bool CChangeFontCommand::Toggle()
{
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (CTextLayer *layer = m_document.Texts().Find(m_ids[i])) {
            std::swap(layer->font, m_fonts[i]);
            layer->DropBitmap();
        }
    m_document.Changed();
    return true;
}

bool CTextAlphaCommand::Execute(std::vector<int> ids, int alpha, bool save)
{
    // Without save, the ids and saved alphas from the earlier call are kept and the ids argument
    // is not used.
    if (save) {
        m_ids = std::move(ids);
        // -1 marks a layer that was not found; Toggle leaves those layers alone.
        m_saved.assign(m_ids.size(), -1);
    }
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (CTextLayer *layer = m_document.Texts().Find(m_ids[i])) {
            if (save)
                m_saved[i] = layer->font.alpha;
            layer->font.alpha = alpha;
            layer->DropBitmap();
        }
    m_document.Changed();
    return true;
}

bool CTextAlphaCommand::Toggle()
{
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (CTextLayer *layer = m_document.Texts().Find(m_ids[i]); layer && m_saved[i] != -1) {
            std::swap(layer->font.alpha, m_saved[i]);
            layer->DropBitmap();
        }
    m_document.Changed();
    return true;
}

bool CMoveTextCommand::Execute(std::vector<int> ids, std::vector<QPointF> starts, QPointF offset)
{
    m_ids = std::move(ids);
    m_saved = std::move(starts);
    // Any missing starts become (0, 0).
    m_saved.resize(m_ids.size());
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (CTextLayer *layer = m_document.Texts().Find(m_ids[i])) {
            layer->x = m_saved[i].x() + offset.x();
            layer->y = m_saved[i].y() + offset.y();
        }
    m_document.Changed();
    return true;
}

bool CMoveTextCommand::Toggle()
{
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (CTextLayer *layer = m_document.Texts().Find(m_ids[i])) {
            const QPointF current(layer->x, layer->y);
            layer->x = m_saved[i].x();
            layer->y = m_saved[i].y();
            // The current position takes the saved one's place, so the next Toggle moves the layer
            // back.
            m_saved[i] = current;
        }
    m_document.Changed();
    return true;
}

bool CDeleteTextCommand::Execute(std::vector<int> ids)
{
    m_ids = std::move(ids);
    m_removed.assign(m_ids.size(), std::nullopt);
    m_inDocument = true;
    RemoveAll();
    return true;
}

void CDeleteTextCommand::RemoveAll()
{
    // Each layer found is kept in its id's slot; an id with no layer leaves the slot empty.
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (std::optional<CTextLayer> layer = m_document.Texts().Remove(m_ids[i]))
            m_removed[i] = std::move(layer);
    m_inDocument = false;
    m_document.Changed();
}

bool CDeleteTextCommand::Toggle()
{
    if (m_inDocument) {
        RemoveAll();
        return true;
    }
    // Restored layers are appended at the end of the drawing order and keep their ids.
    for (const std::optional<CTextLayer> &layer : m_removed)
        if (layer)
            m_document.Texts().Append(*layer);
    m_inDocument = true;
    m_document.Changed();
    return true;
}
