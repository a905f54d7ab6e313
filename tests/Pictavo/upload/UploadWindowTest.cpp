// The upload's windows through their real widgets (offscreen), against the loopback servers: the
// target dialog and the project's target, the progress window and its Cancel, the question about
// an unknown server and the error box of a refused password.

#include "../dialogs/DialogFixture.h"
#include "GalleryFixture.h"
#include "LoopbackServers.h"
#include "WidgetInput.h"

#include "publish/RecentUploadTargets.h"
#include "shell/GalleryUploadCommand.h"
#include "shell/dialogs/UploadDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Each test runs UploadWebGallery through its real dialogs. The fixture's `project` carries the
// chosen upload target from one Upload call to the next, so later calls can pass no address and
// still reach the same server.
class UploadWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Keys and known hosts of the test's own home; no agent and no desktop secret store.
        qunsetenv("SSH_AUTH_SOCK");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // Paths built on this home are shown with ~ in its place, as the gallery label check expects
    // "~/Galleries/trip".
    QString Home() const { return QDir::homePath(); }

    // Runs the Upload command on `gallery`, answering the target dialog with `address` (none:
    // keeps what it offers) and the password dialog, when it comes, with `password`.
    TUploadCommandOutcome Upload(const QString &gallery, const QString &address = {}, const QString &password = {})
    {
        // The handler is registered before the command starts, because the dialog only opens
        // inside UploadWebGallery and the test cannot reach it afterwards.
        WhenShown<TFrmUploadTarget>([address](TFrmUploadTarget &dialog) {
            if (!address.isEmpty())
                dialog.ComTarget->setCurrentText(address);
            dialog.BtnUpload->click();
        });
        // The check is isNull, not isEmpty. The default (null) registers no password handler, but
        // an empty string would still answer the dialog with empty text.
        if (!password.isNull())
            WhenShown<TFrmUploadPassword>([password](TFrmUploadPassword &dialog) {
                EXPECT_FALSE(dialog.ChkRemember->isEnabled()) << "no secret store runs here";
                dialog.EdtPassword->setText(password);
                dialog.BtnOk->click();
            });
        return UploadWebGallery(nullptr, project, gallery);
    }

    // This project persists across Upload calls within one test, so a target set by an earlier
    // call is what the target dialog offers later.
    TProjItem project;
};

TEST_F(UploadWindowTest, TargetDialogOffersTheProjectsTargetAndTakesOnlyAnAddress)
{
    TRecentUploadTargets::Add(QStringLiteral("file:///srv/older"));
    TRecentUploadTargets::Add(QStringLiteral("sftp://ann@example.org/www/trip"));
    const QString current = QStringLiteral("https://ann@dav.example.org/trip");
    // The current target is passed apart from the recent list. The combo then holds only the two
    // recent entries and shows the current target as its edit text, hence the count of 2.
    TFrmUploadTarget dialog(nullptr, Home() + QStringLiteral("/Galleries/trip"), current, TRecentUploadTargets::Load());
    EXPECT_EQ(dialog.ComTarget->currentText(), current);
    EXPECT_EQ(dialog.ComTarget->count(), 2);
    // The sftp entry was added last yet sits at index 0, so the recent list puts the newest first.
    EXPECT_EQ(dialog.ComTarget->itemText(0), QStringLiteral("sftp://ann@example.org/www/trip"));
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("LblGallery"))->text(), QStringLiteral("Gallery: ~/Galleries/trip"));
    for (const char *kind : {"sftp://", "https://", "file://"})
        EXPECT_TRUE(dialog.LblKinds->text().contains(QLatin1String(kind))) << kind;

    const struct {
        const char *typed, *problem;
    } refused[] = {{"", "Give the address"},
                   {"ftp://example.org/trip", "should begin with sftp://"},
                   {"https://ann:pw@example.org/trip", "holds a password"},
                   {"sftp://example.org/trip", "names no user"}};
    // The same dialog is reused for every refused address, so LblProblem must show the latest
    // problem and the dialog must stay unaccepted after each click.
    for (const auto &[typed, problem] : refused) {
        dialog.ComTarget->setCurrentText(QString::fromUtf8(typed));
        dialog.BtnUpload->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << typed;
        EXPECT_TRUE(dialog.LblProblem->text().contains(QLatin1String(problem))) << typed << ": "
                                                                                 << dialog.LblProblem->text().toStdString();
    }
    dialog.ComTarget->setCurrentIndex(1);
    dialog.BtnUpload->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.Target());
    EXPECT_EQ(dialog.Target()->Text(), QStringLiteral("file:///srv/older"));
}

// The target chosen goes into the project, survives saving and opening it, and joins the recent
// list; the next upload offers it.
TEST_F(UploadWindowTest, ChosenTargetIsKeptInTheProjectAndOfferedNextTime)
{
    TGalleryFixture gallery;
    const QString share = Home() + QStringLiteral("/share/trip");
    QDir().mkpath(share);
    const QString address = QUrl::fromLocalFile(share).toString();
    ASSERT_EQ(Upload(gallery.Path(), address), TUploadCommandOutcome::Uploaded) << prompts.messages.join('\n').toStdString();
    EXPECT_EQ(Served(share), Served(gallery.Path()));
    EXPECT_EQ(project.Seting()->UploadTarget(), address);
    EXPECT_EQ(TRecentUploadTargets::Load(), QStringList{address});
    ASSERT_FALSE(prompts.messages.isEmpty());
    // The count of 7 is the number of files in the gallery fixture.
    EXPECT_TRUE(prompts.messages.last().contains(QStringLiteral("7 files sent"))) << prompts.messages.last().toStdString();

    const QString file = TestDir() + QStringLiteral("trip.vlpj");
    QDir().mkpath(TestDir());
    // Saving and reopening shows that the target is stored in the project file itself, not only
    // held in memory.
    project.SaveToFile(file);
    TProjItem reopened;
    reopened.LoadFromFile(file);
    EXPECT_EQ(reopened.Seting()->UploadTarget(), address);

    QString offered;
    WhenShown<TFrmUploadTarget>([&offered](TFrmUploadTarget &dialog) {
        offered = dialog.ComTarget->currentText();
        dialog.BtnCancel->click();
    });
    // Cancelling the target dialog ends the command before anything is sent.
    EXPECT_EQ(UploadWebGallery(nullptr, reopened, gallery.Path()), TUploadCommandOutcome::NotStarted);
    EXPECT_EQ(offered, address);
}

TEST_F(UploadWindowTest, ProgressWindowShowsTheUploadAndCancelKeepsTheEarlierGallery)
{
    TSftpServer server(Home(), true);
    if (!server.Running())
        GTEST_SKIP() << server.Problem.toStdString();
    TGalleryFixture gallery;
    ASSERT_EQ(Upload(gallery.Path(), server.Url()), TUploadCommandOutcome::Uploaded) << prompts.messages.join('\n').toStdString();
    // The first upload leaves a complete gallery on the server. `earlier` records it, so the test
    // can show that the cancel leaves it untouched.
    const auto earlier = Served(server.Root);

    // Enough to be still sending when the window has shown the first figures.
    for (int i = 0; i < 40; ++i)
        gallery.Put(QStringLiteral("photos/big%1.jpg").arg(i), QByteArray(400000, char('A' + i % 26)));
    // The loop adds 40 files of 400000 bytes each: 16,000,000 bytes. That is the "16.0 MB" and "of
    // 40" the amount label is checked for.
    QString amount, speed;
    int shownPermille = 0;
    WhenShown<TFrmUploadProgress>([&](TFrmUploadProgress &window) {
        // Once the first file is through, so that the next upload has one to go on from.
        ASSERT_TRUE(WaitUntil([&] { return window.Bar->value() > 0 && !window.LblAmount->text().contains(QStringLiteral("file 1 of")); }));
        // The bar counts in permille: 0 to 1000, as the checks after the upload expect.
        shownPermille = window.Bar->value();
        amount = window.LblAmount->text();
        speed = window.LblSpeed->text();
        window.BtnCancel->click();
        // Cancel disables itself at once, so a second click cannot be sent while the upload winds
        // down.
        EXPECT_FALSE(window.BtnCancel->isEnabled());
    });
    // No address is given, so the server target stored by the first upload is what the dialog
    // offers and accepts.
    EXPECT_EQ(Upload(gallery.Path()), TUploadCommandOutcome::Cancelled) << prompts.messages.join('\n').toStdString();
    EXPECT_GT(shownPermille, 0);
    EXPECT_LT(shownPermille, 1000);
    EXPECT_TRUE(amount.contains(QStringLiteral(" of 16.0 MB, file "))) << amount.toStdString();
    EXPECT_TRUE(amount.endsWith(QStringLiteral(" of 40"))) << amount.toStdString();
    EXPECT_TRUE(speed.isEmpty() || speed.contains(QStringLiteral("/s"))) << speed.toStdString();
    EXPECT_TRUE(prompts.messages.last().startsWith(QStringLiteral("Upload cancelled"))) << prompts.messages.last().toStdString();
    EXPECT_EQ(Served(server.Root), earlier);

    // What was sent before the cancel is not sent again.
    ASSERT_EQ(Upload(gallery.Path()), TUploadCommandOutcome::Uploaded);
    // The resumed upload skips the files already sent before the cancel and reports them.
    EXPECT_TRUE(prompts.messages.last().contains(QStringLiteral("already there from an interrupted upload")))
        << prompts.messages.last().toStdString();
    EXPECT_EQ(Served(server.Root), Served(gallery.Path()));
}

TEST_F(UploadWindowTest, UnknownServerIsAskedAboutOnceWithItsFingerprint)
{
    TSftpServer server(Home(), false);
    if (!server.Running())
        GTEST_SKIP() << server.Problem.toStdString();
    TGalleryFixture gallery;

    // The answers are taken in order by the prompts. Here the host question is refused.
    prompts.answers = {PromptAnswer::No};
    EXPECT_EQ(Upload(gallery.Path(), server.Url()), TUploadCommandOutcome::Failed);
    // Two prompts are expected: first the question carrying the fingerprint, then an error naming
    // ~/.ssh/known_hosts.
    ASSERT_EQ(prompts.messages.size(), 2);
    EXPECT_TRUE(prompts.messages[0].contains(server.HostFingerprint)) << prompts.messages[0].toStdString();
    EXPECT_EQ(prompts.icons[0], PromptIcon::Question);
    EXPECT_TRUE(prompts.messages[1].contains(QStringLiteral("is not in ~/.ssh/known_hosts"))) << prompts.messages[1].toStdString();
    EXPECT_EQ(prompts.icons[1], PromptIcon::Error);
    // Refusing the host ends the upload before any file is written.
    EXPECT_TRUE(Served(server.Root).empty());

    prompts.messages.clear();
    prompts.answers = {PromptAnswer::Yes};
    // Answering Yes trusts the host, so this upload asks once and then reports success.
    EXPECT_EQ(Upload(gallery.Path()), TUploadCommandOutcome::Uploaded);
    ASSERT_EQ(prompts.messages.size(), 2) << "the question, then the success";
    EXPECT_TRUE(prompts.messages[0].contains(server.HostFingerprint));

    prompts.messages.clear();
    EXPECT_EQ(Upload(gallery.Path()), TUploadCommandOutcome::Uploaded);
    // The host is now recorded, so only the success message remains.
    EXPECT_EQ(prompts.messages.size(), 1) << "a trusted server is not asked about again";
}

TEST_F(UploadWindowTest, RefusedWebDavPasswordGivesTheErrorBoxWithTheServersAnswer)
{
    TWebDavServer server(QStringLiteral("ann"), QStringLiteral("s3cret"));
    if (!server.Running())
        GTEST_SKIP() << server.Problem.toStdString();
    TGalleryFixture gallery;

    // The password dialog is answered with "wrong", and the server answers 401.
    EXPECT_EQ(Upload(gallery.Path(), server.Url(QStringLiteral("ann")), QStringLiteral("wrong")),
              TUploadCommandOutcome::Failed);
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.icons[0], PromptIcon::Error);
    for (const char *said : {"refused the user name or password for ann", "401"})
        EXPECT_TRUE(prompts.messages[0].contains(QLatin1String(said))) << prompts.messages[0].toStdString();
    // The refusal comes before any file is written.
    EXPECT_FALSE(QFileInfo::exists(server.Root + QStringLiteral("/gallery/index.html")));

    // No address is given, yet the target typed on the failed attempt is offered again. The failed
    // upload still kept it in the project.
    EXPECT_EQ(Upload(gallery.Path(), {}, QStringLiteral("s3cret")), TUploadCommandOutcome::Uploaded)
        << prompts.messages.join('\n').toStdString();
    EXPECT_EQ(Served(server.Root + QStringLiteral("/gallery")), Served(gallery.Path()));
}

} // namespace
