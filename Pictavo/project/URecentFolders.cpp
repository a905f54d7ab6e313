/*
 * Keeps the three recent folders as a string list read from and written to one text file. Load
 * must run before the getters, since Folder on an unloaded list answers an empty string; Load
 * falls back to the defaults whenever the file does not hold exactly three lines. SetFolder
 * changes the list in memory only, and Save writes it back.
 */
#include "URecentFolders.h"

#include "platform/FileLocations.h"
#include "platform/UPublicFunction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString TRecentFolders::FilePath()
{
    return RecentFoldersFile();
}

QString TRecentFolders::DefaultWorkingFolder()
{
    const QString documents = DocumentsFolder();
    // mkpath also succeeds when the folder already exists, so an existing folder is returned as it
    // is.
    const QString working = documents + QStringLiteral("/Vexasoft Lumivue/");
    if (QDir().mkpath(working))
        return working;
    return documents;
}

void TRecentFolders::Load()
{
    m_lines.clear();
    QFile file(FilePath());
    if (file.open(QIODevice::ReadOnly)) {
        // Read as a string list: CR LF, LF or CR end a line; a last line end adds no line.
        QString text = QString::fromUtf8(file.readAll());
        // Example: "a\r\nb\r\nc\r\n" becomes "a\nb\nc" and splits into three lines. A file holding
        // only "\n" becomes empty text, but since the file is not empty it gives one empty line,
        // and so the defaults.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        if (text.endsWith(u'\n'))
            text.chop(1);
        if (!text.isEmpty() || file.size() > 0)
            m_lines = text.split(u'\n');
    }
    if (m_lines.size() == 3)
        return;
    const QString working = DefaultWorkingFolder();
    m_lines = {ProgramFile(QStringLiteral("Res/images")), working, working};
}

void TRecentFolders::Save() const
{
    QDir().mkpath(UserDataFolder());
    QFile file(FilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QString text;
    for (const QString &line : m_lines)
        text += line + QStringLiteral("\r\n");
    file.write(text.toUtf8());
}

bool TRecentFolders::PhotoFolderIsDefault() const
{
    return Folder(PhotoFolder) == ProgramFile(QStringLiteral("Res/images"));
}

QString TRecentFolders::PhotoDialogFolder() const
{
    const QString last = Folder(PhotoFolder);
    if (!PhotoFolderIsDefault() && QFileInfo(last).isDir())
        return last;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

void TRecentFolders::SetFolder(Line line, const QString &folder)
{
    // Pads with empty lines, so setting OutputFolder on a shorter list still lands at index 2.
    while (m_lines.size() <= line)
        m_lines << QString();
    m_lines[line] = folder;
}
