// The upload on the command line: after a web gallery publish, and alone on a gallery folder.

#include "TestFiles.h"

#include "upload/GalleryManifest.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The sample project used by the publish cases lives under this folder.
const QString ProgramDir = QStringLiteral(PROGRAM_FOLDER);

class UploadCommandTest : public ::testing::Test {
protected:
    // Runs Pictavo with the user's folders below the test's own; the exit code, -1 for a crash.
    int Run(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_DATA_HOME", "HOME"}) {
            QDir().mkpath(user.filePath(name));
            environment.insert(name, user.filePath(name));
        }
        process.setProcessEnvironment(environment);
        process.start(PICTAVO_EXECUTABLE, arguments);
        if (!process.waitForFinished(180000))
            return -1;
        errors = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QTemporaryDir user, out;
    QByteArray errors;
};

TEST_F(UploadCommandTest, PublishThenUploadPutsTheWholeGalleryThere)
{
    const QString gallery = out.filePath("web"), share = out.filePath("share");
    // Publishes the sample as a web gallery and uploads it to a file URL in the same run, and
    // expects exit code 0.
    ASSERT_EQ(Run({"--publish", ProgramDir + "/Sample/sample.vlpj", "--kind", "web", "--output", gallery, "--upload",
                   QUrl::fromLocalFile(share).toString()}),
              0)
        << errors.toStdString();
    QString problem;
    const auto manifest = ParseGalleryManifest(ReadTestFile(share + "/.lumivue-gallery"), problem);
    ASSERT_TRUE(manifest) << problem.toStdString();
    ASSERT_TRUE(manifest->count("index.html"));
    // Every file listed in the uploaded manifest must match the published file byte for byte.
    for (const auto &[name, entry] : *manifest)
        EXPECT_EQ(ReadTestFile(share + "/" + name), ReadTestFile(gallery + "/" + name)) << name.toStdString();

    // The upload target is recorded as exactly one line under XDG_DATA_HOME.
    EXPECT_EQ(ReadTestFile(user.filePath("XDG_DATA_HOME/lumivue/UploadTargets.txt")),
              QUrl::fromLocalFile(share).toString().toUtf8() + '\n');

    // Alone, on the same gallery: nothing to send.
    ASSERT_EQ(Run({"--upload", QUrl::fromLocalFile(share).toString(), "--output", gallery}), 0) << errors.toStdString();
}

TEST_F(UploadCommandTest, WrongCommandLinesAreRefusedBeforeAnythingIsMade)
{
    const QString gallery = out.filePath("web");
    // Status 2 marks a command line that is refused as written; 1 marks a well-formed request
    // whose output folder is not a gallery.
    const struct {
        QStringList arguments;
        int status;
        const char *message;
    } cases[] = {
        {{"--publish", ProgramDir + "/Sample/sample.vlpj", "--kind", "swf", "--output", gallery, "--upload", "file:///tmp/x"},
         2, "needs --kind web"},
        {{"--publish", ProgramDir + "/Sample/sample.vlpj", "--kind", "web", "--output", gallery, "--upload", "ftp://h/x"},
         2, "is not an upload address"},
        {{"--upload", "https://ann:pw@example.org/x", "--output", gallery}, 2, "holds a password"},
        {{"--upload", "file:///tmp/x"}, 2, "--output names the web gallery folder"},
        {{"--upload", QUrl::fromLocalFile(out.filePath("share")).toString(), "--output", out.path()}, 1, "is not a web gallery"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Run(c.arguments), c.status) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(errors.contains(c.message)) << errors.toStdString();
    }
    // None of the refused runs may have created the gallery folder.
    EXPECT_FALSE(QFileInfo::exists(gallery));
}

} // namespace
