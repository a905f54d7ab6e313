/*
 * Decides whether a publish may write its output path, before anything is made. File outputs are
 * checked by PublishedFiles, one target at a time, with stat. Each target must be missing or a
 * regular file, and must not be any input from PublishInputs, under whatever name. Folder outputs
 * go to WebGalleryOutputProblem, which compares link-resolved paths against the program folder and
 * the inputs, then defers to WebGalleryReplaceProblem.
 */
#include "publish/OutputCheck.h"

#include "platform/FileLocations.h"
#include "platform/RegularFile.h"
#include "project/UDataDef.h"
#include "publish/GalleryFolder.h"
#include "publish/PublishKindTraits.h"
#include "publish/SingleFileOutput.h"
#include "publish/UOutputFiles.h"
#include "publish/WebGalleryOutput.h"

#include <QFile>

#include <cstdlib>

#include <sys/stat.h>

namespace {

// The program folder's files that every publish reads.
const char *const ProgramInputs[] = {"Res/BaseFlash.swf", "libavcodec-52.dll", "libavformat-52.dll", "Slideplay.exe",
                                     "Saverhost.exe"};

// The path with every link in it followed, as far as it exists; the rest as it is written.
QString ResolvedPath(const QString &path)
{
    // Walks up until a part exists, then resolves it. For "/a/b/c" where only "/a" exists and
    // resolves to "/x/a", rest grows to "/b/c" and the result is "/x/a/b/c".
    QString existing = AbsolutePath(path), rest;
    while (true) {
        if (char *resolved = ::realpath(EncodedFileName(existing).constData(), nullptr)) {
            QString real = DecodedFileName(QByteArray(resolved));
            std::free(resolved);
            // When only "/" exists, it prints just the rest ("/a") instead of "//a".
            return real == QLatin1String("/") && !rest.isEmpty() ? rest : real + rest;
        }
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        // Reached when not even "/" resolves. The unresolved absolute path is returned.
        if (slash < 0 || existing == QLatin1String("/"))
            return AbsolutePath(path);
        rest = existing.mid(slash) + rest;
        existing = slash > 0 ? existing.left(slash) : QStringLiteral("/");
    }
}

bool IsWithin(const QString &path, const QString &folder)
{
    // The "/" appended keeps "/photos2" from counting as inside "/photos". The root itself needs
    // no extra slash.
    return path == folder || path.startsWith(folder == QLatin1String("/") ? folder : folder + QLatin1Char('/'));
}

// A web gallery is a folder: it may not lie in the program folder, whose files every publish and
// the gallery player need, nor hold a file the publish reads, which replacing it would delete.
QString WebGalleryOutputProblem(const TProjItem &project, const QString &output)
{
    const QString path = AbsolutePath(output);
    const QString real = ResolvedPath(path);
    // Both sides are resolved, so a link to or inside the program folder is still caught.
    const QString programFolder = ResolvedPath(ProgramFolder());
    if (IsWithin(real, programFolder))
        return QStringLiteral("%1 lies in the program folder %2, whose files the program needs").arg(path, programFolder);
    for (const QString &input : PublishInputs(project))
        if (IsWithin(ResolvedPath(input), real))
            return QStringLiteral("%1 holds %2, one of the files the publish reads").arg(path, input);
    return WebGalleryReplaceProblem(path);
}

} // namespace

QStringList PublishInputs(const TProjItem &project)
{
    QStringList inputs{project.FileName()};
    const TImageObjList &images = *project.Images();
    for (int i = 0; i < images.Count(); ++i)
        inputs << images.Items(i)->SrcFile() << images.Items(i)->EditFile();
    const TAudioList &audios = *project.Audios();
    for (int i = 0; i < audios.Count(); ++i)
        inputs << audios.Items(i)->FileName();
    inputs << project.Template()->ThumbImg();
    for (const char *name : ProgramInputs)
        inputs << ProgramFile(QString::fromLatin1(name));
    // Drops empty names, such as an empty EditFile or ThumbImg, so they are never compared.
    inputs.removeAll(QString());
    return inputs;
}

QStringList PublishedFiles(PublishKind kind, const QString &output)
{
    const TPublishKindTraits &traits = KindTraits(kind);
    // Checked first, so the web page and one-file-gallery branches apply only to file outputs.
    if (PublishesFolder(kind))
        return {}; // a folder, which the web gallery's own rules guard
    if (traits.Package == Packaging::WebPage)
        return {output, WebPageMoviePath(output)};
    if (traits.Gallery == MadeGallery::OneFileBesideMovie)
        return {output, MailGalleryPath(output)};
    return {output};
}

QString OutputProblem(const TProjItem &project, PublishKind kind, const QString &output)
{
    if (PublishesFolder(kind))
        return WebGalleryOutputProblem(project, output);
    const QStringList targets = PublishedFiles(kind, output);
    for (const QString &target : targets) {
        struct stat info {};
        // Stat finds nothing, yet lstat finds an entry, so the name is a link whose target is
        // missing. A plain missing file is fine and is skipped.
        if (!StatFile(target, info)) {
            struct stat link {};
            if (::lstat(EncodedFileName(target).constData(), &link) == 0)
                return QStringLiteral("%1 is a symbolic link to nothing").arg(target);
            continue;
        }
        if (S_ISDIR(info.st_mode))
            return QStringLiteral("%1 is a folder, not a file").arg(target);
        if (!S_ISREG(info.st_mode))
            return QStringLiteral("%1 is a device, FIFO or socket, not a regular file").arg(target);
        // Comparing device and inode catches an input reached through another name, such as a hard
        // link or a different path to the same file.
        for (const QString &input : PublishInputs(project)) {
            struct stat read {};
            if (StatFile(input, read) && read.st_dev == info.st_dev && read.st_ino == info.st_ino)
                return QStringLiteral("%1 is one of the files the publish reads (%2)").arg(target, input);
        }
    }
    return {};
}
