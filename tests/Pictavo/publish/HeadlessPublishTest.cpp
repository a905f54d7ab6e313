// The headless publish command on the bundled sample project, run as a separate process on a
// copy of the program folder.
#include "DetailedPicture.h"
#include "ExifFixtures.h"
#include "MovieFixtures.h"
#include "TestFiles.h"
#include "ZeroPng.h"
#include "platform/RegularFile.h"
#include "project/UDataDef.h"
#include "publish/SWFStreamReader.h"
#include "publish/WebGalleryOutput.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "VexaCodecs.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <memory>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

const QString ProgramDir = QStringLiteral(PROGRAM_FOLDER);

// A WAV file of a 440 Hz tone: PCM, mono, 8000 Hz, 16 bits.
QByteArray ToneWav(int seconds)
{
    QByteArray samples;
    for (int i = 0; i < 8000 * seconds; ++i) {
        const auto s = qint16(10000 * std::sin(2 * M_PI * 440 * i / 8000));
        samples.append(reinterpret_cast<const char *>(&s), 2);
    }
    QByteArray wav("RIFF");
    const auto put = [&](quint32 v, int bytes) { wav.append(reinterpret_cast<const char *>(&v), bytes); };
    put(36 + samples.size(), 4);
    wav.append("WAVEfmt ");
    // PCM, mono, 8000 Hz, 16000 bytes per second, 2 bytes per frame, 16 bits.
    const std::pair<quint32, int> format[] = {{16, 4}, {1, 2}, {1, 2}, {8000, 4}, {16000, 4}, {2, 2}, {16, 2}};
    for (const auto &[v, bytes] : format)
        put(v, bytes);
    wav.append("data");
    put(samples.size(), 4);
    return wav + samples;
}

// Writes a file whose name is given as bytes, which need not be UTF-8.
bool WriteNamedFile(const QByteArray &name, const QByteArray &bytes)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return fd >= 0 && ::close(fd) == 0 && written;
}

// The bytes of a file whose name is given as bytes; empty when it cannot be read.
QByteArray ReadNamedFile(const QByteArray &name)
{
    QFile file;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return {};
    return file.readAll();
}

// The names in a folder named as bytes, as bytes, sorted.
QList<QByteArray> FolderNames(const QByteArray &folder)
{
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Takes from this process, and from what it runs, the capabilities that let root read and write
// any file, so that permissions hold for root too. Without them (not root) nothing changes.
void DropFileCapabilities()
{
    const uint32_t dac = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH;
    prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) == 0) {
        data[0].inheritable &= ~dac;
        syscall(SYS_capset, &header, data);
    }
}

class HeadlessPublishTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *name : {"Res/BaseFlash.swf", "Res/TemplateXML.xml", "libavcodec-52.dll", "libavformat-52.dll",
                                 "Slideplay.exe", "Saverhost.exe", "language/language.xml", "WebPage/webpage.js",
                                 "Mailsend.exe"}) {
            QDir().mkpath(QFileInfo(home.filePath(name)).absolutePath());
            ASSERT_TRUE(QFile::copy(ProgramDir + "/" + name, home.filePath(name))) << name;
        }
        QDir().mkpath(home.filePath("GalleryPlayer"));
        for (const QString &name : QDir(ProgramDir + "/GalleryPlayer").entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(ProgramDir + "/GalleryPlayer/" + name, home.filePath("GalleryPlayer/" + name)));
    }

    // Starts `program` on the copied program folder, with the user's folders below the test's own;
    // `more` sets more variables, each NAME=value.
    std::unique_ptr<QProcess> Start(const QString &program, const QStringList &arguments, const QStringList &more = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LUMIVUE_HOME", home.path());
        QDir().mkpath(RuntimeFolder());
        environment.insert("XDG_RUNTIME_DIR", RuntimeFolder());
        environment.insert("XDG_CACHE_HOME", CacheFolder());
        environment.insert("XDG_DATA_HOME", user.filePath("data"));
        for (const QString &variable : more)
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        process->setProcessEnvironment(environment);
        if (withoutFileCapabilities)
            process->setChildProcessModifier(DropFileCapabilities);
        process->start(program, arguments);
        return process;
    }

    // The exit code of a started program; -1 when it crashed or did not end in time.
    int Finish(QProcess &process)
    {
        if (!process.waitForFinished(120000))
            return -1;
        output = process.readAllStandardOutput();
        errors = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    int Run(const QString &program, const QStringList &arguments, const QStringList &more = {})
    {
        return Finish(*Start(program, arguments, more));
    }

    int Publish(const QString &kind, const QString &output)
    {
        return Run(PICTAVO_EXECUTABLE, {"--publish", ProgramDir + "/Sample/sample.vlpj", "--kind", kind, "--output", output});
    }

    // The project and the data pack inside a published 960 × 540 movie.
    void SplitMovie(const QByteArray &movie, TProjItem &project, QByteArray &pack)
    {
        SplitPublishedMovie(movie, home.filePath("libavformat-52.dll"), out.filePath("embedded.xml"), project, pack);
    }

    // A copy of the sample project and its pictures in the output folder, so that a publish that
    // wrongly wrote over an input would harm only the copy. Returns the project's path.
    QString CopySample()
    {
        const QString from = ProgramDir + "/Sample/";
        const QString to = out.filePath("Sample/");
        for (const QString &name : QDir(from).entryList({"*.jpg", "*.jpeg"}, QDir::Files))
            WriteTestFile(to + name, ReadTestFile(from + name));
        for (const char *day : {"day1", "day2", "day3"})
            for (const QString &name : QDir(from + "photos/" + day).entryList(QDir::Files))
                WriteTestFile(to + "photos/" + day + "/" + name, ReadTestFile(from + "photos/" + day + "/" + name));
        QByteArray document = ReadTestFile(from + "sample.vlpj");
        document.replace(from.toUtf8(), to.toUtf8());
        WriteTestFile(to + "sample.vlpj", document);
        return to + "sample.vlpj";
    }

    int PublishCopy(const QString &project, const QString &kind, const QString &output)
    {
        return Run(PICTAVO_EXECUTABLE, {"--publish", project, "--kind", kind, "--output", output});
    }

    // The run's work files are gone.
    void ExpectNoWorkFiles() { EXPECT_EQ(LeftRunFolders(), QStringList()); }

    QString RuntimeFolder() const { return user.filePath("runtime"); }
    QString CacheFolder() const { return user.filePath("cache"); }
    // The work folders of runs left in the runtime folder.
    QStringList LeftRunFolders() const
    {
        return QDir(RuntimeFolder() + "/lumivue").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir home, out, user;
    QByteArray output, errors;
    bool withoutFileCapabilities = false; // programs are started without root's power over files
};

TEST_F(HeadlessPublishTest, SampleMovieHoldsPlayerXmlAndPack)
{
    const QString path = out.filePath("sample.swf");
    ASSERT_EQ(Publish("swf", path), 0) << errors.toStdString();
    EXPECT_TRUE(output.contains("(2/3)  ")) << output.toStdString();
    EXPECT_TRUE(output.contains("(3/3)  "));
    const QByteArray movie = ReadTestFile(path);
    EXPECT_TRUE(movie.startsWith("CWS"));
    TProjItem project;
    QByteArray pack;
    ASSERT_NO_FATAL_FAILURE(SplitMovie(movie, project, pack));
    const TTemplate &templ = *project.Template();
    const QByteArray templates = ReadTestFile(home.filePath("libavcodec-52.dll"));
    EXPECT_EQ(pack.mid(templ.MD5O(), 4 + templ.CRTS()), templates.mid(templ.SelectOffset(), 4 + templ.SelectSize()));
    ASSERT_TRUE(templ.UseBgImage());
    EXPECT_EQ(BigEndianAt(pack, templ.ImgOffset()), templ.ImgSize());
    EXPECT_EQ(pack.mid(templ.ImgOffset() + 4, templ.ImgSize()), ReadTestFile(templ.ThumbImg()));
    ASSERT_EQ(project.Images()->Count(), 6);
    for (int i = 0; i < project.Images()->Count(); ++i) {
        const TImageObj &photo = *project.Images()->Items(i);
        ASSERT_EQ(BigEndianAt(pack, photo.MD5O()), quint32(photo.CRTS()));
        QByteArray data = pack.mid(photo.MD5O() + 4, photo.CRTS());
        QBuffer image(&data);
        EXPECT_EQ(QImageReader(&image, "jpeg").size(), QSize(720, 540)) << "photo " << i;
    }
    EXPECT_EQ(QFileInfo(project.Images()->Items(2)->OutFile()).fileName(), "beach_OutPut(1).jpeg");
    // The run's work files are gone.
    EXPECT_EQ(LeftRunFolders(), QStringList());
}

// Each run has a work folder of its own: two publishes of different projects at once both give
// their own photos, and neither leaves its folder behind.
TEST_F(HeadlessPublishTest, TwoPublishesAtOnceGiveTheirOwnMovies)
{
    TProjItem second;
    second.LoadFromFile(ProgramDir + "/Sample/sample.vlpj");
    while (second.Images()->Count() > 2)
        second.Images()->Delete(0);
    second.SaveToFile(out.filePath("second.vlpj"));
    const QString projects[] = {ProgramDir + "/Sample/sample.vlpj", out.filePath("second.vlpj")};
    const QString movies[] = {out.filePath("first.swf"), out.filePath("second.swf")};
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 2; ++i)
        runs.push_back(Start(PICTAVO_EXECUTABLE, {"--publish", projects[i], "--kind", "swf", "--output", movies[i]}));
    for (auto &run : runs)
        ASSERT_EQ(Finish(*run), 0) << errors.toStdString();

    // A photo's packed image looks like its own source, not like another photo.
    const auto small = [](const QImage &image) {
        return image.convertToFormat(QImage::Format_RGB32).scaled(16, 12, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const auto difference = [&](const QImage &a, const QImage &b) {
        const QImage x = small(a), y = small(b);
        double sum = 0;
        for (int row = 0; row < 12; ++row)
            for (int column = 0; column < 16; ++column) {
                const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            }
        return sum / (16 * 12 * 3);
    };
    const int counts[] = {6, 2};
    for (int i = 0; i < 2; ++i) {
        TProjItem published;
        QByteArray pack;
        ASSERT_NO_FATAL_FAILURE(SplitMovie(ReadTestFile(movies[i]), published, pack));
        ASSERT_EQ(published.Images()->Count(), counts[i]);
        for (int j = 0; j < counts[i]; ++j) {
            const TImageObj &photo = *published.Images()->Items(j);
            const QImage packed = QImage::fromData(pack.mid(photo.MD5O() + 4, photo.CRTS()), "jpeg");
            EXPECT_LT(difference(packed, QImage(photo.SrcFile())), 6.0) << "movie " << i << " photo " << j;
        }
    }
    EXPECT_EQ(LeftRunFolders(), QStringList());
}

// The lock a live run holds on its work folder, taken here for a folder that stands for one.
struct HeldFolder {
    explicit HeldFolder(const QString &path)
        : fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd >= 0)
            ::flock(fd, LOCK_EX);
    }
    ~HeldFolder()
    {
        if (fd >= 0)
            ::close(fd);
    }
    const int fd;
};

TEST_F(HeadlessPublishTest, WorkFoldersOfRunsThatDiedAreClearedAtTheNextStart)
{
    const QString runtime = RuntimeFolder() + "/lumivue/", cache = CacheFolder() + "/lumivue/";
    WriteTestFile(runtime + "999999-Abc123/TempImg/x_thumb.jpeg", "left by a killed run");
    WriteTestFile(cache + "999998-Def456/Temp/TempData.dat", "left by a killed run");
    QDir().mkpath(runtime + "4242-Live42/TempImg");
    const HeldFolder live(runtime + "4242-Live42");
    ASSERT_GE(live.fd, 0);
    WriteTestFile(runtime + "4243-Afile1", "a file, not a work folder");
    WriteTestFile(runtime + "notes/keep.txt", "not a work folder");
    // A run killed while it publishes leaves its folder behind.
    const QStringList before = LeftRunFolders();
    const auto killed = Start(PICTAVO_EXECUTABLE, {"--publish", ProgramDir + "/Sample/sample.vlpj", "--kind", "swf",
                                                   "--output", out.filePath("killed.swf")});
    QStringList left;
    for (int i = 0; i < 2000 && left.isEmpty() && killed->state() != QProcess::NotRunning; ++i) {
        killed->waitForFinished(5);
        left = LeftRunFolders();
        for (const QString &name : before)
            left.removeAll(name);
    }
    ASSERT_EQ(left.size(), 1) << "the run's folder did not show up while it ran";
    killed->kill();
    killed->waitForFinished();
    ASSERT_TRUE(QFileInfo(runtime + left.first()).isDir());

    ASSERT_EQ(Publish("swf", out.filePath("sample.swf")), 0) << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(runtime + left.first())) << "the killed run's folder";
    EXPECT_FALSE(QFileInfo::exists(runtime + "999999-Abc123"));
    EXPECT_FALSE(QFileInfo::exists(cache + "999998-Def456"));
    EXPECT_TRUE(QFileInfo(runtime + "4242-Live42/TempImg").isDir()) << "a live run keeps its folder";
    EXPECT_EQ(ReadTestFile(runtime + "4243-Afile1"), "a file, not a work folder");
    EXPECT_EQ(ReadTestFile(runtime + "notes/keep.txt"), "not a work folder");
}

TEST_F(HeadlessPublishTest, FilesWhereWorkFoldersWouldBeAreLeftAloneAndTheWorkGoesElsewhere)
{
    // Where the work folders once were, in the program folder (which is only read), and in place
    // of the runtime one.
    WriteTestFile(home.filePath("Temp"), "a file named Temp");
    WriteTestFile(home.filePath("TempImg"), "a file named TempImg");
    WriteTestFile(RuntimeFolder() + "/lumivue", "a file named lumivue");
    const QStringList program = FolderListing(home.path());
    SetFolderWritable(home.path(), false);
    const QString movie = out.filePath("sample.swf");
    const int status = Publish("swf", movie);
    SetFolderWritable(home.path(), true);
    ASSERT_EQ(status, 0) << errors.toStdString();
    EXPECT_EQ(FolderListing(home.path()), program) << "nothing is written into the program folder";
    EXPECT_TRUE(ReadTestFile(movie).startsWith("CWS"));
    EXPECT_EQ(ReadTestFile(home.filePath("Temp")), "a file named Temp");
    EXPECT_EQ(ReadTestFile(home.filePath("TempImg")), "a file named TempImg");
    EXPECT_EQ(ReadTestFile(RuntimeFolder() + "/lumivue"), "a file named lumivue");
    EXPECT_TRUE(QFileInfo(CacheFolder() + "/lumivue").isDir()) << "the work went to the cache folder";
    EXPECT_TRUE(QDir(CacheFolder() + "/lumivue").isEmpty());

    // With no place left the publish fails, says why, and leaves everything as it was.
    QDir(CacheFolder() + "/lumivue").removeRecursively();
    WriteTestFile(CacheFolder() + "/lumivue", "a file named lumivue");
    QFile::remove(movie);
    EXPECT_EQ(Publish("swf", movie), 1);
    EXPECT_TRUE(errors.contains("No work folder could be made")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("a file of that name is in the way")) << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(movie));
    EXPECT_EQ(ReadTestFile(CacheFolder() + "/lumivue"), "a file named lumivue");
}

// Stage 1: two music files with clips of 10 s and 20 s and fades, mixed end to end into the
// movie's music block.
TEST_F(HeadlessPublishTest, MusicIsMixedIntoTheMovie)
{
    const auto tone = [&](const QString &name, int seconds) {
        WriteTestFile(out.filePath(name), ToneWav(seconds));
        return out.filePath(name);
    };
    QString audios = "<Audios>";
    int id = 100;
    const std::tuple<QString, int, int> clips[] = {{tone("first.wav", 12), 1, 11}, {tone("second.wav", 21), 0, 20}};
    for (const auto &[file, begin, end] : clips)
        audios += QString("<TAudio><ID>%1</ID><FileName>%2</FileName><BeginTime>%3</BeginTime><EndTime>%4</EndTime>"
                          "<Length>21</Length><bFadeIn>True</bFadeIn><FadeOut>True</FadeOut></TAudio>")
                      .arg(id++).arg(file).arg(begin).arg(end);
    QByteArray document = ReadTestFile(ProgramDir + "/Sample/sample.vlpj");
    ASSERT_TRUE(document.contains("<Audios />"));
    document.replace("<Audios />", (audios + "</Audios>").toUtf8());
    WriteTestFile(out.filePath("music.vlpj"), document);

    const QString path = out.filePath("music.swf");
    ASSERT_EQ(Run(PICTAVO_EXECUTABLE, {"--publish", out.filePath("music.vlpj"), "--kind", "swf", "--output", path}), 0)
        << errors.toStdString();
    EXPECT_TRUE(output.contains("(1/3)  ")) << output.toStdString();
    EXPECT_LT(output.indexOf("(1/3)  "), output.indexOf("(2/3)  "));
    TProjItem project;
    QByteArray pack;
    ASSERT_NO_FATAL_FAILURE(SplitMovie(ReadTestFile(path), project, pack));
    const TSeting &seting = *project.Seting();
    ASSERT_TRUE(seting.UseMusic());
    ASSERT_EQ(BigEndianAt(pack, seting.MD5O()), quint32(seting.CRTS()));
    WriteTestFile(out.filePath("music.mp3"), pack.mid(seting.MD5O() + 4, seting.CRTS()));

    VexaInitializeCodecs(nullptr);
    FileFormatInfo *info = nullptr;
    VexaMallocFileFormatInfo(&info);
    MediaDecoder *decoder = VexaLoadMediaFile(reinterpret_cast<const char16_t *>(out.filePath("music.mp3").utf16()), info);
    ASSERT_NE(decoder, nullptr);
    VexaResample(44100, 16, 2, decoder);
    std::vector<qint16> samples;
    auto frame = std::make_unique<AudioFrame>();
    while (VexaGetNextAudioFrame(frame.get(), decoder)) {
        const auto *data = reinterpret_cast<const qint16 *>(frame->data);
        samples.insert(samples.end(), data, data + frame->size / 2);
    }
    VexaUnloadMediaFile(decoder);
    VexaFreeFileFormatInfo(info);
    EXPECT_NEAR(samples.size() / 88200.0, 30.0, 0.2);
    const auto rms = [&](double from, double to) {
        double sum = 0;
        const size_t a = size_t(from * 88200), b = std::min(samples.size(), size_t(to * 88200));
        for (size_t i = a; i < b; ++i)
            sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / double(std::max<size_t>(b - a, 1)));
    };
    // The fade-in starts from silence and reaches the full level after 3 s.
    EXPECT_LT(rms(0, 0.05), 0.05 * rms(5, 6));
    EXPECT_GT(rms(5, 6), 3000);
    EXPECT_NEAR(rms(1.4, 1.6) / rms(5, 6), 0.5, 0.08);
    EXPECT_EQ(LeftRunFolders(), QStringList());
}

// A movie with the paths of its run's work folder, which its project XML names, made alike: the
// player, the XML without those paths (nor its length) and the pack.
QByteArray WithoutRunFolder(const QByteArray &movie)
{
    static const QRegularExpression runFolder(QStringLiteral("[^<>]*/lumivue/[0-9]+-[A-Za-z0-9]{6}/"));
    const qint64 marker = movie.indexOf("*****");
    if (marker < 0 || marker + 9 > movie.size())
        return movie;
    const qint64 xmlLength = BigEndianAt(movie, marker + 5);
    const QString xml = QString::fromUtf8(movie.mid(marker + 9, xmlLength)).replace(runFolder, QStringLiteral("RUN/"));
    return movie.left(marker + 5) + xml.toUtf8() + movie.mid(marker + 9 + xmlLength);
}

TEST_F(HeadlessPublishTest, EveryKindCarriesTheSameMovie)
{
    ASSERT_EQ(Publish("swf", out.filePath("movie/sample.swf")), 0) << errors.toStdString();
    const QByteArray movie = WithoutRunFolder(ReadTestFile(out.filePath("movie/sample.swf")));

    ASSERT_EQ(Publish("exe", out.filePath("sample.exe")), 0) << errors.toStdString();
    EXPECT_TRUE(QFileInfo(out.filePath("sample.exe")).isExecutable());
    ASSERT_EQ(Run(out.filePath("sample.exe"), {"--extract", out.filePath("from-exe.swf")}), 0) << errors.toStdString();
    EXPECT_TRUE(WithoutRunFolder(ReadTestFile(out.filePath("from-exe.swf"))) == movie);

    ASSERT_EQ(Publish("scr", out.filePath("sample.scr")), 0) << errors.toStdString();
    ASSERT_EQ(Run(out.filePath("sample.scr"), {"--extract", out.filePath("from-scr.swf")}), 0) << errors.toStdString();
    EXPECT_TRUE(WithoutRunFolder(ReadTestFile(out.filePath("from-scr.swf"))) == movie);

    ASSERT_EQ(Publish("html", out.filePath("page/trip.html")), 0) << errors.toStdString();
    EXPECT_TRUE(ReadTestFile(out.filePath("page/trip.html")).contains("width=\" 960\" height=\"540\""));
    EXPECT_TRUE(WithoutRunFolder(ReadTestFile(out.filePath("page/trip.swf"))) == movie);

    // The stand-ins without a movie say so.
    EXPECT_EQ(Run(home.filePath("Slideplay.exe"), {}), 1);
    EXPECT_TRUE(errors.contains("no gallery movie")) << errors.toStdString();
}

// The page's data block of the web gallery in `folder`.
QJsonObject GalleryData(const QString &folder)
{
    const QByteArray page = ReadTestFile(folder + "/index.html");
    const QByteArray open = "id=\"gallery-data\">";
    const qsizetype start = page.indexOf(open) + open.size();
    return QJsonDocument::fromJson(page.mid(start, page.indexOf("</script>", start) - start)).object();
}

TEST_F(HeadlessPublishTest, WebGalleryFromTheCommandAndFromTheStandIns)
{
    const QString folder = out.filePath("Shared galleries/sample");
    ASSERT_EQ(Publish("web", folder), 0) << errors.toStdString();
    const QJsonObject data = GalleryData(folder);
    EXPECT_EQ(data["title"].toString(), "sample");
    EXPECT_TRUE(ReadTestFile(folder + "/index.html").contains("<title>sample</title>"));
    const QJsonArray photos = data["photos"].toArray();
    ASSERT_EQ(photos.size(), 6);
    EXPECT_EQ(photos[0].toObject()["caption"].toString(), "Beach at dawn");
    // Each photo in its sizes, made from the project's 1024 × 768 originals rather than the packed copies.
    EXPECT_EQ(QSize(photos[0].toObject()["width"].toInt(), photos[0].toObject()["height"].toInt()), QSize(1024, 768));
    EXPECT_EQ(photos[5].toObject()["sizes"].toArray(),
              (QJsonArray{QJsonObject{{"src", "photos/640/0006.jpg"}, {"width", 640}, {"height", 480}},
                          QJsonObject{{"src", "photos/1280/0006.jpg"}, {"width", 1024}, {"height", 768}}}));
    EXPECT_FALSE(photos[0].toObject().contains("details") || photos[0].toObject().contains("download"));
    EXPECT_EQ(data["template"].toObject()["background"].toString(), "background.jpg");
    EXPECT_EQ(QImageReader(folder + "/thumbs/0001.jpg").size(), QSize(320, 240));
    EXPECT_TRUE(QFileInfo(folder + "/player/player.js").isFile());
    EXPECT_EQ(QImageReader(folder + "/photos/1280/0006.jpg").size(), QSize(1024, 768));
    EXPECT_FALSE(QFileInfo::exists(folder + "/music.mp3")) << "the sample has no music";
    // Nothing names the project's folder, the program folder or the output's place.
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QByteArray bytes = ReadTestFile(files.next());
        for (const QString &path : {ProgramDir + "/Sample", home.path(), out.path()})
            EXPECT_FALSE(bytes.contains(path.toUtf8())) << files.filePath().toStdString() << " names " << path.toStdString();
    }
    EXPECT_EQ(LeftRunFolders(), QStringList());
    // Another folder of that name is kept.
    WriteTestFile(out.filePath("letters/letter.txt"), "dear");
    EXPECT_EQ(Publish("web", out.filePath("letters")), 2);
    EXPECT_TRUE(errors.contains("not a web gallery")) << errors.toStdString();
    EXPECT_EQ(ReadTestFile(out.filePath("letters/letter.txt")), "dear");

    // The program and the screen saver carry the same gallery and open it in the browser.
    ASSERT_EQ(Publish("exe", out.filePath("sample.exe")), 0) << errors.toStdString();
    ASSERT_EQ(Run(out.filePath("sample.exe"), {"--web", out.filePath("from-exe")}), 0) << errors.toStdString();
    // They have the movie alone, so each photo in the one size the movie packs.
    const QJsonObject exeData = GalleryData(out.filePath("from-exe"));
    for (const char *key : {"title", "description", "template", "music", "stage"})
        EXPECT_EQ(exeData[key], data[key]) << key;
    const QJsonObject exePhoto = exeData["photos"].toArray()[2].toObject();
    EXPECT_EQ(exePhoto["caption"], photos[2].toObject()["caption"]);
    EXPECT_EQ(exePhoto["sizes"].toArray(),
              (QJsonArray{QJsonObject{{"src", "photos/0003.jpg"}, {"width", 720}, {"height", 540}}}));
    EXPECT_EQ(QImageReader(out.filePath("from-exe/photos/0003.jpg")).size(), QSize(720, 540));
    EXPECT_EQ(ReadTestFile(out.filePath("from-exe/player/player.js")), ReadTestFile(ProgramDir + "/GalleryPlayer/player.js"));
    ASSERT_EQ(Publish("scr", out.filePath("sample.scr")), 0) << errors.toStdString();
    ASSERT_EQ(Run(out.filePath("sample.scr"), {}, {"LUMIVUE_XDG_OPEN=echo"}), 0) << errors.toStdString();
    const QUrl opened(QString::fromUtf8(output.trimmed()));
    EXPECT_EQ(opened.fragment(), "fullscreen");
    ASSERT_TRUE(opened.isLocalFile()) << output.toStdString();
    EXPECT_TRUE(opened.toLocalFile().startsWith(CacheFolder() + "/lumivue/galleries/gallery-"));
    QJsonObject fullScreen = exeData;
    QJsonObject templ = exeData["template"].toObject();
    templ["fullPlay"] = true;
    fullScreen["template"] = templ;
    EXPECT_EQ(GalleryData(QFileInfo(opened.toLocalFile()).path()), fullScreen);
    // Without a browser the user is told where the gallery is.
    EXPECT_EQ(Run(out.filePath("sample.exe"), {}, {"LUMIVUE_XDG_OPEN=false"}), 1);
    EXPECT_TRUE(errors.contains("index.html")) << errors.toStdString();
}

// The project's choices of what a web gallery shares, turned on for one publish from the command
// line: the details of a photo that has them, and downloads; the project file stays as it was.
TEST_F(HeadlessPublishTest, PhotoDetailsAndDownloadsFromTheCommandLine)
{
    const QString project = CopySample();
    const QString camera = out.filePath("Sample/photos/day1/beach.jpg");
    WriteTestFile(camera, ExifBuilder::Jpeg(CameraExif().Tiff(), PlainJpeg(1024, 768)));
    const QByteArray document = ReadTestFile(project);
    ASSERT_EQ(Run(PICTAVO_EXECUTABLE, {"--publish", project, "--kind", "web", "--output", out.filePath("shared"),
                                       "--allow-download", "--photo-details"}),
              0)
        << errors.toStdString();
    const QJsonArray photos = GalleryData(out.filePath("shared"))["photos"].toArray();
    ASSERT_EQ(photos.size(), 6);
    QStringList cameras; // the photos without EXIF have no details
    for (const QJsonValue &photo : photos) {
        if (photo.toObject().contains("details"))
            cameras << photo.toObject()["details"].toObject()["camera"].toString();
        EXPECT_TRUE(photo.toObject()["download"].toString().startsWith("photos/1280/")) << "the largest size";
    }
    EXPECT_EQ(cameras, QStringList{"Canon EOS 5D"});
    EXPECT_EQ(ReadTestFile(project), document);

    ASSERT_EQ(PublishCopy(project, "web", out.filePath("plain")), 0) << errors.toStdString();
    for (const QJsonValue &photo : GalleryData(out.filePath("plain"))["photos"].toArray())
        EXPECT_FALSE(photo.toObject().contains("details") || photo.toObject().contains("download"));

    const struct {
        QStringList arguments;
        const char *problem;
    } wrong[] = {
        {{"--kind", "swf", "--output", out.filePath("a.swf"), "--photo-details"}, "are for --kind web"},
        {{"--kind", "web", "--allow-download", "--output", out.filePath("b"), "--allow-download"}, "--allow-download is given more than once"},
        {{"--kind", "web", "--output", out.filePath("c"), "--photo-details", "yes", "--size", "640x480"}, "unknown option \"yes\""},
    };
    for (const auto &c : wrong) {
        EXPECT_EQ(Run(PICTAVO_EXECUTABLE, QStringList{"--publish", project} + c.arguments), 2) << c.problem;
        EXPECT_TRUE(errors.contains(c.problem)) << errors.toStdString();
    }
}

TEST_F(HeadlessPublishTest, FailuresLeaveNoOutput)
{
    const QString path = out.filePath("kept.swf");
    WriteTestFile(path, "an earlier gallery");
    EXPECT_EQ(Run(PICTAVO_EXECUTABLE, {"--publish", out.filePath("none.vlpj"), "--kind", "swf", "--output", path}), 1);
    EXPECT_TRUE(errors.contains("File Not Found")) << errors.toStdString();
    QFile::remove(home.filePath("libavcodec-52.dll"));
    EXPECT_EQ(Publish("swf", path), 1);
    EXPECT_TRUE(errors.contains("publishing failed")) << errors.toStdString();
    EXPECT_EQ(ReadTestFile(path), "an earlier gallery");
    EXPECT_EQ(Publish("gif", path), 2);
    EXPECT_EQ(Run(PICTAVO_EXECUTABLE, {"--publish", ProgramDir + "/Sample/sample.vlpj", "--kind", "swf", "--output", path,
                                       "--size", "0x100"}),
              2);
    EXPECT_EQ(ReadTestFile(path), "an earlier gallery");
}

// Each option may be given once: a second value (even an equal one) is a wrong command line, and
// nothing is written to either output.
TEST_F(HeadlessPublishTest, RepeatedOptionsAreRefused)
{
    const QString sample = ProgramDir + "/Sample/sample.vlpj", first = out.filePath("a.swf"), second = out.filePath("b.swf");
    const QStringList publish{"--publish", sample}, kind{"--kind", "swf"}, output{"--output", first};
    const struct {
        const char *option;
        QStringList arguments;
    } cases[] = {
        {"--publish", publish + kind + output + publish},
        {"--kind", publish + kind + QStringList{"--kind", "exe"} + output},
        {"--output", publish + kind + output + QStringList{"--output", second}},
        {"--size", publish + kind + output + QStringList{"--size", "640x480", "--size", "640x480"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(Run(PICTAVO_EXECUTABLE, c.arguments), 2);
        EXPECT_TRUE(errors.startsWith(QByteArray("Pictavo: ") + c.option + " is given more than once\nusage: "))
            << errors.toStdString();
    }
    EXPECT_TRUE(QDir(out.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(HeadlessPublishTest, OutputNamingAnInputIsRefused)
{
    const QString project = CopySample();
    const QString photo = out.filePath("Sample/photos/day2/harbour.jpg");
    ASSERT_TRUE(QFile::link(photo, out.filePath("linked.swf")));
    ASSERT_TRUE(QFile::link(project, out.filePath("page.swf")));
    const struct {
        const char *kind;
        QString output;
        QString input;
    } cases[] = {
        {"swf", project, project},
        {"exe", photo, photo},
        {"scr", out.filePath("Sample/background.jpeg"), out.filePath("Sample/background.jpeg")},
        {"swf", out.filePath("linked.swf"), photo},
        {"html", out.filePath("page.html"), project},
        {"swf", home.filePath("libavformat-52.dll"), home.filePath("libavformat-52.dll")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        const QByteArray before = ReadTestFile(c.input);
        EXPECT_EQ(PublishCopy(project, c.kind, c.output), 2);
        EXPECT_TRUE(errors.contains("one of the files the publish reads")) << errors.toStdString();
        EXPECT_TRUE(ReadTestFile(c.input) == before);
    }
    EXPECT_FALSE(QFileInfo::exists(out.filePath("page.html")));
}

TEST_F(HeadlessPublishTest, OutputThatIsNoFileIsRefusedAndLinksAreWrittenThrough)
{
    const QString project = CopySample();
    QDir().mkpath(out.filePath("folder.swf"));
    ASSERT_EQ(mkfifo(QFile::encodeName(out.filePath("fifo.swf")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/null", out.filePath("null.swf")));
    ASSERT_TRUE(QFile::link(out.filePath("fifo.swf"), out.filePath("to-fifo.exe")));
    for (const QString name : {"folder.swf", "fifo.swf", "null.swf", "to-fifo.exe"}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(PublishCopy(project, name.endsWith(".exe") ? "exe" : "swf", out.filePath(name)), 2);
        EXPECT_TRUE(errors.contains(out.filePath(name).toUtf8())) << errors.toStdString();
    }
    EXPECT_TRUE(QFileInfo(out.filePath("folder.swf")).isDir());

    WriteTestFile(out.filePath("real/gallery.swf"), "the previous gallery");
    ASSERT_TRUE(QFile::link(out.filePath("real/gallery.swf"), out.filePath("gallery.swf")));
    ASSERT_EQ(PublishCopy(project, "swf", out.filePath("gallery.swf")), 0) << errors.toStdString();
    EXPECT_TRUE(QFileInfo(out.filePath("gallery.swf")).isSymLink());
    EXPECT_TRUE(ReadTestFile(out.filePath("real/gallery.swf")).startsWith("CWS"));
}

// Special files among the inputs are refused without waiting on them: nothing hangs.
TEST_F(HeadlessPublishTest, SpecialFilesAmongTheInputsDoNotHang)
{
    const QString project = CopySample();
    const auto fifo = [&](const QString &path) {
        QFile::remove(path);
        return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    };
    ASSERT_TRUE(fifo(out.filePath("fifo.vlpj")));
    EXPECT_EQ(PublishCopy(out.filePath("fifo.vlpj"), "swf", out.filePath("a.swf")), 1);
    EXPECT_TRUE(errors.contains("not a regular file")) << errors.toStdString();

    ASSERT_TRUE(fifo(home.filePath("language/language.xml")));
    ASSERT_TRUE(fifo(out.filePath("Sample/background.jpeg")));
    EXPECT_EQ(PublishCopy(project, "swf", out.filePath("b.swf")), 0) << errors.toStdString();

    ASSERT_TRUE(fifo(out.filePath("Sample/photos/day1/dunes.jpg")));
    EXPECT_EQ(PublishCopy(project, "swf", out.filePath("c.swf")), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains("dunes.jpg cannot be read (not a regular file); it is left out.")) << errors.toStdString();
    EXPECT_TRUE(QFileInfo(out.filePath("c.swf")).isFile());

    // The player's page is read as a file too.
    ASSERT_TRUE(fifo(home.filePath("GalleryPlayer/index.html")));
    EXPECT_EQ(PublishCopy(project, "web", out.filePath("d")), 1);
    EXPECT_TRUE(errors.contains("GalleryPlayer/index.html: not a regular file")) << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out.filePath("d")));
    ExpectNoWorkFiles();
}

// Failures name the file and the reason the system gave: an unreadable photo, an output folder
// that may not be written (for root too: its power over files is taken, and /sys refuses new
// files to everyone).
TEST_F(HeadlessPublishTest, FailuresNameTheFileAndTheSystemsReason)
{
    const QString project = CopySample();
    const QString photo = out.filePath("Sample/photos/day2/harbour.jpg");
    withoutFileCapabilities = true;
    ASSERT_TRUE(QFile::setPermissions(photo, QFileDevice::Permissions()));
    EXPECT_EQ(PublishCopy(project, "swf", out.filePath("a.swf")), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(("Pictavo: warning: The photo " + photo + " cannot be read (Permission denied); it is left out.").toUtf8()))
        << errors.toStdString();
    QFile::setPermissions(photo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QDir().mkpath(out.filePath("locked"));
    ASSERT_TRUE(QFile::setPermissions(out.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const struct {
        const char *kind;
        QString output;
        QString failure;
    } cases[] = {
        {"swf", out.filePath("locked/b.swf"), "Cannot create " + out.filePath("locked/b.swf") + ": Permission denied"},
        {"html", out.filePath("locked/b.html"), "Cannot create " + out.filePath("locked/b.html") + ": Permission denied"},
        {"web", out.filePath("locked/b"), "Cannot create " + out.filePath("locked/b") + ": Permission denied"},
        // Below a file: no folder can be made there, whoever asks.
        {"exe", out.filePath("a-file/b.exe"), "Cannot create the folder " + out.filePath("a-file") + ": Not a directory"},
    };
    WriteTestFile(out.filePath("a-file"), "a file, not a folder");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        EXPECT_EQ(PublishCopy(project, c.kind, c.output), 1);
        EXPECT_TRUE(errors.contains(("Pictavo: publishing failed: " + c.failure).toUtf8())) << errors.toStdString();
    }
    QFile::setPermissions(out.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(QDir(out.filePath("locked")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    ExpectNoWorkFiles();
}

// File names are bytes, not always UTF-8: a project, a photo and a music file whose names hold
// bytes such as 0xFF 0xFE and a lone 0xE9, in such a folder, are read, and the movie is written
// under such a name, each as it is. The project file keeps such a path in the attribute "bytes"
// (0x25 "%" and two hex digits for a byte that is not UTF-8) beside the text shown.
TEST_F(HeadlessPublishTest, FileNamesThatAreNotUtf8KeepTheirBytes)
{
    const QByteArray folder = QFile::encodeName(out.path()) + "/caf\xe9 \xff\xfe";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    // Qt cannot name these files to remove them: they go here.
    const std::shared_ptr<void> removal(nullptr, [&folder](void *) {
        for (const QByteArray &name : FolderNames(folder))
            ::unlink((folder + "/" + name).constData());
        ::rmdir(folder.constData());
    });
    const QByteArray photo = folder + "/ph\xff\xfeoto\xe9.jpg", music = folder + "/m\xe9lodie\xff.wav",
                     project = folder + "/voyage\xe9.vlpj", output = folder + "/galerie\xe9\xff.swf";
    ASSERT_TRUE(WriteNamedFile(photo, ReadTestFile(ProgramDir + "/Sample/photos/day2/harbour.jpg")));
    ASSERT_TRUE(WriteNamedFile(music, ToneWav(4)));
    const auto element = [](const char *name, const QByteArray &path) {
        QByteArray bytes;
        for (const char c : path)
            bytes += uchar(c) >= 0x80 || c == '%' ? "%" + QByteArray::number(uchar(c), 16).toUpper() : QByteArray(1, c);
        return "<" + QByteArray(name) + " bytes=\"" + bytes + "\">" + QString::fromUtf8(path).toUtf8() + "</" + name + ">";
    };
    QByteArray document = ReadTestFile(ProgramDir + "/Sample/sample.vlpj");
    const qsizetype images = document.indexOf("<Images>"), imagesEnd = document.indexOf("</Images>");
    ASSERT_TRUE(images > 0 && imagesEnd > images);
    document.replace(images, imagesEnd - images,
                     "<Images><TImageObj><ID>1</ID>" + element("SrcFile", photo) + "<Caption>Harbour</Caption></TImageObj>");
    document.replace("<Audios />", "<Audios><TAudio><ID>100</ID>" + element("FileName", music) +
                                       "<BeginTime>0</BeginTime><EndTime>4</EndTime><Length>4</Length></TAudio></Audios>");
    ASSERT_TRUE(WriteNamedFile(project, document));
    QList<QByteArray> expected = FolderNames(folder);
    expected << output.mid(folder.size() + 1);
    std::sort(expected.begin(), expected.end());

    // A command line of such bytes, as a shell script carries it.
    const QString script = out.filePath("publish.sh");
    WriteTestFile(script, "exec '" + QByteArray(PICTAVO_EXECUTABLE) + "' --publish '" + project + "' --kind swf --output '" +
                              output + "'\n");
    ASSERT_EQ(Run("/bin/sh", {script}), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains("warning")) << errors.toStdString();
    EXPECT_EQ(FolderNames(folder), expected) << FolderNames(folder).join('|').toStdString();

    TProjItem published;
    QByteArray pack;
    ASSERT_NO_FATAL_FAILURE(SplitMovie(ReadNamedFile(output), published, pack));
    ASSERT_EQ(published.Images()->Count(), 1);
    EXPECT_GT(published.Images()->Items(0)->CRTS(), 1000);
    EXPECT_TRUE(published.Seting()->UseMusic());
}

// A web page and a web gallery whose names are not UTF-8, in such a folder, are written under their
// bytes, and again in place of what they wrote; the page's links name its movie by the names'
// bytes, percent-encoded where they are not UTF-8 or would change the link, and the gallery's
// address is its page's bytes, percent-encoded.
TEST_F(HeadlessPublishTest, WebOutputsWhoseNamesAreNotUtf8KeepTheirBytes)
{
    const QByteArray folder = QFile::encodeName(out.path()) + "/caf\xe9 \xff\xfe";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    // Qt cannot name these files to remove them.
    const std::shared_ptr<void> removal(nullptr, [&folder](void *) { RemoveTree(DecodedFileName(folder)); });
    const QByteArray page = folder + "/voyage\xe9 #1.html", gallery = folder + "/galerie\xff";
    // A command line of such bytes, as a shell script carries it.
    const auto publish = [&](const char *kind, const QByteArray &target) {
        const QString script = out.filePath("publish.sh");
        WriteTestFile(script, "exec '" + QByteArray(PICTAVO_EXECUTABLE) + "' --publish '" +
                                  QFile::encodeName(ProgramDir) + "/Sample/sample.vlpj' --kind " + kind + " --output '" +
                                  target + "'\n");
        return Run("/bin/sh", {script});
    };
    const QList<QByteArray> expected = {"galerie\xff", "voyage\xe9 #1.html", "voyage\xe9 #1.swf"};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(publish("html", page), 0) << errors.toStdString();
        ASSERT_EQ(publish("web", gallery), 0) << errors.toStdString();
        EXPECT_EQ(FolderNames(folder), expected) << FolderNames(folder).join('|').toStdString();
    }
    // Nothing was made under a name that lost the bytes.
    const QList<QByteArray> beside = FolderNames(QFile::encodeName(out.path()));
    EXPECT_EQ(beside, (QList<QByteArray>{"caf\xe9 \xff\xfe", "publish.sh"})) << beside.join('|').toStdString();

    const QByteArray text = ReadNamedFile(page);
    EXPECT_TRUE(text.contains("\r\nvoyage\xef\xbf\xbd #1\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("<param name=\"movie\" value=\"voyage%E9 %231.swf\" />")) << text.toStdString();
    EXPECT_TRUE(text.contains("<embed src=\"voyage%E9 %231.swf\" ")) << text.toStdString();
    TProjItem published;
    QByteArray pack;
    ASSERT_NO_FATAL_FAILURE(SplitMovie(ReadNamedFile(folder + "/voyage\xe9 #1.swf"), published, pack));
    EXPECT_EQ(published.Images()->Count(), 6);

    EXPECT_EQ(FolderNames(gallery),
              (QList<QByteArray>{".lumivue-gallery", "background.jpg", "index.html", "photos", "player", "thumbs"}));
    EXPECT_EQ(FolderNames(gallery + "/photos"), (QList<QByteArray>{"1280", "640"}));
    for (const char *size : {"/photos/640", "/photos/1280"})
        EXPECT_EQ(FolderNames(gallery + size).size(), 6) << size;
    EXPECT_TRUE(ReadNamedFile(gallery + "/index.html").contains("<title>sample</title>"));
    const QUrl address = WebGalleryPageUrl(DecodedFileName(gallery));
    EXPECT_EQ(address.toEncoded(), "file://" + QFile::encodeName(out.path()) + "/caf%E9%20%FF%FE/galerie%FF/index.html");
}

// Inputs larger than any gallery needs: a 16000 x 16000 photo that can only be decoded whole (an
// interlaced PNG) is left out with a warning rather than taking a gigabyte, and a project file
// over 256 MB (a sparse file) is refused before it is read.
TEST_F(HeadlessPublishTest, HugeInputsAreLeftOutOrRefused)
{
    const QString project = CopySample();
    const QString photo = out.filePath("Sample/photos/day1/dunes.jpg");
    WriteTestFile(photo, ZeroPng(16000, 16000, 2, true));
    ASSERT_EQ(PublishCopy(project, "swf", out.filePath("a.swf")), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(("Pictavo: warning: The photo " + photo +
                                 " is 16000 × 16000 pixels, more than a gallery can show; it is left out.")
                                    .toUtf8()))
        << errors.toStdString();

    QFile huge(out.filePath("huge.vlpj"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.write(ReadTestFile(project)) > 0);
    ASSERT_TRUE(huge.resize((qint64(256) << 20) + 1));
    huge.close();
    EXPECT_EQ(PublishCopy(huge.fileName(), "swf", out.filePath("b.swf")), 1);
    EXPECT_TRUE(errors.contains("larger than 256 MB")) << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out.filePath("b.swf")));
}

// A photo that cannot be read is left out with one warning that says why, whatever the reason:
// not "packed as it is" and then a failure.
TEST_F(HeadlessPublishTest, PhotosThatCannotBeReadAreLeftOutWithOneWarning)
{
    const QString project = CopySample();
    const QString photo = out.filePath("Sample/photos/day2/harbour.jpg");
    const struct {
        const char *name;
        std::function<bool()> spoil;
        const char *reason;
    } cases[] = {
        {"missing", [&] { return QFile::remove(photo); }, "No such file or directory"},
        {"a FIFO", [&] { return mkfifo(QFile::encodeName(photo).constData(), 0600) == 0; }, "not a regular file"},
        {"a folder", [&] { return QFile::remove(photo) && QDir().mkdir(photo); }, "a folder, not a file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.spoil());
        ASSERT_EQ(PublishCopy(project, "web", out.filePath("gallery")), 0) << errors.toStdString();
        EXPECT_EQ(QString::fromUtf8(errors).trimmed(),
                  "Pictavo: warning: The photo " + photo + " cannot be read (" + c.reason + "); it is left out.");
        EXPECT_EQ(GalleryData(out.filePath("gallery"))["photos"].toArray().size(), 5);
    }
}

// A web gallery is refused (exit 2, everything kept) where replacing the folder would delete
// what the gallery did not write: a file its owner added, one of the publish's inputs, the
// program's own player or anything else in the program folder.
TEST_F(HeadlessPublishTest, AWebGalleryReplacesOnlyWhatItWrote)
{
    QString project = CopySample();
    const QString gallery = out.filePath("trip");
    ASSERT_EQ(PublishCopy(project, "web", gallery), 0) << errors.toStdString();
    WriteTestFile(gallery + "/notes.txt", "mine");
    EXPECT_EQ(PublishCopy(project, "web", gallery), 2);
    EXPECT_TRUE(errors.contains(("Pictavo: cannot publish to " + gallery + " holds notes.txt, which the gallery did not write").toUtf8()))
        << errors.toStdString();
    EXPECT_EQ(ReadTestFile(gallery + "/notes.txt"), "mine");
    QFile::remove(gallery + "/notes.txt");

    // A project whose photo is one of the gallery's own.
    QByteArray document = ReadTestFile(project);
    document.replace(out.filePath("Sample/photos/day2/harbour.jpg").toUtf8(), (gallery + "/photos/0001.jpg").toUtf8());
    WriteTestFile(out.filePath("Sample/inside.vlpj"), document);
    const QByteArray photo = ReadTestFile(gallery + "/photos/0001.jpg");
    EXPECT_EQ(PublishCopy(out.filePath("Sample/inside.vlpj"), "web", gallery + "/"), 2);
    EXPECT_TRUE(errors.contains("one of the files the publish reads")) << errors.toStdString();
    EXPECT_EQ(ReadTestFile(gallery + "/photos/0001.jpg"), photo);
    EXPECT_EQ(PublishCopy(out.filePath("Sample/inside.vlpj"), "web", out.path()), 2);

    const QByteArray page = ReadTestFile(home.filePath("GalleryPlayer/index.html"));
    for (const QString &inside : {home.filePath("GalleryPlayer"), home.filePath("galleries/trip")}) {
        SCOPED_TRACE(inside.toStdString());
        EXPECT_EQ(PublishCopy(project, "web", inside), 2);
        EXPECT_TRUE(errors.contains("lies in the program folder")) << errors.toStdString();
    }
    EXPECT_EQ(ReadTestFile(home.filePath("GalleryPlayer/index.html")), page);
    EXPECT_FALSE(QFileInfo::exists(home.filePath("galleries")));
}

// A relative output whose name is not UTF-8 is written under its very bytes.
TEST_F(HeadlessPublishTest, RelativeOutputsThatAreNotUtf8KeepTheirBytes)
{
    // A command line of such bytes, as a shell script carries it.
    const auto publish = [&](const char *kind, const QByteArray &name) {
        const QString script = out.filePath("publish.sh");
        WriteTestFile(script, "cd '" + QFile::encodeName(out.path()) + "' && exec '" + QByteArray(PICTAVO_EXECUTABLE) +
                                  "' --publish '" + QFile::encodeName(ProgramDir) + "/Sample/sample.vlpj' --kind " + kind +
                                  " --output '" + name + "'\n");
        return Run("/bin/sh", {script});
    };
    const QByteArray movie = "voyage\xe9\xff.swf", gallery = "galerie\xe9";
    ASSERT_EQ(publish("swf", movie), 0) << errors.toStdString();
    ASSERT_EQ(publish("web", gallery), 0) << errors.toStdString();
    const QList<QByteArray> names = FolderNames(QFile::encodeName(out.path()));
    EXPECT_TRUE(names.contains(movie) && names.contains(gallery)) << names.join('|').toStdString();
}

// SIGINT, SIGTERM and SIGHUP in the middle of a publish: the run ends with 128 + the signal's
// number, its work files removed and the output untouched. The publish is held at its first
// write to a full standard output pipe, so the signal always arrives while it runs.
TEST_F(HeadlessPublishTest, SignalsEndThePublishLikeCtrlC)
{
    const QString target = out.filePath("kept.swf");
    WriteTestFile(target, "an earlier gallery");
    QByteArray home_ = "LUMIVUE_HOME=" + QFile::encodeName(home.path());
    std::vector<char *> environment;
    for (char **variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "LUMIVUE_HOME=", 13) != 0)
            environment.push_back(*variable);
    environment.push_back(home_.data());
    environment.push_back(nullptr);
    const QByteArray program = PICTAVO_EXECUTABLE, project = QFile::encodeName(ProgramDir + "/Sample/sample.vlpj"),
                     output = QFile::encodeName(target);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        int pipe[2];
        ASSERT_EQ(pipe2(pipe, O_CLOEXEC | O_NONBLOCK), 0);
        const QByteArray filler(4096, 'x');
        while (write(pipe[1], filler.constData(), filler.size()) > 0) {
        }
        ASSERT_EQ(errno, EAGAIN);
        fcntl(pipe[1], F_SETFL, 0); // the child's writes block on the full pipe
        fcntl(pipe[0], F_SETFL, 0); // and the drain below waits for the child's end
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
        char *arguments[] = {const_cast<char *>(program.constData()), const_cast<char *>("--publish"),
                             const_cast<char *>(project.constData()), const_cast<char *>("--kind"),
                             const_cast<char *>("swf"), const_cast<char *>("--output"),
                             const_cast<char *>(output.constData()), nullptr};
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, program.constData(), &actions, nullptr, arguments, environment.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(pipe[1]);

        // Waits until the child sleeps in its write to the pipe.
        const QString wchan = QStringLiteral("/proc/%1/wchan").arg(child);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!ReadTestFile(wchan).endsWith("pipe_write") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(ReadTestFile(wchan).endsWith("pipe_write")) << ReadTestFile(wchan).constData();
        kill(child, signal);
        char drain[4096];
        QByteArray printed;
        for (ssize_t got; (got = read(pipe[0], drain, sizeof drain)) > 0;)
            printed.append(drain, got);
        printed.replace('x', "");
        close(pipe[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << " after " << printed.constData();
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(ReadTestFile(target), "an earlier gallery");
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.swf"});
        ExpectNoWorkFiles();
    }
}

} // namespace

// ---- the one-file gallery and playing published movies ------------------------------------------

// The file blocks of a one-file gallery: name → bytes.
QMap<QString, QByteArray> OneFileBlocks(const QByteArray &page)
{
    QMap<QString, QByteArray> blocks;
    static const QRegularExpression block(
        QStringLiteral("<script type=\"application/x-lumivue-file\" data-name=\"([^\"]+)\" data-type=\"[^\"]+\">([^<]*)</script>"));
    for (const QRegularExpressionMatch &match : block.globalMatch(QString::fromLatin1(page)))
        blocks.insert(match.captured(1), QByteArray::fromBase64(match.captured(2).toLatin1()));
    return blocks;
}

// The gallery data block of a page.
QJsonObject PageData(const QByteArray &page)
{
    const QByteArray open = "id=\"gallery-data\">";
    const qsizetype start = page.indexOf(open) + open.size();
    return QJsonDocument::fromJson(page.mid(start, page.indexOf("</script>", start) - start)).object();
}

// A gallery of 36 large, detailed photos: one page that holds the player, the data and every
// photo, re-encoded so that the page stays under 10 MB, with each caption as it was; its size is
// printed. The small sample's photos fit their share and are carried as packed.
TEST_F(HeadlessPublishTest, OneFileGalleryHoldsEverythingAndStaysSmall)
{
    TProjItem project;
    project.LoadFromFile(ProgramDir + "/Sample/sample.vlpj");
    while (project.Images()->Count() > 0)
        project.Images()->Delete(0);
    for (int i = 0; i < 36; ++i) {
        const QString path = out.filePath(QStringLiteral("photos/%1.jpg").arg(i));
        QDir().mkpath(out.filePath("photos"));
        ASSERT_TRUE(DetailedPicture(1600, 1200, i).save(path, "JPEG", 92));
        auto photo = std::make_unique<TImageObj>();
        photo->SetSrcFile(path);
        photo->SetCaption(QStringLiteral("Day %1 <at the sea> & \"more\" \u00e9t\u00e9").arg(i + 1));
        project.Images()->Add(std::move(photo));
    }
    project.SaveToFile(out.filePath("many.vlpj"));
    const QString path = out.filePath("many.html");
    ASSERT_EQ(Run(PICTAVO_EXECUTABLE, {"--publish", out.filePath("many.vlpj"), "--kind", "single", "--output", path,
                                       "--size", "1600x1200"}),
              0)
        << errors.toStdString();
    const QByteArray page = ReadTestFile(path);
    EXPECT_LT(page.size(), 10'000'000);
    EXPECT_GT(page.size(), 7'000'000) << "the photos are made no smaller than they need to be";
    EXPECT_TRUE(output.contains(QStringLiteral("One-file gallery: %1 MB (%2 bytes)")
                                    .arg(QString::number(page.size() / 1e6, 'f', 1))
                                    .arg(page.size())
                                    .toUtf8()))
        << output.toStdString();
    // Nothing is fetched from beside the page.
    EXPECT_FALSE(page.contains("src=\"player/")) << "a script left outside";
    EXPECT_FALSE(page.contains("href=\"player/")) << "the style sheet left outside";
    EXPECT_FALSE(page.contains("rel=\"preload\""));
    const QMap<QString, QByteArray> blocks = OneFileBlocks(page);
    const QJsonArray photos = PageData(page)["photos"].toArray();
    ASSERT_EQ(photos.size(), 36);
    for (int i = 0; i < 36; ++i) {
        const QJsonObject photo = photos[i].toObject();
        EXPECT_EQ(photo["caption"].toString(), QStringLiteral("Day %1 <at the sea> & \"more\" \u00e9t\u00e9").arg(i + 1));
        EXPECT_EQ(photo["thumb"], photo["src"]);
        const QImage shown = QImage::fromData(blocks.value(photo["src"].toString()), "JPEG");
        ASSERT_FALSE(shown.isNull()) << "photo " << i;
        EXPECT_EQ(QSize(photo["width"].toInt(), photo["height"].toInt()), shown.size());
        EXPECT_GE(std::max(shown.width(), shown.height()), 480) << "photo " << i << " shrunk to a stamp";
    }
    EXPECT_EQ(LeftRunFolders(), QStringList());

    // Photos within their share keep their packed bytes.
    ASSERT_EQ(Publish("swf", out.filePath("sample.swf")), 0) << errors.toStdString();
    ASSERT_EQ(Publish("single", out.filePath("sample.html")), 0) << errors.toStdString();
    TProjItem published;
    QByteArray pack;
    ASSERT_NO_FATAL_FAILURE(SplitMovie(ReadTestFile(out.filePath("sample.swf")), published, pack));
    const QMap<QString, QByteArray> sample = OneFileBlocks(ReadTestFile(out.filePath("sample.html")));
    ASSERT_EQ(sample.size(), 7) << "six photos and the background";
    const TImageObj &first = *published.Images()->Items(0);
    EXPECT_TRUE(sample.value("photos/0001.jpg") == pack.mid(first.MD5O() + 4, first.CRTS()));
    EXPECT_EQ(PageData(ReadTestFile(out.filePath("sample.html")))["title"].toString(), "sample");
}

// --play (or a movie named alone) opens a published movie in the browser through a one-file
// gallery in the user's cache, the same page for the same movie; without a browser it says where the page is. A file that is
// no published movie is refused with the reason.
TEST_F(HeadlessPublishTest, PlayOpensAPublishedMovieInTheBrowser)
{
    const QString movie = out.filePath("trip.swf");
    ASSERT_EQ(Publish("swf", movie), 0) << errors.toStdString();
    const QString opener = out.filePath("opener");
    WriteTestFile(opener, "#!/bin/sh\necho \"$1\" >> \"$0.log\"\n");
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(Run(PICTAVO_EXECUTABLE, {"--play", movie}, {"BROWSER=" + opener}), 0) << errors.toStdString();
    const QStringList played = QDir(CacheFolder() + "/lumivue/played").entryList(QDir::Files);
    ASSERT_EQ(played.size(), 1);
    const QString page = CacheFolder() + "/lumivue/played/" + played[0];
    EXPECT_EQ(PageData(ReadTestFile(page))["title"].toString(), "trip");
    EXPECT_EQ(OneFileBlocks(ReadTestFile(page)).size(), 7);
    // The same movie elsewhere plays from the same page.
    ASSERT_TRUE(QFile::copy(movie, out.filePath("copy.swf")));
    ASSERT_EQ(Run(PICTAVO_EXECUTABLE, {"--play", out.filePath("copy.swf")}, {"BROWSER=" + opener}), 0);
    EXPECT_EQ(QDir(CacheFolder() + "/lumivue/played").entryList(QDir::Files), played);
    // So does a movie named in place of a project, as the desktop opens .swf files.
    ASSERT_EQ(Run(PICTAVO_EXECUTABLE, {out.filePath("copy.swf")}, {"BROWSER=" + opener}), 0) << errors.toStdString();
    for (int wait = 0; wait < 50 && ReadTestFile(opener + ".log").count('\n') < 3; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const QString url = QUrl::fromLocalFile(page).toString();
    EXPECT_EQ(ReadTestFile(opener + ".log"), (url + "\n" + url + "\n" + url + "\n").toUtf8());

    QDir().mkpath(out.filePath("empty"));
    ASSERT_EQ(Run(PICTAVO_EXECUTABLE, {"--play", movie}, {"BROWSER=", "PATH=" + out.filePath("empty")}), 0);
    EXPECT_TRUE(output.contains(page.toUtf8())) << output.toStdString();

    const struct {
        const char *name;
        QByteArray bytes;
        const char *reason;
    } refused[] = {
        {"notes.swf", "just some text", "not a gallery published by Lumivue"},
        {"empty.swf", "", "empty"},
        {"cut.swf", ReadTestFile(movie).left(ReadTestFile(movie).size() / 2), "incomplete"},
    };
    for (const auto &file : refused) {
        WriteTestFile(out.filePath(file.name), file.bytes);
        EXPECT_EQ(Run(PICTAVO_EXECUTABLE, {"--play", out.filePath(file.name)}, {"BROWSER=" + opener}), 1) << file.name;
        EXPECT_TRUE(errors.contains(file.reason)) << file.name << ": " << errors.toStdString();
    }
    EXPECT_EQ(Run(PICTAVO_EXECUTABLE, {"--play", out.filePath("none.swf")}), 1);
    EXPECT_TRUE(errors.contains("none.swf")) << errors.toStdString();
    EXPECT_EQ(Run(PICTAVO_EXECUTABLE, {"--play"}), 2);
    EXPECT_EQ(Run(PICTAVO_EXECUTABLE, {"--play", movie, movie}), 2);
    EXPECT_EQ(QDir(CacheFolder() + "/lumivue/played").entryList(QDir::Files), played) << "nothing written for a bad movie";
}
