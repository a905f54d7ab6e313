#pragma once
// Reading the manifest a web gallery keeps of the files it wrote (".lumivue-gallery": a first line
// "lumivue-gallery-files 1", then one line "SHA256 SIZE NAME" per file).

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

struct TManifestEntry {
    QByteArray Sha256; // 64 lower-case hex digits
    qint64 Size = 0;
    bool operator==(const TManifestEntry &) const = default;
};

// The files of a gallery by their name relative to it, "/" between folders.
using TGalleryManifest = std::map<QString, TManifestEntry>;

// Parses a manifest's text; on failure returns nothing and sets `problem` (what is wrong, and in
// which line). Names that climb out of the gallery ("..", absolute) are refused.
std::optional<TGalleryManifest> ParseGalleryManifest(const QByteArray &text, QString &problem);

// The manifest's text for `files`, as the gallery writer writes it.
QByteArray GalleryManifestText(const TGalleryManifest &files);
