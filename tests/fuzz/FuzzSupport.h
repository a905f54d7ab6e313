#pragma once
// What the harnesses share: the input as bytes for the readers that read from memory, a private
// folder for the inputs, and the input written to a file there for the readers that take a path.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

// The input without a copy; valid while the harness runs the input.
inline QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// The harness's folder, removed when the process ends. LUMIVUE_HOME points there so that no
// reader finds the installed program's files. In memory (/dev/shm) where there is one: on a disk
// every input written would cost a write-back to the device.
inline const QString &Folder()
{
    static const QString parent = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static QTemporaryDir dir(parent + QStringLiteral("/lumivue-fuzz-XXXXXX"));
    static const QString path = [] {
        if (!dir.isValid())
            std::abort();
        qputenv("LUMIVUE_HOME", dir.path().toUtf8());
        return dir.path();
    }();
    return path;
}

// Writes `data` to `relative` inside the folder and returns the file's path.
inline QString WriteInput(const QString &relative, const uint8_t *data, size_t size)
{
    const QString path = Folder() + QLatin1Char('/') + relative;
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    // A new file rather than the last one truncated: ext4 writes a file truncated and written
    // again back to the device when it is closed.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    return path;
}

} // namespace fuzz
