/*
 * Lists the files a project could not find and lets the user point each at a new place before
 * continuing. Each list row keeps its original path under Qt::UserRole, and m_located maps those
 * paths to the chosen files, while the visible text is rewritten once a row is located.
 * ShowMissingFiles fills the rows, runs the box modally and returns that map, which holds only the
 * rows the user located.
 */
#include "UMsgBox.h"

#include "music/UMusicSetting.h"
#include "platform/Prompts.h"
#include "project/MediaFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TFrmMsgBox::TFrmMsgBox(QWidget *owner)
    : TBaseFrm(owner, QStringLiteral("FrmMsgBox"), QStringLiteral("Missing Files"), QSize(379, 334))
{
    lblCode = new QLabel(this);
    lblCode->setObjectName(QStringLiteral("lblCode"));
    lblCode->setWordWrap(true);
    lblCode->setGeometry(16, 36, 347, 48);
    filelist = new QListWidget(this);
    filelist->setObjectName(QStringLiteral("filelist"));
    filelist->setGeometry(16, 90, 347, 196);
    // Long paths lose their middle rather than run out of the box.
    filelist->setTextElideMode(Qt::ElideMiddle);
    filelist->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    filelist->setUniformItemSizes(false);
    filelist->setResizeMode(QListView::Adjust);
    QPalette colours = filelist->palette();
    colours.setColor(QPalette::Base, QColor(222, 222, 222));
    filelist->setPalette(colours);
    BtnLocate = new QPushButton(QStringLiteral("Locate\u2026"), this);
    BtnLocate->setObjectName(QStringLiteral("BtnLocate"));
    BtnLocate->setGeometry(16, 298, 90, 25);
    BtnLocate->setToolTip(QStringLiteral("Point the selected file at its new place"));
    StyleFormButton(BtnLocate);
    connect(BtnLocate, &QPushButton::clicked, this, &TFrmMsgBox::BtnLocateClick);
    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setGeometry(288, 298, 75, 25);
    StyleFormButton(BtnOk);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate();
}

void TFrmMsgBox::BtnLocateClick()
{
    // With no row selected, or the selected one already located, the first row not yet located is
    // taken; when every row is located nothing happens.
    int row = filelist->currentRow();
    const auto missingPath = [this](int at) { return filelist->item(at)->data(Qt::UserRole).toString(); };
    if (row < 0 || m_located.contains(missingPath(row))) {
        row = -1;
        for (int i = 0; i < filelist->count() && row < 0; ++i)
            row = m_located.contains(missingPath(i)) ? -1 : i;
    }
    if (row < 0)
        return;
    const QString missing = missingPath(row);
    const QString name = QFileInfo(missing).fileName();
    FileDialogRequest request;
    // The first filter entry offers only files with the missing file's name; music files get the
    // music filter after it, every other file the picture filter.
    request.filter = name + u'|' + name + u'|' +
                     (IsMusicFile(missing) ? TFrmMusicSet::MusicFileFilter : PictureFileFilter());
    // Start where the last file was found, else where this one was.
    request.initialFolder = m_located.isEmpty() ? QFileInfo(missing).absolutePath()
                                                : QFileInfo(m_located.begin().value()).absolutePath();
    request.title = QStringLiteral("Locate %1").arg(name);
    request.acceptLabel = QStringLiteral("Locate");
    const QStringList chosen = Prompts().OpenFiles(this, request);
    if (chosen.isEmpty())
        return;
    Locate(row, chosen.first());
    // After one file is found, every other unlocated row whose file name exists in the same folder
    // is located too: finding a.jpg in /new also settles b.jpg when /new/b.jpg exists.
    const QDir folder = QFileInfo(chosen.first()).absoluteDir();
    for (int i = 0; i < filelist->count(); ++i) {
        const QString other = folder.filePath(QFileInfo(missingPath(i)).fileName());
        if (!m_located.contains(missingPath(i)) && QFileInfo(other).isFile())
            Locate(i, other);
    }
    BtnOk->setFocus();
}

void TFrmMsgBox::Locate(int row, const QString &file)
{
    QListWidgetItem *item = filelist->item(row);
    // The key is always the original path from UserRole, never the rewritten text, and locating a
    // row again replaces its earlier choice.
    m_located.insert(item->data(Qt::UserRole).toString(), file);
    // Old and new place one above the other, so both fit the list's width.
    item->setText(QStringLiteral("\u2713 ") + item->data(Qt::UserRole).toString() + QStringLiteral("\n    \u2192 ") + file);
    item->setForeground(QColor(0, 90, 30));
}

void TFrmMsgBox::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter close the box as accepted, so the located map is returned just as after OK.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    TBaseFrm::keyPressEvent(event);
}

QString MissingFilesText(const QString &name)
{
    return QStringLiteral("Some files in \"") + name +
           QStringLiteral("\" are missing. We will remove them from this project to continue. ");
}

QHash<QString, QString> ShowMissingFiles(QWidget *owner, const QString &name, const QStringList &paths)
{
    TFrmMsgBox box(owner);
    for (const QString &path : paths) {
        // The text starts as the path; the UserRole copy stays the key after Locate rewrites the
        // text.
        auto *item = new QListWidgetItem(path, box.filelist);
        item->setData(Qt::UserRole, path);
    }
    box.lblCode->setText(MissingFilesText(name));
    box.exec();
    // The map is returned however the box was closed, since the result of exec is not checked.
    return box.Located();
}
