/*
 * Shows the program's message boxes and file dialogs through the TPrompts interface. The real
 * implementation builds QMessageBox and QFileDialog objects on the stack, gives them the dark
 * look, and turns their results into the interface's answers. Prompts() returns whatever
 * SetPrompts installed, or else a single real instance made on first use. File dialogs all pass
 * through PrepareFileDialog, which also converts the "Description|patterns" filter form with
 * FileDialogFilter.
 */
#include "Prompts.h"

#include "UCommonPart.h"
#include "platform/DarkLook.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon messageIcon(PromptIcon icon)
{
    // The array is indexed by the enum's value, so its entries must stay in the order of
    // PromptIcon: None, Information, Warning, Error, Question.
    static constexpr QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Information,
                                                  QMessageBox::Warning, QMessageBox::Critical,
                                                  QMessageBox::Question};
    return icons[int(icon)];
}

class TWidgetPrompts final : public TPrompts {
public:
    PromptAnswer Message(QWidget *parent, const QString &text, const QString &caption,
                         PromptButtons buttons, PromptIcon icon) override
    {
        QMessageBox::StandardButtons shown;
        // Escape must press a button that is shown. A box with only OK escapes to OK, a Yes/No box
        // escapes to No, and the boxes that have Cancel keep it.
        QMessageBox::StandardButton escape = QMessageBox::Cancel;
        switch (buttons) {
        case PromptButtons::Ok: shown = QMessageBox::Ok; escape = QMessageBox::Ok; break;
        case PromptButtons::OkCancel: shown = QMessageBox::Ok | QMessageBox::Cancel; break;
        case PromptButtons::YesNo: shown = QMessageBox::Yes | QMessageBox::No; escape = QMessageBox::No; break;
        case PromptButtons::YesNoCancel:
            shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
        }
        QMessageBox box(messageIcon(icon), caption, text, shown, parent);
        box.setEscapeButton(escape);
        ApplyDarkLook(&box);
        switch (box.exec()) {
        case QMessageBox::Ok: return PromptAnswer::Ok;
        case QMessageBox::Yes: return PromptAnswer::Yes;
        case QMessageBox::No: return PromptAnswer::No;
        // Any other result, such as Cancel, counts as OK on a box whose only button is OK, and as
        // Cancel everywhere else.
        default: return buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::Cancel;
        }
    }

    int Choose(QWidget *parent, const QString &text, const QString &caption, const QStringList &buttons,
               PromptIcon icon) override
    {
        QMessageBox box(parent);
        box.setIcon(messageIcon(icon));
        box.setWindowTitle(caption);
        box.setText(text);
        // Every button is an answer of its own; Escape picks none of them.
        QList<QAbstractButton *> shown;
        for (const QString &button : buttons)
            shown << box.addButton(button, QMessageBox::AcceptRole);
        if (!shown.isEmpty())
            box.setDefaultButton(qobject_cast<QPushButton *>(shown.first()));
        ApplyDarkLook(&box);
        box.exec();
        // When the box closes without a click, clickedButton is null, and indexOf gives -1.
        return int(shown.indexOf(box.clickedButton()));
    }

    QStringList OpenFiles(QWidget *parent, const FileDialogRequest &request) override
    {
        QFileDialog dialog(parent);
        PrepareFileDialog(dialog, request);
        // Single selection allows only one existing file. Either way the names come back in the
        // dialog's own order.
        dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    }

    QString SaveFile(QWidget *parent, const FileDialogRequest &request) override
    {
        QFileDialog dialog(parent);
        PrepareFileDialog(dialog, request);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The program asks before replacing a project itself, after adding the extension.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // An accepted dialog with no selection is treated like a cancel.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().first();
    }
};

// Not owned: the test that installs it must clear it with SetPrompts(nullptr) before the object
// goes away.
TPrompts *installed = nullptr;

} // namespace

TPrompts &Prompts()
{
    // Made on the first call and kept for the rest of the run, even while a test's prompts are
    // installed.
    static TWidgetPrompts real;
    return installed ? *installed : real;
}

void SetPrompts(TPrompts *prompts)
{
    installed = prompts;
}

void PrepareFileDialog(QFileDialog &dialog, const FileDialogRequest &request)
{
    // The option is set first, before the inner list view is looked up. If that view is not found,
    // its columns keep the dialog's defaults.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The detail list's size, type and date are shown whole; the name takes the rest.
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        details->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        details->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    // An empty title falls back to the product title.
    dialog.setWindowTitle(request.title.isEmpty() ? ProductTitle() : request.title);
    if (!request.initialFolder.isEmpty())
        dialog.setDirectory(request.initialFolder);
    if (!request.filter.isEmpty())
        dialog.setNameFilter(FileDialogFilter(request.filter));
    if (!request.acceptLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
    // The remaining labels are set in English whatever the language, so the program's own dialog
    // reads the same on every desktop.
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Look in:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("File name:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Files of type:"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancel"));
    ApplyDarkLook(&dialog);
    // The dialog is made of many inner panels, which an owner's style sheet would paint in its
    // own colours: every one of them is named here, the fields and lists light with dark text.
    dialog.setStyleSheet(QStringLiteral("QFileDialog, QFileDialog QWidget { background: rgb(48,48,48); color: rgb(230,230,230); }") +
                         DarkFormStyleSheet() +
                         QStringLiteral(
                             "QFileDialog QPushButton { background: rgb(72,72,72); }"
                             "QFileDialog QLineEdit, QFileDialog QComboBox, QFileDialog QAbstractItemView {"
                             " background: rgb(222,222,222); color: black; selection-background-color: rgb(224,122,46);"
                             " selection-color: black; }"
                             "QFileDialog QHeaderView, QFileDialog QHeaderView::section { background: rgb(72,72,72);"
                             " color: rgb(230,230,230); border: none; padding: 2px 4px; }"));
}

QString FileDialogFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    // Entries are read in description-and-patterns pairs. A trailing description without its
    // patterns is dropped, and an empty filter gives an empty result.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // "All (*.png;*.gif)" keeps its words; the parenthesised list is rebuilt below.
        const qsizetype open = description.lastIndexOf(u'(');
        // A description that starts with "(" keeps its text, since open must be past the start.
        if (open > 0 && description.endsWith(u')'))
            description = description.left(open).trimmed();
        QStringList patterns;
        for (const QString &pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            patterns << pattern;
            // Only patterns that change in upper case are doubled, so "*.*" appears once.
            if (pattern.toUpper() != pattern)
                patterns << pattern.toUpper();
        }
        // "Pictures (*.jpg)|*.jpg;*.png" gives "Pictures (*.jpg *.JPG *.png *.PNG)". Several pairs
        // are joined with ";;".
        entries << QStringLiteral("%1 (%2)").arg(description, patterns.join(u' '));
    }
    return entries.join(QStringLiteral(";;"));
}

void ShowMessage(QWidget *parent, const QString &text, PromptIcon icon)
{
    Prompts().Message(parent, text, ProductTitle(), PromptButtons::Ok, icon);
}
