#pragma once
// Edit commands: each change to a document is a command that applies it once (Execute) and can
// then exchange the document's state with the state it holds (Toggle), which serves both undo
// and redo.

#include "ImageDocument.h"

class CImageCommand {
public:
    enum Kind { kPlain = 0, kTextAlpha = 1 };

    explicit CImageCommand(CImageDocument &document, Kind kind = kPlain)
        : m_document(document), m_kind(kind) {}
    virtual ~CImageCommand() = default;

    CImageCommand(const CImageCommand &) = delete;
    CImageCommand &operator=(const CImageCommand &) = delete;

    // Exchanges the document's state with the command's; applying it twice restores the state.
    virtual bool Toggle() = 0;
    Kind CommandKind() const { return m_kind; }

protected:
    CImageDocument &m_document;

private:
    Kind m_kind;
};

class CCropCommand : public CImageCommand {
public:
    using CImageCommand::CImageCommand;
    // rect in fractions of the shown picture, nested inside the current crop.
    bool Execute(VexaRect rect);
    bool Toggle() override;

protected:
    VexaRect m_saved = kWholePicture;
};

class CRestoreCropCommand : public CCropCommand {
public:
    using CCropCommand::CCropCommand;
    // False (nothing to record) when the picture was not cropped.
    bool Execute();
};

class CFlipCommand : public CImageCommand {
public:
    using CImageCommand::CImageCommand;
    // flags as seen on screen.
    bool Execute(int flags);
    bool Toggle() override;

private:
    int m_saved = 0;
};

class CRotateCommand : public CImageCommand {
public:
    using CImageCommand::CImageCommand;
    bool Execute(int turns);
    bool Toggle() override;

private:
    int m_saved = 0;
};

class CRestoreRotateCommand : public CImageCommand {
public:
    using CImageCommand::CImageCommand;
    bool Execute() { return Toggle(); }
    bool Toggle() override;

private:
    int m_savedRotation = 0;
    int m_savedFlags = 0;
};

class CFilterCommand : public CImageCommand {
public:
    using CImageCommand::CImageCommand;
    bool Execute(const EffectParams &record);
    bool Toggle() override;

private:
    void Reapply();

    EffectParams m_record{};
    int m_key = -1;
};

class CRestoreEffect : public CImageCommand {
public:
    using CImageCommand::CImageCommand;
    // False (nothing to record) when no effect was applied.
    bool Execute() { return Toggle(); }
    bool Toggle() override;

private:
    CFilterList m_saved;
};
