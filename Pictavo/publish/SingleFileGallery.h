#pragma once
// The one-file gallery: a single .html page that holds the gallery player (its scripts and style
// sheet as data: addresses), the gallery data and every photo, background picture and music file
// (as base64 blocks that a small script turns into blob: addresses before the player starts). It
// plays offline wherever it is opened from — a double-click, a mail attachment, a chat — in any
// current browser, because it never reads a second file.
//
// Photos are re-encoded smaller where the whole page would otherwise outgrow its size aim, so that
// a gallery of a few dozen photos stays small enough for a mail. Made from a published movie's
// bytes, like the web gallery, and shared with the stand-alone programs.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

// What the page aims at by default: under 10 MB with room to spare for a gallery of 36 photos.
constexpr qint64 SingleFileDefaultTargetBytes = 9'500'000;

struct TSingleFileOptions {
    // The page title: the project's name.
    QString Title;
    // The player: index.html (the page template) and the .js and .css files beside it, on disk or
    // in a Qt resource folder.
    QString PlayerFolder;
    // The size the whole page aims to stay under. Photos larger than their share are re-encoded
    // smaller; a photo is never made smaller than a few tens of kilobytes, so a gallery of very many
    // photos may end up larger.
    qint64 TargetBytes = SingleFileDefaultTargetBytes;
    // The gallery asks for full screen at the first gesture (the screen saver).
    bool FullScreen = false;
    // Polled on the calling thread while the photos are fitted, on threads of their own; true
    // cancels (AppError("Cancel")).
    std::function<bool()> Cancelled;
    // 0..100 as the photos are fitted, on the calling thread.
    std::function<void(int percent)> Progress;
};

// The one-file gallery of `movie` (a published movie's bytes). Raises AppError with a message for
// the user when the movie is no gallery, or when the player's files cannot be read.
QByteArray SingleFileGallery(QByteArrayView movie, const TSingleFileOptions &options);

// Writes SingleFileGallery(movie, options) to `path` through a temporary file, so `path` is either
// as it was or the complete page. Returns the page's size in bytes.
qint64 WriteSingleFileGallery(QByteArrayView movie, const QString &path, const TSingleFileOptions &options);

// The player's file `name` of `folder` as a data: address (base64), for a page that carries it
// inside itself. Raises AppError when the file cannot be read.
QByteArray PlayerFileAddress(const QString &folder, const QString &name);

// "8.4 MB", "320 KB": a size as a user reads it.
QString ShownByteSize(qint64 bytes);
