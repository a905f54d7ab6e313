#pragma once
// Every question and message of the editor goes through one replaceable interface, so that tests
// can answer them.

#include <QString>
#include <QStringList>

class QWidget;

class TEditorMessages {
public:
    enum class Answer { Save, Discard, Cancel };
    virtual ~TEditorMessages() = default;
    virtual void Error(QWidget *parent, const QString &text) = 0;
    virtual void Warning(QWidget *parent, const QString &text) = 0;
    // The photo `name` has changes that are not saved.
    virtual Answer AskToSave(QWidget *parent, const QString &name) = 0;
    // Pictures and edit scripts to open; empty when cancelled.
    virtual QStringList ChooseFiles(QWidget *parent, const QString &folder) = 0;
};

// Message boxes and the file dialog.
TEditorMessages &DefaultEditorMessages();
