#pragma once
// Prompts for the screenshot tools: every open dialog chooses the given photos, messages are
// printed and answered with OK.

#include "platform/Prompts.h"

#include <cstdio>

class TChosenPhotos final : public TPrompts {
public:
    explicit TChosenPhotos(QStringList photos) : m_photos(std::move(photos)) {}
    PromptAnswer Message(QWidget *, const QString &text, const QString &, PromptButtons, PromptIcon) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return PromptAnswer::Ok;
    }
    int Choose(QWidget *, const QString &text, const QString &, const QStringList &, PromptIcon) override
    {
        std::fprintf(stderr, "question: %s\n", qPrintable(text));
        return 0;
    }
    QStringList OpenFiles(QWidget *, const FileDialogRequest &) override { return m_photos; }
    QString SaveFile(QWidget *, const FileDialogRequest &) override { return {}; }

private:
    QStringList m_photos;
};
