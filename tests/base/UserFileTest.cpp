// Opening what the user or a folder hands over, and file names kept as the
// file system's bytes.
#include "HostileFiles.h"
#include "base/FileNames.h"
#include "base/Stream.h"
#include "base/UserFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Builds from a C string, so the bytes stop at the first zero; the empty case below uses
// QByteArray() instead.
QByteArray Bytes(const char* data) { return QByteArray(data); }

// True only when the file opens and every byte is written; an empty array writes 0 of 0 and yields
// an empty file.
bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Each test gets a fresh temporary folder that is removed afterwards; Path joins a Latin-1 name
// inside it.
class UserFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir_;
};

} // namespace

// Any byte string turned into a name and back must give the same bytes, and names that are valid
// UTF-8 must read as plain text with no raw bytes held.
TEST(FileNames, EveryByteStringComesBackWhole)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        bool utf8;
    };
    // "a\x80" "b" is split so that b is not read as part of the hex escape.
    const Case cases[] = {
        { "ASCII", Bytes("movie.avi"), true },
        { "Korean in UTF-8", Bytes("\xEB\x82\xB4 \xEC\x98\x81\xED\x99\x94.avi"), true },
        { "four-byte UTF-8", Bytes("\xF0\x9F\x8E\xB5.mp3"), true },
        { "code page 949", Bytes("\xB3\xBB \xBF\xB5\xC8\xAD.avi"), false },
        { "FF FE", Bytes("\xFF\xFE.mp4"), false },
        { "a lone continuation byte", Bytes("a\x80" "b"), false },
        { "an overlong slash", Bytes("\xC0\xAF.jpg"), false },
        { "a surrogate in UTF-8", Bytes("\xED\xA0\x80.jpg"), false },
        { "what a held byte would be in UTF-8", Bytes("\xED\xB3\xBF"), false },
        { "cut short at the end", Bytes("song\xE2\x82"), false },
        { "past U+10FFFF", Bytes("\xF4\x90\x80\x80"), false },
        { "empty", QByteArray(), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = base::NameFromNative(c.bytes);
        EXPECT_EQ(base::NativeName(name), c.bytes);
        // HoldsRawBytes is true exactly for the cases that are not valid UTF-8, the empty one
        // included among the valid.
        EXPECT_EQ(base::HoldsRawBytes(name), !c.utf8);
        if (c.utf8) {
            EXPECT_EQ(name, QString::fromUtf8(c.bytes));
        }
    }
    // Text that never came from a file system: a lone surrogate becomes U+FFFD.
    EXPECT_EQ(base::NativeName(QString(QChar(0xD800)) + "x"), Bytes("\xEF\xBF\xBDx"));
    // A character beyond the first plane whose second half looks like a held byte.
    const QString high = QString::fromUcs4(U"\U00010080");
    // The pair must count as one ordinary character: no raw bytes, and its plain UTF-8 form.
    EXPECT_FALSE(base::HoldsRawBytes(high));
    EXPECT_EQ(base::NativeName(high), high.toUtf8());

    // And any bytes at all.
    QRandomGenerator random(2811);
    // bounded(1, 24) gives 1 to 23 bytes; the fixed seed makes failures repeatable, and the hex of
    // a failing input is printed.
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(random.bounded(1, 24), Qt::Uninitialized);
        for (char& b : bytes)
            b = char(random.bounded(256));
        ASSERT_EQ(base::NativeName(base::NameFromNative(bytes)), bytes) << bytes.toHex().constData();
    }
}

TEST_F(UserFileTest, OnlyPlainFilesWithinTheLimitAreRead)
{
    // "twelve bytes" is 12 characters, so a limit of 12 passes and a limit of 11 is refused as
    // TooLarge.
    ASSERT_TRUE(WriteBytes(Path("plain.txt"), "twelve bytes"));
    ASSERT_TRUE(WriteBytes(Path("empty.txt"), {}));
    testsupport::FifoWitness fifo(Path("pipe.lst"));
    ASSERT_TRUE(fifo.Made());
    // /dev/zero never ends, so reaching it through a link must be refused as NotAFile rather than
    // read up to the limit.
    ASSERT_TRUE(testsupport::MakeLink(QStringLiteral("/dev/zero"), Path("zero.lst")));
    ASSERT_TRUE(testsupport::MakeLink(fifo.Path(), Path("to-pipe.lst")));
    ASSERT_TRUE(testsupport::MakeLink(Path("plain.txt"), Path("to-plain.txt")));
    // A link to nothing fails to open, just like a missing name.
    ASSERT_TRUE(testsupport::MakeLink(Path("nowhere"), Path("dangling.txt")));
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));

    using base::FileRefusal;
    struct Case {
        const char* name;
        std::int64_t limit;
        FileRefusal refusal;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "plain.txt", 100, FileRefusal::None, "twelve bytes" },
        { "plain.txt", 12, FileRefusal::None, "twelve bytes" },
        { "plain.txt", 11, FileRefusal::TooLarge, {} },
        { "to-plain.txt", 100, FileRefusal::None, "twelve bytes" },
        { "empty.txt", 100, FileRefusal::None, {} },
        { "pipe.lst", 100, FileRefusal::NotAFile, {} },
        { "to-pipe.lst", 100, FileRefusal::NotAFile, {} },
        { "zero.lst", 100, FileRefusal::NotAFile, {} },
        { "folder", 100, FileRefusal::Folder, {} },
        { "missing.txt", 100, FileRefusal::CannotOpen, {} },
        { "dangling.txt", 100, FileRefusal::CannotOpen, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        base::UserFileBytes read;
        // Every read must return within two seconds; the second callable releases the pipe.
        EXPECT_TRUE(testsupport::ReturnsWithin(2s, [&] { read = base::ReadUserFile(Path(c.name), c.limit); },
                                               [&] { fifo.Release(); }));
        EXPECT_EQ(read.Refusal, c.refusal) << read.Reason().toStdString();
        EXPECT_EQ(read.Bytes, c.bytes);
        // Ok() is true exactly when Refusal is None.
        EXPECT_EQ(read.Ok(), c.refusal == FileRefusal::None);
    }
    // The refusals of both pipe names must come without the pipe being touched.
    EXPECT_FALSE(fifo.Touched());

    // What is opened blocks again as a plain file does and is closed on exec.
    FileRefusal why = FileRefusal::CannotOpen;
    const base::OpenedFile file = base::OpenUserFile(Path("to-plain.txt"), why);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(why, FileRefusal::None);
    // The descriptor is returned in blocking mode, and FD_CLOEXEC keeps it from passing to child
    // processes.
    EXPECT_EQ(::fcntl(file.Fd(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(file.Fd(), F_GETFD) & FD_CLOEXEC, 0);
}

TEST_F(UserFileTest, AFileThatGrowsPastTheLimitWhileReadIsRefused)
{
    // /proc files say they are empty and are read to their end all the same.
    const base::UserFileBytes status = base::ReadUserFile(QStringLiteral("/proc/self/status"), 1 << 20);
    ASSERT_TRUE(status.Ok());
    EXPECT_TRUE(status.Bytes.contains("VmRSS:"));
    EXPECT_EQ(base::ReadUserFile(QStringLiteral("/proc/self/status"), 16).Refusal, base::FileRefusal::TooLarge);
}

TEST_F(UserFileTest, NamesThatAreNotUtf8OpenByTheirBytes)
{
    // The path is built from raw bytes and created with ::open, so no Qt decoding stands between
    // the test and the name; O_EXCL fails if the file already exists.
    const QByteArray native = QFile::encodeName(dir_.path()) + "/\xFF\xFE\xB3\xBB.txt";
    {
        QFile f;
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        // AutoCloseHandle makes the QFile close the descriptor at the end of this block, before
        // the file is read.
        ASSERT_TRUE(f.open(fd, QIODevice::WriteOnly, QFile::AutoCloseHandle));
        f.write("inside");
    }
    const QString name = base::NameFromNative(native);
    // A name built from the bytes reaches the same file through PathExists, ReadUserFile and
    // FileStream alike; 6 is the length of "inside".
    EXPECT_TRUE(base::PathExists(name));
    EXPECT_EQ(base::ReadUserFile(name, 100).Bytes, "inside");
    base::FileStream stream(name, base::FileStream::Mode::Read);
    EXPECT_EQ(stream.Size(), 6);
    // The name as Qt decodes it names nothing.
    EXPECT_FALSE(base::PathExists(QFile::decodeName(native)));
    // Nor can Qt remove it.
    ::unlink(native.constData());
}

// Opening a stream on a pipe or a device must throw at once with "not a plain file" instead of
// blocking.
TEST_F(UserFileTest, StreamsRefuseWhatIsNotAFileWithoutWaiting)
{
    testsupport::FifoWitness fifo(Path("song.mp3"));
    ASSERT_TRUE(fifo.Made());
    ASSERT_TRUE(testsupport::MakeLink(QStringLiteral("/dev/zero"), Path("zero.mp3")));
    for (const QString& path : { fifo.Path(), Path("zero.mp3") }) {
        SCOPED_TRACE(path.toStdString());
        std::string error;
        // The exception is caught inside the timed callable; if nothing is thrown, error stays
        // empty and the check below fails.
        EXPECT_TRUE(testsupport::ReturnsWithin(2s, [&] {
            try {
                base::FileStream stream(path, base::FileStream::Mode::Read);
            } catch (const base::StreamError& e) {
                error = e.what();
            }
        }, [&] { fifo.Release(); }));
        EXPECT_NE(error.find("not a plain file"), std::string::npos) << error;
    }
    EXPECT_FALSE(fifo.Touched());
}
