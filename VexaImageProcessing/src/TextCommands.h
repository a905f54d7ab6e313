#pragma once
// The commands of text layers: adding (or re-editing), restyling, fading, moving and deleting.

#include "ImageCommand.h"

#include <optional>
#include <vector>

class CAddTextCommand : public CImageCommand {
public:
    using CImageCommand::CImageCommand;
    // A new layer placed with its top-left corner at `shown` (shown-picture pixels).
    bool ExecuteNew(CTextLayer layer, QPointF shown);
    // A layer taken out for re-editing, put back under its old id with the new caption and font;
    // nothing (but still recorded) when the document has no picture.
    bool ExecuteReedit(const CTextLayer &layer, const FontInfo &font, std::u16string caption);
    bool Toggle() override;

private:
    CTextLayer m_layer;
    bool m_isNew = true;
    bool m_shown = true; // the state flag: the layer (or the new version) is in the document
    std::u16string m_oldCaption, m_newCaption;
    FontInfo m_oldFont{}, m_newFont{};
};

class CChangeFontCommand : public CImageCommand {
public:
    using CImageCommand::CImageCommand;
    bool Execute(std::vector<int> ids, const FontInfo &font);
    bool Toggle() override;

private:
    std::vector<int> m_ids;
    std::vector<FontInfo> m_fonts;
};

class CTextAlphaCommand : public CImageCommand {
public:
    explicit CTextAlphaCommand(CImageDocument &document) : CImageCommand(document, kTextAlpha) {}
    // Sets the layers' alpha, first saving their old alphas when save is set.
    bool Execute(std::vector<int> ids, int alpha, bool save);
    bool Toggle() override;
    const std::vector<int> &Ids() const { return m_ids; }

private:
    std::vector<int> m_ids;
    std::vector<int> m_saved;
};

class CMoveTextCommand : public CImageCommand {
public:
    using CImageCommand::CImageCommand;
    // Moves each layer to its start position plus the offset (source pixels).
    bool Execute(std::vector<int> ids, std::vector<QPointF> starts, QPointF offset);
    bool Toggle() override;

private:
    std::vector<int> m_ids;
    std::vector<QPointF> m_saved;
};

class CDeleteTextCommand : public CImageCommand {
public:
    using CImageCommand::CImageCommand;
    // Removes the layers, keeping them; an id no layer has keeps nothing.
    bool Execute(std::vector<int> ids);
    bool Toggle() override;

private:
    void RemoveAll();

    std::vector<int> m_ids;
    std::vector<std::optional<CTextLayer>> m_removed;
    bool m_inDocument = false; // the kept layers are back in the document
};
