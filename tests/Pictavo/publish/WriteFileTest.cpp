// Assembling files from a base copy and appended blocks.
#include "TestFiles.h"
#include "platform/AppError.h"
#include "platform/RegularFile.h"
#include "publish/StreamIO.h"
#include "publish/UWriteFile.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Gives each test a fresh temporary folder, which is removed when the test ends, so the file
// counts the tests check see only what that test made.
class WriteFileTest : public ::testing::Test {
protected:
    // Writes the bytes under the temporary folder and returns the full path, so one call both
    // makes a source file and names it.
    QString Make(const QString &name, const QByteArray &bytes)
    {
        WriteTestFile(dir.filePath(name), bytes);
        return dir.filePath(name);
    }
    QTemporaryDir dir;
};

TEST_F(WriteFileTest, BlocksAreLengthPrefixedAndReportTheirPlace)
{
    const QByteArray base(12345, 'b');
    const QByteArray photo(70000, 'p');
    const QString target = dir.filePath("pack.dat");
    {
        // A TWriteFile starts from a copy of the base file, so offsets begin at the base's length:
        // the first block starts at 12345.
        TWriteFile pack(Make("base.swf", base), target);
        const TBlockPlace first = pack.AppendFile(Make("photo.jpeg", photo));
        EXPECT_EQ(first.Length, 70000u);
        EXPECT_EQ(first.Offset, 12345u);
        const TBlockPlace empty = pack.AppendFile(Make("empty.jpeg", {}));
        EXPECT_EQ(empty.Length, 0u);
        // A block's Offset is where its four-byte length starts, not its data: 12345 + 4 + 70000 =
        // 82349. An empty file still takes a four-byte zero length.
        EXPECT_EQ(empty.Offset, 12345u + 4 + 70000);
        pack.AppendMarker();
        QByteArray source("0123456789");
        QBuffer range(&source);
        range.open(QIODevice::ReadOnly);
        // With a source of "0123456789", the arguments 4 and 3 copy the four bytes "3456". No
        // length is written first, so Offset is where those bytes begin, just past the five-byte
        // marker.
        const TBlockPlace copied = pack.AppendRange(range, 4, 3);
        EXPECT_EQ(copied.Length, 4u);
        EXPECT_EQ(copied.Offset, 12345u + 4 + 70000 + 4 + 5);
        // The expected bytes show this value written little-endian, CD AB 00 00, while a block's
        // length above is big-endian: 70000 is 00 01 11 70.
        pack.WriteInt32(0xABCD);
        pack.Commit();
    }
    // Builds the whole file in write order: the base, the photo's length and data, the empty
    // block's zero length, the marker, the copied range and the integer.
    const QByteArray expected = base + QByteArray::fromHex("00011170") + photo + QByteArray(4, '\0') + "*****" +
                                "3456" + QByteArray::fromHex("CDAB0000");
    EXPECT_EQ(ReadTestFile(target), expected);
}

TEST_F(WriteFileTest, MissingFilesRaiseFileNotFound)
{
    const QString missing = dir.filePath("nothing.swf");
    try {
        TWriteFile pack(missing, dir.filePath("pack.dat"));
        FAIL() << "a missing source must raise";
    } catch (const AppError &error) {
        EXPECT_EQ(error.message(), "File Not Found " + missing);
    }
    // A missing block file raises the same message, made of the fixed text followed by the path.
    TWriteFile pack(Make("base.swf", "base"), dir.filePath("pack.dat"));
    try {
        pack.AppendFile(missing);
        FAIL() << "a missing block file must raise";
    } catch (const AppError &error) {
        EXPECT_EQ(error.message(), "File Not Found " + missing);
    }
}

TEST_F(WriteFileTest, TargetAppearsOnlyWhenCommitted)
{
    const QString target = dir.filePath("new/deeper/out.swf"); // the folders are made
    const QString old = Make("old.swf", "the previous output");
    // Making the old target read-only shows that Commit can still replace it.
    QFile::setPermissions(old, QFileDevice::ReadOwner);
    {
        TWriteFile unfinished(Make("base.swf", "base"), old);
        unfinished.AppendMarker();
    } // released without Commit, as when a publish fails
    EXPECT_EQ(ReadTestFile(old), "the previous output");
    {
        TWriteFile finished(dir.filePath("base.swf"), old);
        finished.Commit();
        TWriteFile other(dir.filePath("base.swf"), target);
        other.Commit();
    }
    EXPECT_EQ(ReadTestFile(old), "base"); // a read-only target is replaced and writable
    EXPECT_TRUE(QFileInfo(old).isWritable());
    EXPECT_EQ(ReadTestFile(target), "base");
    QDir folder(dir.path());
    // The two files are old.swf and base.swf. Hidden files are listed because they would include a
    // leftover partial file.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden).size(), 2) << "no partial files are left";
}

TEST_F(WriteFileTest, BlocksThatWouldReachFourGibibytesAreRefused)
{
    const QString huge = dir.filePath("huge.bin");
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Ten base bytes, a four-byte length and 2^32 - 10 data bytes would end four bytes past 2^32,
    // out of reach of a 32-bit offset.
    ASSERT_TRUE(file.resize(0x100000000LL - 10)); // sparse: no disk space used
    file.close();
    TWriteFile pack(Make("base.swf", "0123456789"), dir.filePath("pack.dat"));
    try {
        pack.AppendFile(huge);
        FAIL() << "offsets past 4 GiB must be refused";
    } catch (const AppError &error) {
        EXPECT_TRUE(error.message().contains("4 GiB")) << error.message().toStdString();
    }
}

TEST_F(WriteFileTest, LinkedTargetIsWrittenThroughAndNonFilesAreRefused)
{
    const QString base = Make("base.swf", "new movie");
    const QString real = Make("real/movie.swf", "old movie");
    ASSERT_TRUE(QFile::link(real, dir.filePath("link.swf")));
    {
        // The target is a symbolic link, so Commit writes into the file it points to and keeps the
        // link itself.
        TWriteFile out(base, dir.filePath("link.swf"));
        out.Commit();
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("link.swf")).isSymLink());
    EXPECT_EQ(ReadTestFile(real), "new movie");

    QDir().mkpath(dir.filePath("folder.swf"));
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("fifo.swf")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/null", dir.filePath("device.swf")));
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("dangling.swf")));
    for (const char *name : {"folder.swf", "fifo.swf", "device.swf", "dangling.swf"}) {
        SCOPED_TRACE(name);
        // Each of these targets is refused when the writer is built, before Commit, and stays as
        // it was.
        EXPECT_THROW(TWriteFile(base, dir.filePath(name)), AppError);
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("folder.swf")).isDir());
    EXPECT_EQ(QFileInfo(dir.filePath("device.swf")).symLinkTarget(), "/dev/null");
    // The five entries are base.swf, link.swf, the FIFO, and the links to /dev/null and to
    // nowhere. The System flag is what lists the FIFO and the dangling link.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 5)
        << "no partial files are left";
}

TEST_F(WriteFileTest, SpecialFilesAreNotReadAsBlocks)
{
    TWriteFile pack(Make("base.swf", "base"), dir.filePath("pack.dat"));
    const QString fifo = dir.filePath("photo.jpeg");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The FIFO has no writer, so a blocking open would hang the test. Refusing it, the character
    // device and the folder must each raise an error that names the path.
    for (const QString &path : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
        try {
            pack.AppendFile(path);
            FAIL() << "a special file must be refused: " << path.toStdString();
        } catch (const AppError &error) {
            EXPECT_TRUE(error.message().contains(path)) << error.message().toStdString();
        }
    }
}

TEST_F(WriteFileTest, CancelAtTheLastMomentLeavesTheTargetAsItWas)
{
    const QString target = Make("out.swf", "the previous output");
    TWriteFile out(Make("base.swf", "new"), target);
    // The inner catch checks the message and then rethrows, so EXPECT_THROW still sees the
    // AppError.
    EXPECT_THROW(
        {
            try {
                out.Commit([] { return true; });
            } catch (const AppError &error) {
                EXPECT_EQ(error.message(), "Cancel");
                throw;
            }
        },
        AppError);
    EXPECT_EQ(ReadTestFile(target), "the previous output");
}

// A full disk, stood in for by a file size limit of 64 KiB in a child process: the write fails
// with the system's reason and the target's name, and nothing is left behind.
TEST_F(WriteFileTest, FullDiskFailsWithTheSystemsReasonAndLeavesNothing)
{
    // The threadsafe style runs the child in a fresh copy of the test program, not in a plain fork
    // of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString base = Make("base.swf", QByteArray(16384, 'b'));
    const QString block = Make("photo.jpeg", QByteArray(100000, 'p'));
    const QString target = Make("out.swf", "the previous output");
    const auto writeBeyondTheLimit = [&] {
        // Ignoring SIGXFSZ turns a write past the limit into a failing call instead of a killed
        // process. The 16384-byte base, a four-byte length and 100000 block bytes pass the
        // 65536-byte limit.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{65536, 65536};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            TWriteFile out(base, target);
            out.AppendFile(block);
            out.Commit();
        } catch (const AppError &error) {
            std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        }
        // The three files are base.swf, photo.jpeg and out.swf, so no partial file may remain.
        const bool clean = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 3;
        std::exit(clean && ReadTestFile(target) == "the previous output" ? 0 : 1);
    };
    // The message names the target even though the bytes were going to a partial file, and it ends
    // with the system's text for a file that is too large.
    EXPECT_EXIT(writeBeyondTheLimit(), testing::ExitedWithCode(0), "Cannot .*/out.swf: File too large");
}

// A publish killed while it wrote leaves its partial folder; the next publish to the same file
// clears it, and leaves alone what only looks like one.
TEST_F(WriteFileTest, WhatAKilledPublishLeftIsClearedByTheNext)
{
    const QString base = Make("base.swf", QByteArray(100000, 'b'));
    const QString target = Make("out.swf", "the previous output");
    const auto entries = [this] {
        QStringList names = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    };
    // SIGKILL ends the child at once, so no destructor runs: the partial folder stays, and so does
    // the shared temporary folder, which the child's copy of the fixture would otherwise remove.
    const pid_t child = ::fork();
    if (child == 0) {
        TWriteFile out(base, target);
        out.AppendMarker();
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(ReadTestFile(target), "the previous output");
    const QStringList left = entries();
    ASSERT_EQ(left.size(), 3) << left.join(' ').toStdString();
    // Sorting puts the names that start with a dot first, so the partial folder comes before
    // base.swf and out.swf.
    EXPECT_TRUE(left.first().startsWith(".out.swf.partial-")) << left.join(' ').toStdString();

    Make(".out.swf.partial-User01/notes.txt", "no marker: not a publish's");
    Make(".out.swf.Xy12Z9", "a file of another program");
    {
        TWriteFile out(base, target);
        out.Commit();
    }
    // Only the killed publish's partial folder is gone. The lookalike folder, which has no marker,
    // and the unrelated hidden file both stay.
    EXPECT_EQ(entries(), (QStringList{".out.swf.Xy12Z9", ".out.swf.partial-User01", "base.swf", "out.swf"}));
    EXPECT_EQ(ReadTestFile(target), QByteArray(100000, 'b'));
}

// Files opened without waiting on a FIFO are opened by their descriptor, which Qt keeps no name
// for: a failure while copying still names both files.
TEST_F(WriteFileTest, CopyFailuresNameBothFiles)
{
    QFile source(Make("photo.jpeg", QByteArray(100, 'p')));
    ASSERT_TRUE(OpenRegularFile(source));
    QFile target(dir.filePath("pack.dat"));
    // Both files are opened through descriptors, yet DeviceName still gives back their paths.
    ASSERT_TRUE(OpenNewFile(target));
    EXPECT_EQ(DeviceName(source), dir.filePath("photo.jpeg"));
    EXPECT_EQ(DeviceName(target), dir.filePath("pack.dat"));
    try {
        // The source holds only 100 bytes, so asking for 200 makes the copy run out, and the error
        // names the source.
        CopyBytes(source, target, 200); // more than the file holds
        ADD_FAILURE() << "copied more than there was";
    } catch (const AppError &error) {
        EXPECT_EQ(error.message(), "Unexpected end of " + dir.filePath("photo.jpeg"));
    }
}

} // namespace
