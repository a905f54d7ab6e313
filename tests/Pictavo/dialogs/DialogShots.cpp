// Takes the screenshots of the dialogs and the progress window for docs/screenshots: each one is
// shown over a plain owner window on an X server (xvfb-run) and grabbed from the screen, so the
// rounded window shape shows. LUMIVUE_HOME names the program folder.
//   PictavoDialogShots OUTPUT_FOLDER
#include "photos/DuplicatePhotos.h"
#include "shell/dialogs/UAbout.h"
#include "platform/ULanguage.h"
#include "platform/WindowMessages.h"
#include "shell/dialogs/UMsgBox.h"
#include "photos/UPhotoList.h"
#include "shell/dialogs/USetDesText.h"
#include "platform/Prompts.h"
#include "platform/DefaultErrorHandler.h"
#include "project/MediaFiles.h"
#include "project/ProjectDefaults.h"
#include "templates/TemplateCatalog.h"
#include "project/UDataDef.h"
#include "publish/UProcess.h"
#include "publish/UPublish.h"
#include "publish/WebGalleryOutput.h"
#include "shell/GalleryUploadCommand.h"
#include "shell/dialogs/UploadDialogs.h"
#include "templates/UTemplateSet.h"
#include "WidgetInput.h"
#include "WindowShots.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QWindow>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <cstdio>

namespace {

// Answers the locate dialog with one file.
class LocatedAt final : public TPrompts {
public:
    explicit LocatedAt(QString file) : m_file(std::move(file)) {}
    PromptAnswer Message(QWidget *, const QString &, const QString &, PromptButtons, PromptIcon) override
    {
        return PromptAnswer::Ok;
    }
    int Choose(QWidget *, const QString &, const QString &, const QStringList &, PromptIcon) override { return 0; }
    QStringList OpenFiles(QWidget *, const FileDialogRequest &) override { return {m_file}; }
    QString SaveFile(QWidget *, const FileDialogRequest &) override { return {}; }

private:
    QString m_file;
};

// Keeps the progress window from starting its worker, so it stays at the stage the shot sets.
class HoldStart final : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override { return int(event->type()) == WindowMessage::StartExport; }
};

// Shows the window and waits until the window manager has mapped and placed it (a busy machine
// may take a while), then has it drawn.
void ShowSettled(QWidget &dialog)
{
    dialog.show();
    dialog.raise();
    QElapsedTimer waited;
    waited.start();
    const auto placed = [&] {
        return dialog.windowHandle() && dialog.windowHandle()->isExposed() &&
               dialog.frameGeometry().width() >= dialog.width() && dialog.width() > 1;
    };
    while (!placed() && waited.elapsed() < 10000)
        Settle(50);
    Settle(600);
    dialog.repaint();
    Settle(100);
}

bool shoot(QWidget &dialog, const QString &file)
{
    ShowSettled(dialog);
    const bool saved = SaveWindowShot(dialog, file, 6);
    dialog.hide();
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: PictavoDialogShots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    LoadProgramLanguage();
    QWidget owner;
    QPalette grey = owner.palette();
    grey.setColor(QPalette::Window, QColor(200, 200, 200));
    owner.setPalette(grey);
    owner.setAutoFillBackground(true);
    owner.setGeometry(40, 40, 940, 660);
    owner.show();

    TProjItem project;
    ApplyStartupValues(project, StartTemplateRange());
    auto photo = std::make_unique<TImageObj>();
    photo->SetCaption(QStringLiteral("Harbour at dawn"));
    photo->SetDescription(QStringLiteral("The fishing boats come back in the first light."));
    photo->SetURL(QStringLiteral("https://www.vexasoft.com/gallery/harbour"));
    project.Images()->Add(std::move(photo));

    bool ok = true;
    {
        TFrmSetDecText dialog(&owner);
        dialog.lblPhoto->setText(QStringLiteral("Photo 4 of 20: harbour.jpg"));
        dialog.edtTitle->setText(project.Images()->Items(0)->Caption());
        dialog.MemText->setPlainText(project.Images()->Items(0)->Description());
        dialog.EdtUrl->setText(project.Images()->Items(0)->URL());
        ok &= shoot(dialog, out + "description-dialog.png");
    }
    {
        // Two photos moved together to a new folder, one music file gone: the user located the
        // first photo, the second was found beside it.
        const QString moved = QDir::homePath() + QStringLiteral("/Pictures/Trip 2026");
        QDir().mkpath(moved);
        QFile(moved + QStringLiteral("/dunes.jpg")).open(QIODevice::WriteOnly);
        LocatedAt locate(moved + QStringLiteral("/harbour.jpg"));
        SetPrompts(&locate);
        TFrmMsgBox box(&owner);
        box.lblCode->setText(MissingFilesText(QStringLiteral("Trip.vlpj")));
        for (const QString &path : {QStringLiteral("/home/anna/Pictures/harbour.jpg"), QStringLiteral("/home/anna/Pictures/dunes.jpg"),
                                    QStringLiteral("/home/anna/Music/sea-breeze.mp3")}) {
            auto *item = new QListWidgetItem(path, box.filelist);
            item->setData(Qt::UserRole, path);
        }
        ok &= shoot(box, out + "missing-files-box.png");
        box.BtnLocate->click();
        box.filelist->setCurrentRow(2);
        ok &= shoot(box, out + "missing-files-located.png");
        SetPrompts(nullptr);
    }
    {
        // A question in the program's dark look, as the real prompts show it.
        QTimer::singleShot(300, [&] {
            if (QWidget *box = QApplication::activeModalWidget())
                ok &= shoot(*box, out + "message-box.png");
        });
        Prompts().Message(&owner, LangText(QStringLiteral("msg_issave")), QStringLiteral("Vexasoft Lumivue"),
                          PromptButtons::YesNoCancel, PromptIcon::Question);
    }
    {
        // A failed publish names the file and the system's reason.
        QTimer::singleShot(300, [&] {
            if (QWidget *box = QApplication::activeModalWidget())
                ok &= shoot(*box, out + "publish-failed-box.png");
        });
        Prompts().Message(&owner, LangText(QStringLiteral("msg_failed_swf")) + QStringLiteral("\n\n") +
                              QStringLiteral("Cannot write /media/anna/USB/Trip.swf: No space left on device"),
                          QStringLiteral("Vexasoft Lumivue"), PromptButtons::Ok, PromptIcon::Error);
    }
    {
        // A web gallery is not written over a folder that holds more than an earlier gallery.
        QTimer::singleShot(300, [&] {
            if (QWidget *box = QApplication::activeModalWidget())
                ok &= shoot(*box, out + "web-gallery-kept-box.png");
        });
        Prompts().Message(&owner, LangText(QStringLiteral("msg_web_not_gallery")) + QStringLiteral("\n\n") +
                              QStringLiteral("/home/anna/Public/Trip 2026 holds notes.txt, which the gallery did not "
                                             "write; the folder is kept as it is. Choose another name, or move that away."),
                          QStringLiteral("Vexasoft Lumivue"), PromptButtons::Ok, PromptIcon::Information);
    }
    {
        // Photos chosen again: asked once for all of them.
        QTimer::singleShot(300, [&] {
            if (QWidget *box = QApplication::activeModalWidget())
                ok &= shoot(*box, out + "duplicate-question.png");
        });
        Prompts().Choose(&owner, AlreadyInProjectText(3, 8) + QStringLiteral("\n\nSkip them, or add them again as further photos?"),
                         QStringLiteral("Vexasoft Lumivue"), {QStringLiteral("Skip Them"), QStringLiteral("Add Again")},
                         PromptIcon::Question);
    }
    {
        // The photo dialog in the window's words and the forms' look.
        const QString pictures = QDir::homePath() + QStringLiteral("/Pictures/Trip 2026");
        QDir().mkpath(pictures);
        for (const char *name : {"harbour.jpg", "dunes.jpg", "lighthouse.jpg", "quay.jpg"})
            QFile(pictures + u'/' + QString::fromLatin1(name)).open(QIODevice::WriteOnly);
        QTimer::singleShot(600, [&] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                box->resize(820, 460);
                ok &= shoot(*box, out + "file-dialog-add-photos.png");
            }
        });
        FileDialogRequest request;
        request.filter = PictureFileFilter();
        request.initialFolder = pictures;
        request.multiSelect = true;
        request.title = QStringLiteral("Add Photos");
        request.acceptLabel = QStringLiteral("Add");
        Prompts().OpenFiles(&owner, request);
    }
    {
        TFrmAbout about(&owner);
        ok &= shoot(about, out + "about-box.png");
    }
    {
        TFrmTemplateSet dialog(&owner, project);
        ok &= shoot(dialog, out + "template-settings.png");
    }
    {
        // Carousel cannot be dragged: the first way it can scroll is shown chosen.
        project.Template()->SetTemplateID(2);
        project.Template()->SetDragType(st_Drag);
        TFrmTemplateSet dialog(&owner, project);
        ok &= shoot(dialog, out + "template-settings-carousel.png");
        ApplyStartupValues(project, StartTemplateRange());
    }
    {
        // Simple Slides, played automatically in a loop: what the template cannot do is
        // disabled, beside ticked and unticked boxes.
        project.Template()->SetTemplateID(4);
        project.Template()->SetAutoPlay(true);
        project.Template()->SetAutoLoop(true);
        project.Template()->SetDragType(st_Auto);
        TFrmTemplateSet dialog(&owner, project);
        ok &= shoot(dialog, out + "template-settings-slides.png");
        ApplyStartupValues(project, StartTemplateRange());
    }
    {
        TFrmPublish dialog(&owner, project, PublishKind::Movie, QDir::homePath());
        ok &= shoot(dialog, out + "publish-settings.png");
        // The quality list opened: it drops down from its own box.
        ShowSettled(dialog);
        dialog.ComQuality->showPopup();
        Settle(600);
        const QRect place = dialog.frameGeometry().adjusted(-6, -6, 6, 60);
        const QPixmap shot = dialog.screen()->grabWindow(0, place.x(), place.y(), place.width(), place.height());
        dialog.ComQuality->hidePopup();
        ok &= shot.save(out + "publish-quality-list.png");
        dialog.hide();
    }
    {
        // For a web gallery: what it shares beyond the photos, details chosen, downloads not.
        project.Seting()->SetPhotoDetails(true);
        TFrmPublish dialog(&owner, project, PublishKind::WebGallery, QDir::homePath());
        ok &= shoot(dialog, out + "publish-settings-web.png");
        project.Seting()->SetPhotoDetails(false);
    }
    {
        TFrmProcess window(&owner, project, PublishKind::Movie);
        HoldStart hold;
        window.installEventFilter(&hold);
        window.edtShow->setText(PublishStageText(2));
        window.progressbar->setValue(40);
        ok &= shoot(window, out + "progress-window.png");
    }
    {
        // Where to upload: the project's target preselected, the recent ones in the list.
        const QString gallery = QDir::homePath() + QStringLiteral("/Galleries/Trip 2026");
        TFrmUploadTarget dialog(&owner, gallery, QStringLiteral("sftp://anna@example.org/var/www/trip"),
                                {QStringLiteral("sftp://anna@example.org/var/www/trip"),
                                 QStringLiteral("https://anna@dav.example.net/remote.php/dav/files/anna/garden"),
                                 QStringLiteral("file:///media/anna/share/galleries")});
        ok &= shoot(dialog, out + "upload-target.png");

        QString problem;
        const TUploadTarget target = *ParseUploadTarget(QStringLiteral("sftp://anna@example.org/var/www/trip"), problem);
        TFrmUploadProgress window(&owner, gallery, target, QString());
        TUploadProgress progress;
        progress.File = QStringLiteral("photos/2560/lake-at-dusk.jpg");
        progress.BytesSent = 31400000;
        progress.BytesTotal = 52800000;
        progress.FilesSent = 47;
        progress.FilesTotal = 80;
        progress.BytesPerSecond = 4200000;
        progress.SecondsLeft = 5.1;
        window.ShowProgress(progress);
        ok &= shoot(window, out + "upload-progress.png");

        TFrmUploadPassword password(&owner, *ParseUploadTarget(QStringLiteral("https://anna@dav.example.net/garden"), problem));
        ok &= shoot(password, out + "upload-password.png");

        // A server met for the first time, with its key's fingerprint.
        QTimer::singleShot(300, [&] {
            if (QWidget *box = QApplication::activeModalWidget())
                ok &= shoot(*box, out + "upload-unknown-host.png");
        });
        Prompts().Message(&owner,
                          HostKeyQuestionText(QStringLiteral("example.org"), QStringLiteral("ssh-ed25519"),
                                              QStringLiteral("SHA256:Vb3CjqKhHzvW0sNf1Eo4PD2Wz1bXjWbXy0xM7c1Yt6Q")),
                          QStringLiteral("Unknown server"), PromptButtons::YesNo, PromptIcon::Question);

        // The server's own answer, in the error box the upload shows.
        QTimer::singleShot(300, [&] {
            if (QWidget *box = QApplication::activeModalWidget())
                ok &= shoot(*box, out + "upload-failed-box.png");
        });
        TUploadResult failed;
        failed.Sent = QStringList(6, QStringLiteral("photos/0001.jpg")); // sent before the server refused more
        failed.Message = QStringLiteral("Could not send photos/0007.jpg on dav.example.net: the server answered HTTP 507, "
                                        "\"Insufficient Storage: your quota of 2 GB is used up\"");
        ShowUploadFailure(&owner, *ParseUploadTarget(QStringLiteral("https://anna@dav.example.net/garden"), problem), failed);
    }
    return ok ? 0 : 1;
}
