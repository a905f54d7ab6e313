// Takes the README's screenshots: starts the main window with the real editor UI, answers the
// photo dialog with the pictures named on the command line, clicks "Add Photos" in the movie and
// grabs the screen. Run it on an X server (xvfb-run, with a window manager) with LUMIVUE_HOME
// naming a program folder:
//   PictavoMainWindowShot [--template N] [--page N] [--music] [--drop] [--recent] [--reopened PICTURE]
//                         [--web-gallery] [--captions] [--sort-menu] out.png photo...
// --template: the template page with template N of the list chosen; --page: page N (0 photos,
// 1 templates, 2 music, 3 publish); --music: three music files in the project; --drop: files
// dragged over the window; --recent: the recent projects list open; --reopened: the first photo
// turned in the photo editor and PICTURE as the background, the project saved, the run's work
// folder removed as at exit, and the project opened again; --web-gallery: a web gallery made and
// the project's upload target set, as after a web publish; --captions: a few photos captioned and
// one caption being typed in the grid; --sort-menu: the photo page's sort menu open.

#include "ChosenPhotos.h"
#include "shell/bridge/ShockwaveEx.h"
#include "WidgetInput.h"
#include "ULanguage.h"
#include "shell/UMain.h"
#include "platform/DefaultErrorHandler.h"
#include "platform/Prompts.h"
#include "shell/bridge/QuickFlashPlayer.h"
#include "publish/WebGalleryOutput.h"

#include "project/UUserSettings.h"
#include "shell/UMainFeatures.h"
#include "photos/UPhotoList.h"
#include "photos/UWorkFiles.h"
#include "VexaImageProcessing.h"
#include "platform/FileLocations.h"
#include "platform/WindowMessages.h"
#include "platform/UPublicFunction.h"
#include "project/UDataDef.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <cstdio>


namespace {

// The first photo turned a quarter as the photo editor would save it, a background picture, the
// project saved; then the run's work folder goes, as at exit, and the project is opened again.
void SaveEditedAndReopen(TFrmmain &window, const QString &background)
{
    TImageObj &photo = *window.Project().Images()->Items(0);
    photo.SetEditFile(MakeEditFileName(photo.SrcFile()));
    const auto text = [](const QString &path) { return path.toStdU16String(); };
    EditHandle *edit = VexaInitImageProcessing(nullptr, nullptr, nullptr, nullptr);
    VexaLoadImage(text(photo.SrcFile()).c_str(), edit);
    VexaRotateImage(1, edit);
    VexaSetOutSettings(text(photo.EditFile()).c_str(), text(EditScriptPath(photo.EditFile())).c_str(), VEXA_OUT_JPEG, edit);
    VexaSaveImage(nullptr, VEXA_OUT_JPEG, edit);
    VexaDeinitImageProcessing(edit);
    PostWindowMessage(&window, WindowMessage::PhotoEdited, 1, photo.ID());
    Settle(800);
    TTemplate &templ = *window.Project().Template();
    templ.SetUseBgImage(true);
    templ.SetBgImage(background);
    templ.SetThumbImg(MakeThumbnail(background, 960, 540));
    const QString project = QDir::homePath() + QStringLiteral("/Galleries/Trip 2026.vlpj");
    window.Features().SaveProjectTo(window, project);
    DeleteFolder(WorkFolder());
    window.Features().OpenProject(window, project);
    while (window.Importing())
        Settle(100);
    Settle(1500);
}

} // namespace

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QStringList arguments = app.arguments().mid(1);
    int chosenTemplate = -1;
    int page = -1;
    bool music = false, drop = false, recent = false, webGallery = false, captions = false, sortMenu = false;
    QString background;
    while (arguments.value(0).startsWith(QLatin1String("--"))) {
        const QString option = arguments.takeFirst();
        if (option == QLatin1String("--template"))
            chosenTemplate = arguments.takeFirst().toInt();
        else if (option == QLatin1String("--page"))
            page = arguments.takeFirst().toInt();
        else if (option == QLatin1String("--music"))
            music = true;
        else if (option == QLatin1String("--drop"))
            drop = true;
        else if (option == QLatin1String("--recent"))
            recent = true;
        else if (option == QLatin1String("--captions"))
            captions = true;
        else if (option == QLatin1String("--sort-menu"))
            sortMenu = true;
        else if (option == QLatin1String("--reopened"))
            background = arguments.takeFirst();
        else if (option == QLatin1String("--web-gallery"))
            webGallery = true;
        else
            arguments.clear(); // an unknown option: the usage below
    }
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: PictavoMainWindowShot [--template N] [--page N] [--music] [--drop] [--recent] "
                             "[--reopened PICTURE] [--web-gallery] [--captions] [--sort-menu] out.png photo...\n");
        return 2;
    }
    TChosenPhotos prompts(arguments.mid(1));
    SetPrompts(&prompts);
    LoadProgramLanguage();
    TFrmmain window(
        [] { return std::unique_ptr<TShockwaveFlash>(std::make_unique<TQuickFlashPlayer>()); }, {});
    window.show();
    Settle(1500);

    auto &player = static_cast<TQuickFlashPlayer &>(window.FlashControl()->Player());
    QQuickItem *button = player.RootItem() ? player.RootItem()->findChild<QQuickItem *>(QStringLiteral("addPhotos")) : nullptr;
    if (!button) {
        std::fprintf(stderr, "the editor UI did not load\n");
        return 1;
    }
    Click(player.Widget(), button->mapToScene(QPointF(button->width() / 2, button->height() / 2)));
    Settle(500);
    while (window.Importing())
        Settle(100);
    Settle(1500);
    if (!background.isEmpty())
        SaveEditedAndReopen(window, background);
    if (chosenTemplate >= 0) {
        QMetaObject::invokeMethod(player.RootItem(), "chooseTemplate", Q_ARG(QVariant, chosenTemplate));
        player.RootItem()->setProperty("mainIndex", 1);
        Settle(1500);
    }
    if (music) {
        const struct { const char *file; int begin, end, length; bool in, out; } songs[] = {
            {"/home/anna/Music/Morning harbour.mp3", 0, 214, 214, true, true},
            {"/home/anna/Music/Gulls and tide.ogg", 32, 141, 187, true, false},
            {"/home/anna/Music/Evening lights.wav", 0, 95, 95, false, true}};
        for (const auto &song : songs) {
            auto audio = std::make_unique<TAudio>();
            audio->SetFileName(QString::fromUtf8(song.file));
            audio->SetBeginTime(song.begin);
            audio->SetEndTime(song.end);
            audio->SetLength(song.length);
            audio->SetbFadeIn(song.in);
            audio->SetFadeOut(song.out);
            window.Project().Audios()->Add(std::move(audio));
        }
        window.Project().SetOutputPath(QDir::homePath() + QStringLiteral("/Galleries/Trip 2026.swf"));
        window.ShowProjectInfo();
    }
    if (webGallery) {
        const QString gallery = QDir::homePath() + QStringLiteral("/Galleries/Trip 2026");
        QDir().mkpath(gallery);
        QFile(gallery + QStringLiteral("/.lumivue-gallery")).open(QIODevice::WriteOnly);
        window.Project().SetOutputKind(PublishKind::WebGallery);
        window.Project().SetOutputPath(gallery);
        window.Project().Seting()->SetUploadTarget(QStringLiteral("sftp://anna@example.org/var/www/trip"));
        window.ShowProjectInfo();
    }
    if (captions) {
        const char *texts[] = {"Morning light on the water", nullptr, "Gulls over the quay", nullptr, nullptr,
                               "The long way round the bay"};
        for (int i = 0; i < int(std::size(texts)) && i < window.Project().Images()->Count(); ++i) {
            if (texts[i])
                window.Project().Images()->Items(i)->SetCaption(QString::fromUtf8(texts[i]));
        }
        window.ShowPhotoDetails();
        Settle(300);
        // A caption being typed in place.
        QMetaObject::invokeMethod(player.RootItem(), "startCaptionEdit", Q_ARG(QVariant, 4));
        Settle(300);
        QTest::keyClicks(player.Widget(), QStringLiteral("Boats at rest"));
        Settle(800);
    }
    if (sortMenu) {
        if (QQuickItem *sort = player.RootItem()->findChild<QQuickItem *>(QStringLiteral("sortPhotos")))
            Click(player.Widget(), sort->mapToScene(QPointF(sort->width() / 2, sort->height() / 2)));
        Settle(800);
    }
    if (page >= 0) {
        player.RootItem()->setProperty("mainIndex", page);
        Settle(1000);
    }
    if (recent) {
        for (const char *name : {"Summer at the lake", "Grandma's 80th", "Trip 2026"}) {
            const QString file = QDir::homePath() + QStringLiteral("/Galleries/%1.vlpj").arg(QString::fromUtf8(name));
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile(file).open(QIODevice::WriteOnly);
            TUserSettings::AddRecentProject(file);
        }
        TUserSettings::AddRecentProject(QDir::homePath() + QStringLiteral("/Old/Moved away.vlpj"));
        window.ShowRecentProjects();
        if (QQuickItem *menu = player.RootItem()->findChild<QQuickItem *>(QStringLiteral("recentMenu")))
            menu->setVisible(true);
        Settle(800);
    }
    QMimeData dragged;
    if (drop) {
        dragged.setUrls({QUrl::fromLocalFile(arguments[1]), QUrl::fromLocalFile(QFileInfo(arguments[1]).absolutePath())});
        // As the window system hands a drag to the window: the editor UI leaves drops to it.
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        Settle(800);
    }

    const QPixmap screen = window.screen()->grabWindow(0);
    const QPixmap shot = screen.copy(window.frameGeometry());
    if (!shot.save(arguments[0])) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments[0]));
        return 1;
    }
    SetPrompts(nullptr);
    return 0;
}
