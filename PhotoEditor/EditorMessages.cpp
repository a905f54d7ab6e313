/*
 * Supplies the editor's default messages as Qt dialogs titled with the program's name: errors,
 * warnings, the save-changes question and the file chooser, all through one TBoxes instance shared
 * by every caller of DefaultEditorMessages.
 */
#include "EditorMessages.h"

#include <QFileDialog>
#include <QImageReader>
#include <QMessageBox>

namespace {

const QString Title = QStringLiteral("Lumivue Photo Editor");

class TBoxes final : public TEditorMessages {
public:
    void Error(QWidget *parent, const QString &text) override
    {
        QMessageBox::critical(parent, Title, text);
    }
    void Warning(QWidget *parent, const QString &text) override
    {
        QMessageBox::warning(parent, Title, text);
    }
    Answer AskToSave(QWidget *parent, const QString &name) override
    {
        QMessageBox box(QMessageBox::Question, Title,
                        QObject::tr("Save the changes to %1?").arg(name),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
        box.setInformativeText(QObject::tr("Your changes are lost if you don't save them."));
        box.setDefaultButton(QMessageBox::Save);
        // Any result other than Save or Discard, such as the box being closed, counts as Cancel.
        switch (box.exec()) {
        case QMessageBox::Save:
            return Answer::Save;
        case QMessageBox::Discard:
            return Answer::Discard;
        default:
            return Answer::Cancel;
        }
    }
    QStringList ChooseFiles(QWidget *parent, const QString &folder) override
    {
        QStringList patterns;
        // One pattern per format Qt can read, such as "*.png", joined by spaces into the first
        // filter.
        for (const QByteArray &format : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(format);
        return QFileDialog::getOpenFileNames(
            parent, QObject::tr("Open photos"), folder,
            QObject::tr("Photos (%1);;Edits saved by this editor (*.xml);;All files (*)").arg(patterns.join(u' ')));
    }
};

} // namespace

TEditorMessages &DefaultEditorMessages()
{
    // Made on the first call and kept for the rest of the process.
    static TBoxes boxes;
    return boxes;
}
