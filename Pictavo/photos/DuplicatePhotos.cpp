/*
 * Finds which chosen files are already the source of one of the project's photos by comparing
 * resolved paths, and lets the user either skip those or import them again.
 */
#include "DuplicatePhotos.h"

#include "platform/UCommonPart.h"
#include "platform/Prompts.h"
#include "project/UDataDef.h"

#include <QFileInfo>
#include <QSet>

namespace {

// One name per file: the resolved path, or the path as given for a file that is gone.
QString resolved(const QString &path)
{
    // canonicalFilePath is empty for a file that does not exist, so the absolute path is used
    // instead.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

enum DuplicateAnswer { SkipThem = 0, AddAgain = 1 };

} // namespace

QStringList PhotosAlreadyInProject(const TProjItem &project, const QStringList &files)
{
    // Each project photo is resolved once into a set, so each chosen file costs one lookup.
    QSet<QString> sources;
    for (int i = 0; i < project.Images()->Count(); ++i)
        sources.insert(resolved(project.Images()->Items(i)->SrcFile()));
    QStringList already;
    for (const QString &file : files) {
        if (sources.contains(resolved(file)))
            already << file;
    }
    return already;
}

QString AlreadyInProjectText(int already, int chosen)
{
    // One chosen file gets the singular text; e.g. 3 of 5 gives "3 of these photos...", and 5 of 5
    // gives "All 5...".
    if (chosen == 1)
        return QStringLiteral("This photo is already in the project.");
    if (already == chosen)
        return QStringLiteral("All %1 of these photos are already in the project.").arg(chosen);
    if (already == 1)
        return QStringLiteral("1 of these photos is already in the project.");
    return QStringLiteral("%1 of these photos are already in the project.").arg(already);
}

QStringList SkipPhotosAlreadyInProject(QWidget *parent, const TProjItem &project, const QStringList &files)
{
    const QStringList already = PhotosAlreadyInProject(project, files);
    if (already.isEmpty())
        return files;
    const QString text = AlreadyInProjectText(int(already.size()), int(files.size())) +
                         QStringLiteral("\n\nSkip them, or add them again as further photos?");
    const QStringList buttons = {QStringLiteral("Skip Them"), QStringLiteral("Add Again")};
    // Any answer other than the second button skips them.
    if (Prompts().Choose(parent, text, ProductTitle(), buttons, PromptIcon::Question) == AddAgain)
        return files;
    QStringList kept;
    // Compared by the paths as given, since `already` holds entries of `files` unchanged.
    const QSet<QString> skipped(already.begin(), already.end());
    for (const QString &file : files) {
        if (!skipped.contains(file))
            kept << file;
    }
    return kept;
}
