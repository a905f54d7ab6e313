#pragma once
// Small helpers for tests that work with files.

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <utility>

inline void WriteTestFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

inline QByteArray ReadTestFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry below `folder` with its size and time, sorted: equal listings mean nothing was
// written there.
inline QStringList FolderListing(const QString &folder)
{
    QStringList listing;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        listing << QStringLiteral("%1 %2 %3").arg(info.filePath()).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    }
    listing.sort();
    return listing;
}

// Makes everything below `folder` (and itself) only readable, or readable and writable again.
inline void SetFolderWritable(const QString &folder, bool writable)
{
    QStringList entries{folder};
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    for (const QString &entry : entries) {
        QFile::Permissions permissions = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        if (QFileInfo(entry).isDir() || QFileInfo(entry).isExecutable())
            permissions |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        if (writable)
            permissions |= QFile::WriteOwner;
        QFile::setPermissions(entry, permissions);
    }
}

// A silent 8000 Hz mono 16-bit WAV of `seconds`.
inline void WriteSilentWav(const QString &path, int seconds)
{
    const quint32 bytes = quint32(16000 * seconds);
    QByteArray wav("RIFF");
    const auto put = [&](quint32 v, int size) { wav.append(reinterpret_cast<const char *>(&v), size); };
    put(36 + bytes, 4);
    wav.append("WAVEfmt ");
    const std::pair<quint32, int> format[] = {{16, 4}, {1, 2}, {1, 2}, {8000, 4}, {16000, 4}, {2, 2}, {16, 2}};
    for (const auto &[v, size] : format)
        put(v, size);
    wav.append("data");
    put(bytes, 4);
    WriteTestFile(path, wav + QByteArray(int(bytes), '\0'));
}
