// Stage 1 on its own: the mixed file, its percentages, and the cases that leave no music file
// (nothing usable, a cancelled publish).
#include "TestFiles.h"
#include "platform/FileLocations.h"
#include "project/UDataDef.h"
#include "platform/UPublicFunction.h"
#include "publish/ProgressReceiver.h"
#include "publish/UMixMusic.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

#include <memory>

namespace {

struct Recorder : TProgressReceiver {
    void PublishProgress(int percent, int stage) override { reports.push_back({percent, stage}); }
    void PublishNotice(const QString &) override {}
    void PublishWarning(const QString &text) override { warnings << text; }
    std::vector<std::pair<int, int>> reports;
    QStringList warnings;
};

QString Wav(const QString &path, int seconds)
{
    WriteSilentWav(path, seconds);
    return path;
}

class MixMusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("LUMIVUE_HOME", home.path().toUtf8());
        DeleteFolder(PublishFolder()); // the test process's, left by an earlier test
    }
    void TearDown() override { qunsetenv("LUMIVUE_HOME"); }

    void AddMusic(const QString &file, qint64 begin, qint64 end)
    {
        auto audio = std::make_unique<TAudio>();
        audio->SetFileName(file);
        audio->SetBeginTime(begin);
        audio->SetEndTime(end);
        audio->SetbFadeIn(true);
        project.Audios()->Add(std::move(audio));
    }

    QTemporaryDir home;
    TProjItem project;
    Recorder progress;
};

TEST_F(MixMusicTest, MixesEveryUsableFileEndToEnd)
{
    AddMusic(Wav(home.filePath("a.wav"), 6), 1, 5);
    AddMusic(home.filePath("missing.wav"), 0, 30); // left out
    AddMusic(Wav(home.filePath("b.wav"), 6), 0, 6);
    ASSERT_TRUE(MixProjectMusic(project, progress));
    EXPECT_TRUE(QFileInfo(MixedMusicPath()).size() > 0);
    EXPECT_EQ(progress.warnings, QStringList{"The music file " + home.filePath("missing.wav") + " cannot be played; it is left out."});
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_EQ(progress.reports.front(), std::make_pair(0, PublishStageMusic));
    EXPECT_EQ(progress.reports.back(), std::make_pair(100, 0));

    TMusicMix mix([](int, int) {});
    ASSERT_TRUE(mix.MixMusic(*project.Audios(), home.filePath("again.mp3")));
    EXPECT_EQ(mix.TotalSeconds(), 10);
    EXPECT_EQ(mix.Percent(5), 50);
    EXPECT_EQ(mix.Percent(11), 100);
}

// Clips are cut to the part their file has, never padded with silence or overflowed; a clip that
// holds nothing of its file leaves the file out. Each says so.
TEST_F(MixMusicTest, ClipsAreCutToTheirFile)
{
    const QString a = Wav(home.filePath("a.wav"), 6), b = Wav(home.filePath("b.wav"), 6);
    AddMusic(a, 2, 600);
    AddMusic(b, -5, 3);
    AddMusic(a, 5, 2);
    AddMusic(b, 1000000000000000LL, 9000000000000000LL);
    TMusicMix mix([](int, int) {});
    ASSERT_TRUE(mix.MixMusic(*project.Audios(), home.filePath("cut.mp3")));
    EXPECT_EQ(mix.TotalSeconds(), 4 + 3);
    EXPECT_EQ(mix.Warnings(),
              (QStringList{"The clip of the music file " + a + " (2 s to 600 s) is cut to 2 s to 6 s, the part the file has.",
                           "The clip of the music file " + b + " (-5 s to 3 s) is cut to 0 s to 3 s, the part the file has.",
                           "The clip of the music file " + a + " (5 s to 2 s) holds nothing of the file; the file is left out.",
                           "The clip of the music file " + b +
                               " (1000000000000000 s to 9000000000000000 s) holds nothing of the file; the file is left out."}));
}

// A mix that cannot be written (a file size limit in a child process stands in for a full disk)
// leaves no music file and says the gallery goes without music.
TEST_F(MixMusicTest, AFailedMixIsAWarning)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AddMusic(Wav(home.filePath("long.wav"), 60), 0, 60);
    const auto mixBeyondTheLimit = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16384, 16384};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool going = MixProjectMusic(project, progress);
        std::fprintf(stderr, "%s\n", qPrintable(progress.warnings.join('\n')));
        std::exit(going && !QFileInfo::exists(MixedMusicPath()) ? 0 : 1);
    };
    EXPECT_EXIT(mixBeyondTheLimit(), testing::ExitedWithCode(0), "The music could not be mixed; the gallery goes without music.");
}

TEST_F(MixMusicTest, NothingUsableOrACancelLeavesNoMusicFile)
{
    AddMusic(home.filePath("missing.wav"), 0, 10);
    EXPECT_TRUE(MixProjectMusic(project, progress));
    EXPECT_FALSE(QFileInfo::exists(MixedMusicPath()));
    EXPECT_TRUE(progress.reports.empty());
    TMusicMix empty([](int, int) {});
    EXPECT_EQ(empty.Percent(3), 0); // no length: no percentage

    AddMusic(Wav(home.filePath("long.wav"), 300), 0, 300);
    project.SetCancelRequested(true);
    EXPECT_FALSE(MixProjectMusic(project, progress));
    EXPECT_FALSE(QFileInfo::exists(MixedMusicPath()));
}

} // namespace
