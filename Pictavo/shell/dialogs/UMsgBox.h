#pragma once
// The missing-files box shown after a project was opened whose files were partly gone.

#include "platform/UBaseFrom.h"

#include <QHash>

class QListWidget;
class QPushButton;

class TFrmMsgBox : public TBaseFrm {
    Q_OBJECT
public:
    explicit TFrmMsgBox(QWidget *owner);

    QLabel *lblCode = nullptr;
    QListWidget *filelist = nullptr;
    QPushButton *BtnLocate = nullptr;
    QPushButton *BtnOk = nullptr;

    // Asks where the selected missing file (or the first one not located yet) is now; files
    // of the same name in that folder are taken with it, since files move together.
    void BtnLocateClick();
    // Missing path -> the file the user pointed it at.
    const QHash<QString, QString> &Located() const { return m_located; }

protected:
    // The form sees keys first: Enter closes it like OK wherever the focus is.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Locate(int row, const QString &file);

    QHash<QString, QString> m_located;
};

// The text above the list for project file `name` (without its folder).
QString MissingFilesText(const QString &name);

// Lists `paths` under the project file's `name` and waits for OK. The result maps the missing
// paths the user located to their new files; the others are to be dropped.
QHash<QString, QString> ShowMissingFiles(QWidget *owner, const QString &name, const QStringList &paths);
