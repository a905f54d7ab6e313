#pragma once
// A small web gallery folder made by code, and what a target folder serves, for the upload tests.

#include "TestFiles.h"

#include "upload/GalleryManifest.h"
#include "upload/GalleryUpload.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <map>

// A web gallery folder made by code: a page, a script and photos, with its manifest.
class TGalleryFixture {
public:
    TGalleryFixture()
    {
        Put(QStringLiteral("index.html"), "<!doctype html><title>Trip</title>");
        Put(QStringLiteral("gallery/player.js"), "play();");
        for (int i = 1; i <= 4; ++i)
            Put(QStringLiteral("photos/000%1.jpg").arg(i), QByteArray(20000 + i, char('a' + i)));
        Put(QStringLiteral("photos/with space.jpg"), "spaced");
    }
    void Put(const QString &name, const QByteArray &content)
    {
        WriteTestFile(Path() + QLatin1Char('/') + name, content);
        Files[name] = {QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex(), content.size()};
        WriteTestFile(Path() + QStringLiteral("/.lumivue-gallery"), GalleryManifestText(Files));
    }
    void Drop(const QString &name)
    {
        QFile::remove(Path() + QLatin1Char('/') + name);
        Files.erase(name);
        WriteTestFile(Path() + QStringLiteral("/.lumivue-gallery"), GalleryManifestText(Files));
    }
    QString Path() const { return Dir.path() + QStringLiteral("/web"); }
    qint64 ManifestSize() const { return GalleryManifestText(Files).size(); }

    QTemporaryDir Dir;
    TGalleryManifest Files;
};

// Every file below `folder` with its content, the staging folder left out.
inline std::map<QString, QByteArray> Served(const QString &folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        if (!name.startsWith(QLatin1String(UploadStagingFolder)))
            files[name] = ReadTestFile(path);
    }
    return files;
}

