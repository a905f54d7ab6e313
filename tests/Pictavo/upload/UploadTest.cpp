// Uploads a small web gallery to real SFTP and WebDAV servers on loopback, and to a folder.

#include "GalleryFixture.h"
#include "LoopbackServers.h"
#include "TestFiles.h"

#include "upload/GalleryManifest.h"
#include "upload/GalleryUpload.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// Comparing as sets ignores the order in which the upload reports files.
std::set<QString> Names(const QStringList &list) { return {list.begin(), list.end()}; }

// KindName indexes its names by this order, so both must change together.
enum class TServerKind { Sftp, WebDav, Folder };

// One of the three kinds of target, with the client's home folder (keys, known hosts) pointed
// to a folder of the test's own.
class TTarget {
public:
    // Points HOME at a folder of the test's own and removes SSH_AUTH_SOCK, so only the keys and
    // known_hosts made here are used, not an agent's. Each server's URL is taken before the
    // pointer is moved into Server. The WebDAV URL carries no password, so it goes into Options.
    // The 50 ms retry delay keeps retrying cases short.
    explicit TTarget(TServerKind kind, bool knowHost = true)
    {
        qputenv("HOME", Home.path().toUtf8());
        qunsetenv("SSH_AUTH_SOCK");
        switch (kind) {
        case TServerKind::Sftp: {
            auto server = std::make_unique<TSftpServer>(Home.path(), knowHost);
            Address = server->Url();
            Server = std::move(server);
            break;
        }
        case TServerKind::WebDav: {
            auto server = std::make_unique<TWebDavServer>(QStringLiteral("ann"), QStringLiteral("s3cret"));
            Address = server->Url(QStringLiteral("ann"));
            // The WebDAV URL path is /gallery below the served folder, so Root has to follow it.
            server->Root += QStringLiteral("/gallery");
            Server = std::move(server);
            Options.Login.Password = QStringLiteral("s3cret");
            break;
        }
        case TServerKind::Folder:
            Folder = Home.path() + QStringLiteral("/share/gallery");
            QDir().mkpath(Folder);
            Address = QUrl::fromLocalFile(Folder).toString();
            break;
        }
        Options.RetryDelayMs = 50;
    }
    // Empty for a folder target or a running server; otherwise the reason the server did not
    // start.
    QString Skip() const { return Server && !Server->Running() ? Server->Problem : QString(); }
    QString Root() const { return Server ? Server->Root : Folder; }
    // The address is parsed again on each call, and a failed parse gives a default result instead
    // of an upload.
    TUploadResult Upload(const QString &gallery) const
    {
        QString problem;
        const auto target = ParseUploadTarget(Address, problem);
        EXPECT_TRUE(target) << problem.toStdString();
        return target ? UploadGallery(gallery, *target, Options) : TUploadResult{};
    }

    QTemporaryDir Home;
    std::unique_ptr<TLoopbackServer> Server;
    QString Folder, Address;
    TUploadOptions Options;
};

class UploadTest : public ::testing::TestWithParam<TServerKind> {};

// The declaration in the if lets why be used only by the skip; the caller supplies the closing
// semicolon.
#define SKIP_WITHOUT_SERVER(target)                                                                                    \
    if (const QString why = (target).Skip(); !why.isEmpty())                                                          \
    GTEST_SKIP() << why.toStdString()

TEST_P(UploadTest, SendsOnlyWhatChangedAndLeavesFilesItNeverWrote)
{
    TTarget target(GetParam());
    SKIP_WITHOUT_SERVER(target);
    TGalleryFixture gallery;

    // The first upload sends every file in the manifest. Sent does not count the manifest file
    // itself, while Served does list it because hidden files are included.
    TUploadResult first = target.Upload(gallery.Path());
    ASSERT_EQ(first.Status, TUploadStatus::Uploaded) << first.Message.toStdString();
    EXPECT_EQ(first.Sent.size(), qsizetype(gallery.Files.size()));
    EXPECT_EQ(Served(target.Root()), Served(gallery.Path()));
    EXPECT_FALSE(QFileInfo::exists(target.Root() + QLatin1Char('/') + QLatin1String(UploadStagingFolder)));

    // A file the upload never wrote; it must survive later uploads even though no manifest lists
    // it.
    WriteTestFile(target.Root() + QStringLiteral("/photos/mine.txt"), "put there by hand");
    const QByteArray changed(30000, 'z');
    gallery.Put(QStringLiteral("photos/0002.jpg"), changed);
    gallery.Put(QStringLiteral("index.html"), "<!doctype html><title>Trip, again</title>");
    gallery.Drop(QStringLiteral("photos/0004.jpg"));

    TUploadResult second = target.Upload(gallery.Path());
    ASSERT_EQ(second.Status, TUploadStatus::Uploaded) << second.Message.toStdString();
    EXPECT_EQ(Names(second.Sent), (std::set<QString>{"index.html", "photos/0002.jpg"}));
    // 30000 bytes for the new photo, plus 41 for the new index.html, plus the manifest, which is
    // resent whenever anything changes.
    EXPECT_EQ(second.BytesSent, changed.size() + gallery.Files["index.html"].Size + gallery.ManifestSize());
    EXPECT_EQ(Names(second.Removed), std::set<QString>{"photos/0004.jpg"});
    auto expected = Served(gallery.Path());
    expected["photos/mine.txt"] = "put there by hand";
    EXPECT_EQ(Served(target.Root()), expected);

    // With nothing changed, the third upload sends no files.
    TUploadResult third = target.Upload(gallery.Path());
    ASSERT_EQ(third.Status, TUploadStatus::Uploaded) << third.Message.toStdString();
    EXPECT_TRUE(third.Sent.isEmpty());
}

TEST_P(UploadTest, CancelledUploadLeavesTheEarlierGalleryAndTheNextOneResumes)
{
    TTarget target(GetParam());
    SKIP_WITHOUT_SERVER(target);
    TGalleryFixture gallery;
    ASSERT_EQ(target.Upload(gallery.Path()).Status, TUploadStatus::Uploaded);
    const auto earlier = Served(target.Root());

    for (int i = 1; i <= 4; ++i)
        gallery.Put(QStringLiteral("photos/000%1.jpg").arg(i), QByteArray(40000, char('0' + i)));
    std::atomic<bool> cancel{false};
    target.Options.Cancel = &cancel;
    // Cancels once two files have been sent; the check that the target is unchanged shows that the
    // sent files are not yet in place.
    target.Options.OnProgress = [&](const TUploadProgress &progress) {
        if (progress.FilesSent == 2)
            cancel = true;
    };
    const TUploadResult cancelled = target.Upload(gallery.Path());
    EXPECT_EQ(cancelled.Status, TUploadStatus::Cancelled);
    EXPECT_EQ(Served(target.Root()), earlier);

    cancel = false;
    target.Options.OnProgress = {};
    const TUploadResult resumed = target.Upload(gallery.Path());
    ASSERT_EQ(resumed.Status, TUploadStatus::Uploaded) << resumed.Message.toStdString();
    // The two files sent before the cancel are not sent again but listed as resumed, and together
    // with the files sent now they cover all four photos.
    EXPECT_EQ(resumed.Resumed, cancelled.Sent);
    EXPECT_EQ(resumed.Sent.size() + resumed.Resumed.size(), 4);
    EXPECT_EQ(Served(target.Root()), Served(gallery.Path()));
}

// A run that ended while it put files in place may leave its staged manifest, or files of the
// new gallery that the old manifest does not list, behind; the next run's files take their place.
TEST_P(UploadTest, FilesLeftByAnEndedRunAreReplaced)
{
    TTarget target(GetParam());
    SKIP_WITHOUT_SERVER(target);
    TGalleryFixture gallery;
    // An empty staged manifest and old copies of files the gallery lists are left in place, as a
    // run that ended early would leave them.
    WriteTestFile(target.Root() + QLatin1Char('/') + QLatin1String(UploadStagingFolder) + QStringLiteral("/manifest"),
                  "lumivue-gallery-files 1\n");
    WriteTestFile(target.Root() + QStringLiteral("/photos/0003.jpg"), "half a gallery ago");
    WriteTestFile(target.Root() + QStringLiteral("/index.html"), "half a gallery ago");
    const TUploadResult result = target.Upload(gallery.Path());
    ASSERT_EQ(result.Status, TUploadStatus::Uploaded) << result.Message.toStdString();
    EXPECT_EQ(Served(target.Root()), Served(gallery.Path()));
    EXPECT_FALSE(QFileInfo::exists(target.Root() + QLatin1Char('/') + QLatin1String(UploadStagingFolder)));
}

std::string KindName(const ::testing::TestParamInfo<TServerKind> &info)
{
    static const char *const names[] = {"Sftp", "WebDav", "Folder"};
    return names[int(info.param)];
}

// Runs each parameterised test once against each target kind, named by KindName.
INSTANTIATE_TEST_SUITE_P(Targets, UploadTest,
                         ::testing::Values(TServerKind::Sftp, TServerKind::WebDav, TServerKind::Folder), KindName);

TEST(UploadGallery, CancelOnceFilesAreBeingPutInPlaceIsTooLateAndKeepsGalleryAndManifestTogether)
{
    TTarget target(TServerKind::Folder);
    TGalleryFixture gallery;
    std::atomic<bool> cancel{false};
    target.Options.Cancel = &cancel;
    // Raises cancel only when progress reaches the manifest file, at which point the upload still
    // has to finish so that the gallery and the manifest agree.
    target.Options.OnProgress = [&](const TUploadProgress &progress) {
        if (progress.File == QLatin1String(".lumivue-gallery"))
            cancel = true;
    };
    const TUploadResult result = target.Upload(gallery.Path());
    EXPECT_EQ(result.Status, TUploadStatus::Uploaded) << result.Message.toStdString();
    EXPECT_EQ(Served(target.Root()), Served(gallery.Path()));
}

TEST(UploadSftp, DroppedConnectionIsTriedAgainOrResumedLater)
{
    TTarget target(TServerKind::Sftp);
    SKIP_WITHOUT_SERVER(target);
    auto &server = static_cast<TSftpServer &>(*target.Server);
    TGalleryFixture gallery;
    bool dropped = false;
    // Kills the server's open connections once, after the third file.
    target.Options.OnProgress = [&](const TUploadProgress &progress) {
        if (progress.FilesSent == 3 && !dropped) {
            dropped = true;
            server.DropConnections();
        }
    };
    // With a single attempt the drop ends the run as a transient failure; the staging folder
    // Served leaves out is all that changed, so nothing is served.
    target.Options.Attempts = 1;
    const TUploadResult failed = target.Upload(gallery.Path());
    ASSERT_EQ(failed.Status, TUploadStatus::Failed);
    EXPECT_EQ(failed.FailureKind, TRemoteFailureKind::Transient);
    EXPECT_TRUE(Served(target.Root()).empty());

    // dropped is reset so that the drop happens in this run too, and the extra attempts have to
    // recover from it.
    target.Options.Attempts = 4;
    dropped = false;
    const TUploadResult resumed = target.Upload(gallery.Path());
    ASSERT_EQ(resumed.Status, TUploadStatus::Uploaded) << resumed.Message.toStdString();
    EXPECT_EQ(resumed.Resumed.size(), 3) << "the files sent before the drop are not sent again";
    EXPECT_TRUE(dropped) << "a drop in this run too, tried again";
    EXPECT_EQ(Served(target.Root()), Served(gallery.Path()));
}

TEST(UploadSftp, UnknownHostIsRefusedWithItsFingerprintUnlessAccepted)
{
    // No known_hosts entry is written for this server.
    TTarget target(TServerKind::Sftp, false);
    SKIP_WITHOUT_SERVER(target);
    const auto &server = static_cast<const TSftpServer &>(*target.Server);
    TGalleryFixture gallery;

    const TUploadResult refused = target.Upload(gallery.Path());
    ASSERT_EQ(refused.Status, TUploadStatus::Failed);
    EXPECT_EQ(refused.FailureKind, TRemoteFailureKind::UnknownHost);
    EXPECT_TRUE(refused.Message.contains(server.HostFingerprint)) << refused.Message.toStdString();
    // The refusal has to give the fingerprint and an ssh-keyscan command with the server's port,
    // so the user can check the key.
    EXPECT_TRUE(refused.Message.contains(QStringLiteral("ssh-keyscan -p %1").arg(server.Port))) << refused.Message.toStdString();
    EXPECT_TRUE(Served(target.Root()).empty());

    int asked = 0;
    // Accepting the key lets this upload go on; the second upload must not ask again.
    target.Options.Login.AskHostKey = [&](const QString &, const QString &, const QString &fingerprint) {
        ++asked;
        EXPECT_EQ(fingerprint, server.HostFingerprint);
        return true;
    };
    ASSERT_EQ(target.Upload(gallery.Path()).Status, TUploadStatus::Uploaded);
    ASSERT_EQ(target.Upload(gallery.Path()).Status, TUploadStatus::Uploaded);
    EXPECT_EQ(asked, 1) << "an accepted key is recorded in known_hosts";
}

TEST(UploadSftp, ChangedHostKeyIsRefused)
{
    TTarget target(TServerKind::Sftp);
    SKIP_WITHOUT_SERVER(target);
    const auto &server = static_cast<const TSftpServer &>(*target.Server);
    // Another key recorded for this server.
    const QString other = target.Home.path() + QStringLiteral("/other");
    RunTool(QStringLiteral("ssh-keygen"), {"-q", "-t", "ed25519", "-N", "", "-f", other});
    WriteTestFile(target.Home.path() + "/.ssh/known_hosts",
                  (server.HostKeyLine.section(' ', 0, 0) + ' ' + QString::fromUtf8(ReadTestFile(other + ".pub")).section(' ', 0, 1) + '\n').toUtf8());
    bool asked = false;
    // Records any call; a changed key must be refused without asking.
    target.Options.Login.AskHostKey = [&](const QString &, const QString &, const QString &) { return asked = true; };
    TGalleryFixture gallery;
    const TUploadResult refused = target.Upload(gallery.Path());
    EXPECT_EQ(refused.FailureKind, TRemoteFailureKind::ChangedHost) << refused.Message.toStdString();
    EXPECT_FALSE(asked);
    EXPECT_TRUE(Served(target.Root()).empty());
}

TEST(UploadWebDav, WrongPasswordSaysSo)
{
    TTarget target(TServerKind::WebDav);
    SKIP_WITHOUT_SERVER(target);
    target.Options.Login.Password = QStringLiteral("wrong");
    TGalleryFixture gallery;
    const TUploadResult refused = target.Upload(gallery.Path());
    ASSERT_EQ(refused.Status, TUploadStatus::Failed);
    EXPECT_EQ(refused.FailureKind, TRemoteFailureKind::Login);
    // The message has to name the user and the HTTP status 401 the server returned.
    EXPECT_TRUE(refused.Message.contains(QStringLiteral("refused the user name or password for ann"))) << refused.Message.toStdString();
    EXPECT_TRUE(refused.Message.contains(QStringLiteral("401"))) << refused.Message.toStdString();
}

TEST(UploadGallery, RefusesWhatIsNotAGalleryOrAForeignManifest)
{
    TTarget target(TServerKind::Folder);
    TGalleryFixture gallery;
    QTemporaryDir plain;
    // A folder with no manifest is not a gallery.
    const TUploadResult notGallery = target.Upload(plain.path());
    EXPECT_EQ(notGallery.Status, TUploadStatus::Failed);
    EXPECT_TRUE(notGallery.Message.contains(QStringLiteral("is not a web gallery"))) << notGallery.Message.toStdString();

    // Changing a listed file after the gallery was made must be caught before anything is sent.
    WriteTestFile(gallery.Path() + QStringLiteral("/photos/0001.jpg"), "edited by hand afterwards");
    EXPECT_TRUE(target.Upload(gallery.Path()).Message.contains(QStringLiteral("changed after it was made")));

    // A new fixture is used because the first one now has an edited photo.
    TGalleryFixture fresh;
    // A manifest on the target that does not parse is not overwritten, and the upload fails with
    // only that file there.
    WriteTestFile(target.Root() + QStringLiteral("/.lumivue-gallery"), "something else\n");
    const TUploadResult foreign = target.Upload(fresh.Path());
    EXPECT_EQ(foreign.Status, TUploadStatus::Failed);
    EXPECT_EQ(Served(target.Root()).size(), 1u) << "nothing was sent";
}

TEST(UploadTarget, AddressesAreCheckedBeforeAnythingIsSent)
{
    const struct {
        const char *text;
        const char *problem; // empty: accepted
    } cases[] = {
        {"sftp://ann@example.org:2222/srv/www/trip", ""},
        {"https://ann@dav.example.org/remote.php/dav/files/ann/trip/", ""},
        {"file:///mnt/share/trip", ""},
        {"ftp://example.org/trip", "should begin with sftp://"},
        {"sftp://example.org/trip", "names no user"},
        {"https://ann:pw@example.org/trip", "holds a password"},
        {"https://example.org/", "needs a folder path"},
        {"https://example.org/a/../b", "without \"..\""},
        {"file://host/share", "names a host"},
    };
    for (const auto &c : cases) {
        QString problem;
        const auto target = ParseUploadTarget(QString::fromUtf8(c.text), problem);
        // An empty problem means accepted. contains("") is always true, so for accepted cases only
        // the parse result is checked.
        EXPECT_EQ(bool(target), !*c.problem) << c.text;
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem))) << c.text << ": " << problem.toStdString();
    }
}

TEST(GalleryManifest, ReadsWhatTheWriterWritesAndRefusesTheRest)
{
    // Round trip: the text the writer makes must parse back into the same entries, including a
    // name with a space.
    const TGalleryManifest files = {{"a b/c.jpg", {QByteArray(64, 'f'), 12}}, {"index.html", {QByteArray(64, '0'), 0}}};
    QString problem;
    EXPECT_EQ(ParseGalleryManifest(GalleryManifestText(files), problem), files);
    const QByteArray sha(64, 'a');
    // Each text is refused: version 2, a line with no final newline, "..", a negative size, a
    // 10-character hash instead of 64 hex digits, and an absolute path.
    for (const QByteArray &bad : {QByteArray("lumivue-gallery-files 2\n"), "lumivue-gallery-files 1\n" + sha + " 1 x",
                                  "lumivue-gallery-files 1\n" + sha + " 1 ../x\n", "lumivue-gallery-files 1\n" + sha + " -1 x\n",
                                  "lumivue-gallery-files 1\n" + sha.left(10) + " 1 x\n", "lumivue-gallery-files 1\n" + sha + " 1 /etc/x\n"})
        EXPECT_FALSE(ParseGalleryManifest(bad, problem)) << bad.toStdString();
}

} // namespace
