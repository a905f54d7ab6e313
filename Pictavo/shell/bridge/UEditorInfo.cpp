/*
 * Builds the XML texts the host sends to the editor UI, each by string concatenation from the
 * project's lists and settings at the moment of the call. One helper wraps a value in an escaped
 * element, another turns a bool into "1" or "0". File checks are made while the text is built, so
 * the flags describe the disk as it is then.
 */
#include "UEditorInfo.h"

#include "photos/PhotoDates.h"
#include "photos/UPhotoList.h"

#include "project/UDataDef.h"
#include "platform/UPublicFunction.h"
#include "publish/GalleryFolder.h"
#include "publish/WebGalleryOutput.h"

#include <QDir>
#include <QFileInfo>

namespace {

// toHtmlEscaped turns &, <, > and double quotes into entities, so a caption "A & B" arrives as "A
// &amp; B" and the element stays well-formed.
QString element(const QString &name, const QString &value)
{
    return u'<' + name + u'>' + value.toHtmlEscaped() + QStringLiteral("</") + name + u'>';
}

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// The photo fields are appended without element(), so each carries exactly the text the caller put
// in TShownPhoto; an empty list gives the declaration and "<photos></photos>".
QString MakePhotosXml(const QList<TShownPhoto> &photos)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <photos>");
    for (const TShownPhoto &photo : photos)
        xml += QStringLiteral("<photo><thumb>") + photo.thumbnail + QStringLiteral("</thumb><title>") + photo.title +
               QStringLiteral("</title><id>") + QString::number(photo.id) + QStringLiteral("</id><time>") +
               photo.time + QStringLiteral("</time><size>") + QString::number(photo.size) +
               QStringLiteral("</size></photo>");
    return xml + QStringLiteral("</photos>");
}

QString MakeMusicInfoXml(const TProjItem &project)
{
    const TAudioList &audios = *project.Audios();
    // The total adds each file's played span, end minus begin, not its whole length: a file played
    // from 10 to 70 seconds adds 60, while its full length goes into <length>.
    qint64 total = 0;
    QString items;
    for (int i = 0; i < audios.Count(); ++i) {
        const TAudio &audio = *audios.Items(i);
        total += audio.EndTime() - audio.BeginTime();
        items += QStringLiteral("<item>") + element(QStringLiteral("name"), QFileInfo(audio.FileName()).fileName()) +
                 element(QStringLiteral("begin"), SecondsToClock(audio.BeginTime())) +
                 element(QStringLiteral("end"), SecondsToClock(audio.EndTime())) +
                 element(QStringLiteral("length"), SecondsToClock(audio.Length())) +
                 element(QStringLiteral("fadein"), flag(audio.bFadeIn())) +
                 element(QStringLiteral("fadeout"), flag(audio.FadeOut())) + QStringLiteral("</item>");
    }
    return QStringLiteral("<music>") + element(QStringLiteral("loop"), flag(project.Seting()->MusicLoop())) +
           element(QStringLiteral("total"), SecondsToClock(total)) + items + QStringLiteral("</music>");
}

QString MadeWebGallery(const TProjItem &project)
{
    const QString output = project.OutputPath();
    // A gallery counts only when the last publish was a web gallery, the output path is set and
    // the manifest file still exists in that folder; deleting the folder makes the result empty
    // again.
    const bool made = project.OutputKind() == PublishKind::WebGallery && !output.isEmpty() &&
                      QFileInfo(output + QLatin1Char('/') + QLatin1String(GalleryManifestName)).isFile();
    return made ? output : QString();
}

QString MakePublishInfoXml(const TProjItem &project)
{
    const QString output = project.OutputPath();
    return QStringLiteral("<publish>") + element(QStringLiteral("output"), output) +
           element(QStringLiteral("exists"), flag(!output.isEmpty() && QFileInfo(output).isFile())) +
           element(QStringLiteral("folder"), project.Seting()->OutPut()) +
           element(QStringLiteral("gallery"), MadeWebGallery(project)) +
           element(QStringLiteral("target"), project.Seting()->UploadTarget()) +
           element(QStringLiteral("home"), QDir::homePath()) + QStringLiteral("</publish>");
}

QString MakeRecentProjectsXml(const QStringList &paths)
{
    QString text = QStringLiteral("<recent>") + element(QStringLiteral("home"), QDir::homePath());
    for (const QString &path : paths)
        text += QStringLiteral("<project missing=\"%1\">").arg(flag(!QFileInfo(path).isFile())) + path.toHtmlEscaped() +
                QStringLiteral("</project>");
    return text + QStringLiteral("</recent>");
}

QString MakePhotoDetailsXml(const TProjItem &project, const QList<int> &ids)
{
    QString text = QStringLiteral("<grid>");
    const TImageObjList &images = *project.Images();
    for (int i = 0; i < images.Count(); ++i) {
        const TImageObj &photo = *images.Items(i);
        // An empty ids list takes every photo; otherwise rows follow the project's order rather
        // than the order of ids, and ids no longer in the project give no row.
        if (!ids.isEmpty() && !ids.contains(photo.ID()))
            continue;
        text += QStringLiteral("<row>") + element(QStringLiteral("id"), QString::number(photo.ID())) +
                element(QStringLiteral("taken"), ShownDateTaken(photo.DateTaken())) +
                element(QStringLiteral("caption"), photo.Caption()) + QStringLiteral("</row>");
    }
    return text + QStringLiteral("</grid>");
}
