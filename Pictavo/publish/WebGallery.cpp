#include "publish/WebGallery.h"

#include "platform/AppError.h"
#include "platform/RegularFile.h"
#include "publish/GalleryFolder.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The messages a viewer sees for a file that is no gallery, worded as the player words them.
const QString NotAGallery = QStringLiteral("This file is not a gallery published by Lumivue.");
const QString Incomplete =
    QStringLiteral("This gallery file is incomplete: it ends before its data does. Copy or download it again.");
const QString ListDamaged = QStringLiteral("This gallery file is damaged: its photo list cannot be read.");
const QString NoPhotos = QStringLiteral("This gallery holds no photos that can be shown.");

const QByteArray TitlePlaceholder = QByteArrayLiteral("@@GALLERY_TITLE@@");
const QByteArray DataPlaceholder = QByteArrayLiteral("@@GALLERY_DATA@@");
const QByteArray HeadPlaceholder = QByteArrayLiteral("<!--@@GALLERY_HEAD@@-->");
const QByteArray ListPlaceholder = QByteArrayLiteral("<!--@@GALLERY_LIST@@-->");
// The description names the first captions up to about this many characters.
constexpr qsizetype DescribedCaptionsLength = 120;
const QByteArray DataBlockMark = QByteArrayLiteral("id=\"gallery-data\"");
const QByteArray MovieReaderTag = QByteArrayLiteral("<script defer src=\"movie.js\"></script>\n");

quint32 BigEndian32(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return quint32(quint8(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

quint32 LittleEndian32(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return quint32(quint8(bytes[at + i])); };
    return byte(3) << 24 | byte(2) << 16 | byte(1) << 8 | byte(0);
}

bool LooksLikeXml(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    return bytes.startsWith("<?xml") || bytes.startsWith("<Plexo");
}

// The blocks after a marker at `at`; `failure` says why there are none.
bool BlocksAfter(QByteArrayView movie, qsizetype at, TPublishedMovie &blocks, QString &failure)
{
    const qsizetype xmlAt = at + 5 + 4;
    if (xmlAt > movie.size()) {
        failure = Incomplete;
        return false;
    }
    const qsizetype xmlLength = BigEndian32(movie, at + 5);
    if (!LooksLikeXml(movie.sliced(xmlAt))) {
        failure = NotAGallery;
        return false;
    }
    const qsizetype packLengthAt = xmlAt + xmlLength;
    if (packLengthAt + 4 > movie.size()) {
        failure = Incomplete;
        return false;
    }
    const qsizetype packLength = BigEndian32(movie, packLengthAt);
    if (packLengthAt + 4 + packLength > movie.size()) {
        failure = Incomplete;
        return false;
    }
    blocks = {movie.sliced(xmlAt, xmlLength), movie.sliced(packLengthAt + 4, packLength)};
    return true;
}

// ---- the project document ----------------------------------------------------------------------

// A property named twice counts with its last value, as the project reader takes it.
pugi::xml_node Child(pugi::xml_node node, const char *name)
{
    pugi::xml_node found;
    for (pugi::xml_node child = node.child(name); child; child = child.next_sibling(name))
        found = child;
    return found;
}

// The element's own text (text and CDATA directly inside it).
QString Field(pugi::xml_node node, const char *name)
{
    QString text;
    for (pugi::xml_node part : Child(node, name).children())
        if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata)
            text += QString::fromUtf8(part.value());
    return text;
}

bool Flag(pugi::xml_node node, const char *name)
{
    return Field(node, name).trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The leading whole number of the text (sign and digits), 0 when there is none.
qint64 Integer(pugi::xml_node node, const char *name)
{
    const QString text = Field(node, name).trimmed();
    qsizetype end = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    while (end < text.size() && end < 19 && text[end].isDigit())
        ++end;
    return text.left(end).toLongLong();
}

// Unsigned 32-bit values that were stored as signed numbers.
qint64 Cardinal(pugi::xml_node node, const char *name)
{
    return qint64(quint32(Integer(node, name)));
}

QString HexColour(qint64 value)
{
    return QStringLiteral("#%1").arg(quint32(value) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// The data of the pack block at `offset`; empty when the block does not fit the pack or differs
// from the length the document recorded.
QByteArrayView PackBlock(QByteArrayView pack, qint64 offset, qint64 expectedLength)
{
    if (offset < 0 || offset + 4 > pack.size())
        return {};
    const qint64 length = BigEndian32(pack, offset);
    if (offset + 4 + length > pack.size() || (expectedLength > 0 && length != expectedLength))
        return {};
    return pack.sliced(offset + 4, length);
}

// A picture in memory, read the way a browser shows it: turned as its orientation says.
class TPicture {
public:
    explicit TPicture(QByteArrayView picture) : Bytes(QByteArray::fromRawData(picture.data(), picture.size()))
    {
        Buffer.open(QIODevice::ReadOnly);
        Reader.setDevice(&Buffer);
        Reader.setAutoTransform(true);
    }
    bool Turned() { return Reader.transformation() & QImageIOHandler::TransformationRotate90; }
    // Empty when the picture cannot be read.
    QSize ShownSize()
    {
        const QSize size = Reader.size();
        return Turned() ? size.transposed() : size;
    }

    QByteArray Bytes;
    QBuffer Buffer{&Bytes};
    QImageReader Reader;
};

QString Numbered(int index)
{
    return QStringLiteral("%1.jpg").arg(index + 1, 4, 10, QLatin1Char('0'));
}

// ---- the folder --------------------------------------------------------------------------------

// The photo fitted into the thumbnail box as a JPEG; the photo itself when it fits already or
// cannot be decoded (the browser may still show what Qt cannot read).
QByteArray Thumbnail(QByteArrayView photo)
{
    TPicture picture(photo);
    const QSize size = picture.ShownSize();
    if (!size.isValid() || (size.width() <= WebThumbnailWidth && size.height() <= WebThumbnailHeight))
        return QByteArray(photo.data(), photo.size());
    const QSize fitted = size.scaled(WebThumbnailWidth, WebThumbnailHeight, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // The reader scales before it turns the picture.
    picture.Reader.setScaledSize(picture.Turned() ? fitted.transposed() : fitted);
    const QImage image = picture.Reader.read();
    if (image.isNull())
        return QByteArray(photo.data(), photo.size());
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(80);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        return QByteArray(photo.data(), photo.size());
    return jpeg;
}

// Runs `writePhoto` for photos 0 .. count - 1 on a thread for each processor. Reports progress and
// polls for cancellation on the calling thread.
void WritePhotos(int count, const std::function<void(int index)> &writePhoto, const TWebGalleryOptions &options)
{
    const int threads = std::clamp(QThread::idealThreadCount(), 1, std::max(count, 1));
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable changed;
    int done = 0;
    QString failure;

    const auto work = [&] {
        for (int i = next++; i < count && !stop; i = next++) {
            QString problem;
            try {
                writePhoto(i);
            } catch (const AppError &error) {
                problem = error.message();
            } catch (const std::exception &error) {
                problem = QString::fromLocal8Bit(error.what());
            }
            std::lock_guard<std::mutex> guard(lock);
            ++done;
            if (!problem.isEmpty() && failure.isEmpty()) {
                failure = problem;
                stop = true;
            }
            changed.notify_all();
        }
    };
    if (options.Cancelled && options.Cancelled())
        throw AppError(QStringLiteral("Cancel"));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(work);
    bool cancelled = false;
    {
        std::unique_lock<std::mutex> guard(lock);
        int reported = -1;
        while (done < count && !stop) {
            const int now = done;
            guard.unlock();
            if (options.Progress && now != reported)
                options.Progress(now * 100 / count);
            reported = now;
            cancelled = options.Cancelled && options.Cancelled();
            guard.lock();
            if (cancelled)
                stop = true;
            else
                changed.wait_for(guard, std::chrono::milliseconds(100), [&] { return done != now || stop; });
        }
    }
    for (std::thread &worker : workers)
        worker.join();
    if (cancelled)
        throw AppError(QStringLiteral("Cancel"));
    if (!failure.isEmpty())
        throw AppError(failure);
    if (options.Progress)
        options.Progress(100);
}

void CheckCancelled(const TWebGalleryOptions &options)
{
    if (options.Cancelled && options.Cancelled())
        throw AppError(QStringLiteral("Cancel"));
}

// The player's file `name`. Only a regular file is read: a FIFO in its place would never end.
QByteArray ReadPlayerFile(const QString &playerFolder, const QString &name)
{
    QFile file(playerFolder + QLatin1Char('/') + name);
    if (file.fileName().startsWith(QLatin1Char(':'))) { // a Qt resource
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("File Not Found %1").arg(file.fileName()));
        return file.readAll();
    }
    QString why;
    if (!OpenRegularFile(file, &why)) {
        if (!PathExists(file.fileName()))
            throw AppError(QStringLiteral("File Not Found %1").arg(file.fileName()));
        throw AppError(QStringLiteral("Cannot open %1: %2").arg(file.fileName(), why));
    }
    return file.readAll();
}

// The project's photo that photo `index` of the gallery was packed from; null for a gallery made
// from a movie alone.
const TWebPhotoSource *SourceOf(const TWebGalleryContent &content, size_t index, const TWebGalleryOptions &options)
{
    const int position = index < content.Positions.size() ? content.Positions[index] : -1;
    return position >= 0 && size_t(position) < options.Sources.size() ? &options.Sources[size_t(position)] : nullptr;
}

// Writes photo `index` of `content` and its thumbnail: in its sizes when its source is known and
// can be read, else as it was packed. Returns the sizes written, ascending.
std::vector<TPublishedSize> WritePhoto(TGalleryWriter &writer, TPhotoSizeWriter &sizeWriter,
                                       const TWebGalleryContent &content, size_t index, const TWebGalleryOptions &options)
{
    const TWebGalleryFile &photo = content.Photos[index];
    const QString name = QFileInfo(photo.Name).fileName();
    writer.Write(QStringLiteral("thumbs/") + name, Thumbnail(photo.Data));
    std::vector<TPublishedSize> sizes;
    if (const TWebPhotoSource *source = SourceOf(content, index, options); source && options.ScalePhoto)
        sizes = WritePhotoSizes(sizeWriter, name, source->Picture, options.ScalePhoto);
    if (sizes.empty()) {
        writer.Write(photo.Name, photo.Data);
        if (const QSize size = TPicture(photo.Data).ShownSize(); !size.isEmpty())
            sizes.push_back({photo.Name, size.width(), size.height()});
    }
    return sizes;
}

QJsonObject DetailsObject(const TPhotoDetails &details)
{
    QJsonObject object;
    const auto put = [&object](const char *key, const QString &text) {
        if (!text.isEmpty())
            object.insert(QLatin1String(key), text);
    };
    put("taken", details.Taken);
    put("camera", details.Camera);
    put("lens", details.Lens);
    put("exposure", details.Exposure);
    return object;
}

// Adds to the gallery data's photos their sizes and, as the author chose, their details and the
// file to download.
void DescribePhotos(QJsonObject &data, const TWebGalleryContent &content,
                    const std::vector<std::vector<TPublishedSize>> &sizes, const TWebGalleryOptions &options)
{
    QJsonArray photos = data.value(QStringLiteral("photos")).toArray();
    for (qsizetype i = 0; i < photos.size() && size_t(i) < sizes.size(); ++i) {
        QJsonObject photo = photos[i].toObject();
        const std::vector<TPublishedSize> &written = sizes[size_t(i)];
        ListPhotoSizes(photo, written);
        const TWebPhotoSource *source = SourceOf(content, size_t(i), options);
        if (options.PhotoDetails && source && !source->Details.IsEmpty())
            photo.insert(QStringLiteral("details"), DetailsObject(source->Details));
        if (options.AllowDownload && !written.empty())
            photo.insert(QStringLiteral("download"), written.back().Src);
        photos[i] = photo;
    }
    data.insert(QStringLiteral("photos"), photos);
}

void CopyPlayer(const QString &playerFolder, const QByteArray &pageTemplate, TGalleryWriter &writer,
                const TWebGalleryOptions &options)
{
    const TPlayerFiles files = PlayerFilesNamedBy(pageTemplate);
    if (files.Scripts.isEmpty())
        throw AppError(QStringLiteral("The gallery player's page %1 names no scripts").arg(playerFolder + QStringLiteral("/index.html")));
    for (const QString &name : files.Styles + files.Scripts) {
        CheckCancelled(options);
        writer.Write(QStringLiteral("player/") + name, ReadPlayerFile(playerFolder, name));
    }
}

} // namespace

TPlayerFiles PlayerFilesNamedBy(const QByteArray &pageTemplate)
{
    static const QRegularExpression scriptForm(QStringLiteral("<script[^>]*\\ssrc=\"([^\"]+)\""));
    static const QRegularExpression styleForm(QStringLiteral("<link rel=\"stylesheet\" href=\"([^\"]+)\""));
    const QString page = QString::fromUtf8(pageTemplate);
    TPlayerFiles files;
    for (const QRegularExpressionMatch &match : styleForm.globalMatch(page))
        files.Styles << match.captured(1);
    for (const QRegularExpressionMatch &match : scriptForm.globalMatch(page))
        files.Scripts << match.captured(1);
    return files;
}

TPublishedMovie ReadPublishedMovie(QByteArrayView movie)
{
    if (movie.isEmpty())
        throw AppError(QStringLiteral("This file is empty."));
    if (movie.size() < 8 || !(movie.startsWith("FWS") || movie.startsWith("CWS")))
        throw AppError(NotAGallery);
    TPublishedMovie blocks;
    QString failure = NotAGallery;
    if (movie.startsWith("FWS")) {
        const qsizetype playerLength = LittleEndian32(movie, 4);
        if (playerLength > movie.size())
            throw AppError(Incomplete);
        if (!movie.sliced(playerLength).startsWith("*****"))
            throw AppError(playerLength + 5 > movie.size() ? Incomplete : NotAGallery);
        if (!BlocksAfter(movie, playerLength, blocks, failure))
            throw AppError(failure);
        return blocks;
    }
    for (qsizetype at = movie.indexOf("*****", 8); at >= 0; at = movie.indexOf("*****", at + 1)) {
        QString problem;
        if (BlocksAfter(movie, at, blocks, problem))
            return blocks;
        if (problem == Incomplete)
            failure = Incomplete;
    }
    throw AppError(failure);
}

TWebGalleryContent WebGalleryContent(const TPublishedMovie &movie)
{
    pugi::xml_document document;
    if (!document.load_buffer(movie.Xml.data(), size_t(movie.Xml.size()), pugi::parse_default | pugi::parse_ws_pcdata,
                              pugi::encoding_utf8))
        throw AppError(ListDamaged);
    const pugi::xml_node project = document.document_element();
    if (QString::fromUtf8(project.name()).compare(QLatin1String("plexo"), Qt::CaseInsensitive) != 0)
        throw AppError(NotAGallery);
    const pugi::xml_node templ = Child(project, "Template");
    const pugi::xml_node seting = Child(project, "Seting");
    const pugi::xml_node images = Child(project, "Images");
    TWebGalleryContent content;

    // The picture is packed right after the template movie. A publish that found no picture to
    // pack leaves an earlier publish's offsets behind, which may now point at a photo.
    QJsonValue background = QJsonValue::Null;
    const qint64 pictureAt = Cardinal(templ, "ImgOffset");
    if (Flag(templ, "UseBgImage") && pictureAt == Cardinal(templ, "MD5O") + 4 + Cardinal(templ, "CRTS")) {
        const QByteArrayView picture = PackBlock(movie.Pack, pictureAt, Cardinal(templ, "ImgSize"));
        if (!picture.isEmpty()) {
            background = QStringLiteral("background.jpg");
            content.Others.push_back({background.toString(), picture});
        }
    }
    QJsonValue music = QJsonValue::Null;
    if (Flag(seting, "UseMusic")) {
        const QByteArrayView mix = PackBlock(movie.Pack, Integer(seting, "MD5O"), Integer(seting, "CRTS"));
        if (!mix.isEmpty()) {
            music = QStringLiteral("music.mp3");
            content.Others.push_back({music.toString(), mix});
        }
    }
    QJsonArray photos;
    int position = -1;
    for (pugi::xml_node image : images.children()) {
        if (image.type() != pugi::node_element)
            continue;
        ++position;
        const QByteArrayView data = PackBlock(movie.Pack, Integer(image, "MD5O"), Integer(image, "CRTS"));
        if (data.isEmpty())
            continue;
        const QString name = Numbered(int(content.Photos.size()));
        content.Photos.push_back({QStringLiteral("photos/") + name, data});
        content.Positions.push_back(position);
        const QSize size = TPicture(data).ShownSize();
        photos.append(QJsonObject{
            {QStringLiteral("src"), QStringLiteral("photos/") + name},
            {QStringLiteral("thumb"), QStringLiteral("thumbs/") + name},
            {QStringLiteral("width"), size.width() > 0 ? size.width() : 0},
            {QStringLiteral("height"), size.height() > 0 ? size.height() : 0},
            {QStringLiteral("caption"), Field(image, "Caption")},
            {QStringLiteral("description"), Field(image, "Description")},
            {QStringLiteral("url"), Field(image, "URL")},
            {QStringLiteral("urlType"),
             Field(image, "URLType").trimmed() == QLatin1String("st_current") ? QStringLiteral("st_current")
                                                                             : QStringLiteral("st_new")},
        });
    }
    if (photos.isEmpty())
        throw AppError(NoPhotos);

    content.Data = QJsonObject{
        {QStringLiteral("format"), QStringLiteral("lumivue-gallery")},
        {QStringLiteral("version"), 1},
        {QStringLiteral("stage"),
         QJsonObject{{QStringLiteral("width"), Integer(seting, "Width")}, {QStringLiteral("height"), Integer(seting, "Height")}}},
        {QStringLiteral("template"),
         QJsonObject{
             {QStringLiteral("id"), Integer(templ, "TemplateID")},
             {QStringLiteral("useFrame"), Flag(templ, "UseFrame")},
             {QStringLiteral("bgColor"), HexColour(Integer(templ, "BgColor"))},
             {QStringLiteral("background"), background},
             {QStringLiteral("useLight"), Flag(templ, "UseLight")},
             {QStringLiteral("useFill"), Flag(templ, "UseFill")},
             {QStringLiteral("autoPlay"), Flag(templ, "AutoPlay")},
             {QStringLiteral("autoDelay"), Integer(templ, "AutoDelay")},
             {QStringLiteral("autoLoop"), Flag(templ, "AutoLoop")},
             {QStringLiteral("fullPlay"), Flag(templ, "FullPlay")},
             {QStringLiteral("dragType"), Field(templ, "DragType").trimmed()},
         }},
        {QStringLiteral("music"),
         QJsonObject{{QStringLiteral("src"), music},
                     {QStringLiteral("loop"), Child(seting, "MusicLoop") ? Flag(seting, "MusicLoop") : true}}},
        {QStringLiteral("photos"), photos},
    };
    return content;
}

namespace {

// The page template is the player's own page: its files sit beside it and it reads dropped movies.
// A gallery's page finds the files in player/ and reads no movie. Its head also names the first
// photo's thumbnail, so that the browser loads it beside the scripts rather than after them.
QByteArray GalleryPageTemplate(QByteArray page, const QJsonArray &photos)
{
    page.replace(MovieReaderTag, QByteArray());
    page.replace(" src=\"", " src=\"player/").replace(" href=\"", " href=\"player/");
    const QByteArray firstThumb =
        photos.isEmpty() ? QByteArray() : photos.first().toObject().value(QStringLiteral("thumb")).toString().toUtf8();
    const qsizetype styleAt = page.indexOf("<link rel=\"stylesheet\"");
    if (styleAt >= 0 && !firstThumb.isEmpty())
        page.insert(styleAt, "<link rel=\"preload\" as=\"image\" fetchpriority=\"high\" href=\"" + firstThumb + "\">\n");
    return page;
}

// Text for HTML, in element content and quoted attributes alike.
QString HtmlEscaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'')
            escaped += QStringLiteral("&#%1;").arg(c.unicode());
        else
            escaped += c;
    }
    return escaped;
}

QString Text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// The description and the tags that link previews read. The preview's picture is the first
// photo; its address is relative, as the gallery does not know where it will be put.
QByteArray PageHead(const QString &title, const QString &description, const QJsonArray &photos)
{
    const auto meta = [](const char *attribute, const char *name, const QString &content) {
        return QStringLiteral("<meta %1=\"%2\" content=\"%3\">\n")
            .arg(QLatin1String(attribute), QLatin1String(name), HtmlEscaped(content));
    };
    QString head = meta("name", "description", description) + meta("property", "og:type", QStringLiteral("website")) +
                   meta("property", "og:title", title) + meta("property", "og:description", description);
    if (!photos.isEmpty()) {
        const QJsonObject first = photos.first().toObject();
        head += meta("property", "og:image", Text(first, "src"));
        if (first.value(QStringLiteral("width")).toInt() > 0 && first.value(QStringLiteral("height")).toInt() > 0) {
            head += meta("property", "og:image:width", QString::number(first.value(QStringLiteral("width")).toInt()));
            head += meta("property", "og:image:height", QString::number(first.value(QStringLiteral("height")).toInt()));
        }
    }
    return head.toUtf8();
}

// The gallery as a plain page: its title, description and a list of links to the photos, each
// with its thumbnail and caption.
QByteArray PageList(const QString &title, const QString &description, const QJsonArray &photos)
{
    QString list = QStringLiteral("<h1>%1</h1>\n").arg(HtmlEscaped(title));
    if (!description.isEmpty())
        list += QStringLiteral("<p class=\"gallery-description\">%1</p>\n").arg(HtmlEscaped(description));
    list += QStringLiteral("<ul class=\"photo-list\">\n");
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const QJsonObject photo = photos[i].toObject();
        const QString caption = Text(photo, "caption").simplified();
        // A link needs a name: the caption, else the description, else its number.
        QString name = caption.isEmpty() ? Text(photo, "description").simplified() : caption;
        if (name.isEmpty())
            name = QStringLiteral("Photo %1").arg(i + 1);
        const QSize thumb = QSize(photo.value(QStringLiteral("width")).toInt(), photo.value(QStringLiteral("height")).toInt());
        QString size;
        if (!thumb.isEmpty()) {
            const QSize shown = thumb.width() <= WebThumbnailWidth && thumb.height() <= WebThumbnailHeight
                                    ? thumb
                                    : thumb.scaled(WebThumbnailWidth, WebThumbnailHeight, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            size = QStringLiteral(" width=\"%1\" height=\"%2\"").arg(shown.width()).arg(shown.height());
        }
        list += QStringLiteral("<li><a href=\"%1\"><img src=\"%2\" alt=\"%3\"%4 loading=\"lazy\"></a>%5</li>\n")
                    .arg(HtmlEscaped(Text(photo, "src")), HtmlEscaped(Text(photo, "thumb")), HtmlEscaped(name), size,
                         HtmlEscaped(caption));
    }
    list += QStringLiteral("</ul>");
    return list.toUtf8();
}

} // namespace

QString WebGalleryDescription(const QString &title, const QJsonArray &photos)
{
    QString text = photos.size() == 1 ? QStringLiteral("%1: a gallery of 1 photo").arg(title)
                                      : QStringLiteral("%1: a gallery of %2 photos").arg(title).arg(photos.size());
    QStringList captions;
    qsizetype length = 0;
    for (const QJsonValue &photo : photos) {
        const QString caption = photo.toObject().value(QStringLiteral("caption")).toString().simplified();
        if (caption.isEmpty())
            continue;
        if (length + caption.size() > DescribedCaptionsLength)
            break;
        captions << caption;
        length += caption.size() + 2;
    }
    if (!captions.isEmpty())
        text += QStringLiteral(" \u2014 ") + captions.join(QStringLiteral(", "));
    return text;
}

QByteArray WebGalleryPage(const QByteArray &pageTemplate, const QString &title, const QJsonObject &data)
{
    // Markup characters and the two line separators JavaScript once took for line ends become
    // escapes, so no caption can close the data block. They only occur inside strings.
    QByteArray json = QJsonDocument(data).toJson(QJsonDocument::Compact);
    json.replace("<", "\\u003c").replace(">", "\\u003e").replace("&", "\\u0026");
    json.replace("\xE2\x80\xA8", "\\u2028").replace("\xE2\x80\xA9", "\\u2029");

    const QJsonArray photos = data.value(QStringLiteral("photos")).toArray();
    QString description = data.value(QStringLiteral("description")).toString();
    if (description.isEmpty())
        description = WebGalleryDescription(title, photos);
    QByteArray page = GalleryPageTemplate(pageTemplate, photos);
    // Every place is found in the template first and filled from the last to the first, so no
    // text put in can plant another place's mark or move one.
    std::vector<std::pair<qsizetype, std::pair<QByteArray, QByteArray>>> places;
    const auto place = [&](const QByteArray &mark, const QByteArray &text) {
        if (const qsizetype at = page.indexOf(mark); at >= 0)
            places.push_back({at, {mark, text}});
    };
    place(TitlePlaceholder, HtmlEscaped(title).toUtf8());
    place(DataPlaceholder, json);
    if (places.size() < 2)
        throw AppError(QStringLiteral("The gallery player's page has no place for the gallery"));
    place(HeadPlaceholder, PageHead(title, description, photos));
    place(ListPlaceholder, PageList(title, description, photos));
    std::sort(places.begin(), places.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[at, filling] : places)
        page.replace(at, filling.first.size(), filling.second);
    return page;
}

bool IsWebGalleryFolder(const QString &folder)
{
    QFile page(folder + QStringLiteral("/index.html"));
    return OpenRegularFile(page) && page.read(64 * 1024).contains(DataBlockMark);
}

bool MayHoldWebGallery(const QString &path)
{
    return WebGalleryReplaceProblem(path).isEmpty();
}

void MakeWebGallery(QByteArrayView movie, const QString &target, const TWebGalleryOptions &options)
{
    // "trip/" names the folder trip as well.
    const QString path = AbsolutePath(target);
    if (const QString problem = WebGalleryReplaceProblem(path); !problem.isEmpty())
        throw AppError(problem);
    const TWebGalleryContent content = WebGalleryContent(ReadPublishedMovie(movie));
    QJsonObject data = content.Data;
    data.insert(QStringLiteral("title"), options.Title.trimmed().isEmpty() ? QStringLiteral("Gallery") : options.Title.trimmed());
    if (options.FullScreen) {
        QJsonObject templ = data.value(QStringLiteral("template")).toObject();
        templ.insert(QStringLiteral("fullPlay"), true);
        data.insert(QStringLiteral("template"), templ);
    }
    CheckCancelled(options);
    const QString title = data.value(QStringLiteral("title")).toString();
    data.insert(QStringLiteral("description"), WebGalleryDescription(title, data.value(QStringLiteral("photos")).toArray()));
    const QByteArray pageTemplate = ReadPlayerFile(options.PlayerFolder, QStringLiteral("index.html"));

    // Made in a partial folder beside the target, which also clears what killed runs left there;
    // a finished gallery swapped out of the target's place counts as their own too.
    TPartialFolder work(path, IsReplaceableWebGallery);
    TGalleryWriter writer(work);
    for (const char *sub : {"player", "photos", "thumbs"})
        writer.MakeFolder(QLatin1String(sub));
    CopyPlayer(options.PlayerFolder, pageTemplate, writer, options);
    for (const TWebGalleryFile &file : content.Others)
        writer.Write(file.Name, file.Data);
    std::vector<std::vector<TPublishedSize>> sizes(content.Photos.size());
    TPhotoSizeWriter sizeWriter(writer);
    WritePhotos(
        int(content.Photos.size()),
        [&](int i) { sizes[size_t(i)] = WritePhoto(writer, sizeWriter, content, size_t(i), options); }, options);
    DescribePhotos(data, content, sizes, options);
    writer.Write(QStringLiteral("index.html"), WebGalleryPage(pageTemplate, title, data));
    writer.WriteManifest();
    CheckCancelled(options);
    // What the folder holds is now a gallery; the target is checked again, as time has passed.
    if (const QString problem = WebGalleryReplaceProblem(path); !problem.isEmpty())
        throw AppError(problem);
    work.Finish();
    PutGalleryInPlace(work.Path(), path);
}
