// Starts the real program, as a user would, from a folder of its own.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The program runs from a copy in the temporary folder, where it also keeps its settings
        // file, Kivora.ini; the tests below look for it there.
        binary_ = dir_.path() + "/kivora";
        ASSERT_TRUE(QFile::copy(QStringLiteral(KIVORA_BINARY), binary_));
        // The copy must be executable for QProcess to start it.
        QFile::setPermissions(binary_, QFile::permissions(binary_) | QFile::ExeUser);
        env_ = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program show its windows without a display.
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        // A runtime folder of its own, so the instance lock is this test's.
        env_.insert("XDG_RUNTIME_DIR", dir_.path());
    }

    void TearDown() override
    {
        // Every process Start made is killed and freed here, including those a test has already
        // ended.
        for (QProcess* p : started_) {
            p->kill();
            p->waitForFinished(5000);
            delete p;
        }
    }

    QProcess* Start()
    {
        // Kept in started_ so that TearDown kills it even when a test stops at a failed ASSERT.
        auto* p = new QProcess;
        started_.push_back(p);
        QProcessEnvironment env = env_;
        // The program says when its main screen is up.
        env.insert("QT_LOGGING_RULES", "kivora.app.info=true");
        p->setProcessEnvironment(env);
        // Reads default to standard error, where the program's log goes.
        p->setReadChannel(QProcess::StandardError);
        p->start(binary_, {});
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    // Milliseconds until the program's main screen was shown, or -1 when it
    // was not within ms. Whatever the program said on standard error is
    // added to said.
    static qint64 WaitUntilShown(QProcess* p, int ms, QByteArray* said = nullptr)
    {
        QElapsedTimer clock;
        clock.start();
        QByteArray err;
        // Stops when the line appears, when the program exits, or when ms runs out; each wait is
        // for the remaining time, and at least 1 ms.
        while (clock.elapsed() < ms && p->state() != QProcess::NotRunning) {
            p->waitForReadyRead(std::max<qint64>(1, ms - clock.elapsed()));
            err += p->readAllStandardError();
            if (err.contains("main screen shown"))
                break;
        }
        // Output that arrived after the last wait is read as well, so said holds everything up to
        // now.
        err += p->readAllStandardError();
        if (said)
            *said += err;
        // The time is counted from this call, not from the program's start.
        return err.contains("main screen shown") ? clock.elapsed() : -1;
    }

    static void KillAndWait(QProcess* p)
    {
        p->kill();
        p->waitForFinished(5000);
    }

    QByteArray WaitForSettingsFile()
    {
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            QFile f(dir_.path() + "/Kivora.ini");
            // Only a file of its full size is taken, so one still being written is read again
            // later; after 15 s an empty array is returned.
            if (f.open(QIODevice::ReadOnly) && f.size() == 1732)
                return f.readAll();
            QThread::msleep(20);
        }
        return {};
    }

    QTemporaryDir dir_;
    QString binary_;
    QProcessEnvironment env_;
    std::vector<QProcess*> started_;
};

TEST_F(ProgramStart, FirstStartWritesDefaultsAndASecondStartLeavesAtOnce)
{
    QProcess* first = Start();
    const QByteArray settings = WaitForSettingsFile();
    ASSERT_EQ(settings.size(), 1732);
    EXPECT_EQ(settings.mid(64, 4), QByteArray("\xFF\xFF\xFF\xFF", 4));                 // Transparency on
    EXPECT_EQ(settings.mid(1140, 5), QByteArray("\x04\xBC\xAD\xBF\xEF", 5));           // "서울"
    EXPECT_EQ(first->state(), QProcess::Running);

    QProcess* second = Start();
    // With the lock already taken, a second start must end by itself, normally and with code 0.
    ASSERT_TRUE(second->waitForFinished(5000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);

    // The first one was not disturbed.
    QThread::msleep(300);
    EXPECT_EQ(first->state(), QProcess::Running);
}

namespace {

// What the tests put in the place of a file the program uses.
using Maker = std::function<void(const QString&)>;

void MakeFifo(const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0644), 0); }

void MakeSocket(const QString& p)
{
    // Binding creates the socket file at p, and the file stays after the descriptor is closed.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(p);
    // The path must fit in sun_path with room for the ending zero, which addr's zero
    // initialisation supplies.
    ASSERT_LT(size_t(name.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
}

void MakeFolder(const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }

Maker MakeFile(const QByteArray& content)
{
    return [content](const QString& p) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
}

mode_t TypeOf(const QString& path)
{
    struct stat st {};
    // lstat, so a symbolic link is not followed; the result is 0 when nothing is there.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Counts opens of a path by any process.
class OpenWatch {
public:
    // Non-blocking, so Touched returns false at once when no event is queued.
    explicit OpenWatch(const QString& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS | IN_MODIFY);
    }
    ~OpenWatch() { ::close(fd_); }
    bool Touched() const
    {
        char buf[4096];
        // Any queued event of a watched kind counts as a touch.
        return ::read(fd_, buf, sizeof buf) > 0;
    }

private:
    int fd_;
};

// How long a start may take in the tests below before it counts as failed.
constexpr int StartWithinMs = 3000;

} // namespace

TEST_F(ProgramStart, StartsWhateverLiesInThePlaceOfTheSettingsFile)
{
    struct Case {
        const char* name;
        Maker make;
    };
    const Case cases[] = { { "fifo", MakeFifo }, { "socket", MakeSocket }, { "folder", MakeFolder } };
    const QString settings = dir_.path() + "/Kivora.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes whatever an earlier case left, file or folder, before making this one.
        QFile::remove(settings);
        QDir(settings).removeRecursively();
        c.make(settings);
        // The type is taken before the start so it can be compared afterwards.
        const mode_t type = TypeOf(settings);
        OpenWatch watch(settings);

        QProcess* p = Start();
        QByteArray said;
        EXPECT_GE(WaitUntilShown(p, StartWithinMs, &said), 0) << said.constData();
        // The settings log category must appear in the program's output.
        EXPECT_TRUE(said.contains("kivora.settings")) << "the log says why nothing is saved: " << said.constData();
        EXPECT_EQ(TypeOf(settings), type);
        EXPECT_FALSE(watch.Touched()) << "nobody opened it";
        KillAndWait(p);
    }
}

TEST_F(ProgramStart, StartsWhateverLiesInThePlaceOfTheLockFile)
{
    struct Case {
        const char* name;
        Maker make;
        bool reported; // the program says on standard error that it has no lock
    };
    const Case cases[] = {
        { "empty", MakeFile({}), false },
        { "garbage", MakeFile(QByteArray("\x01\xFEnot a lock\n\0\0", 16)), false },
        { "folder", MakeFolder, true },
    };
    // Inside dir_, which is XDG_RUNTIME_DIR for the program.
    const QString lock = dir_.path() + "/Kivora201108";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(lock);
        QDir(lock).removeRecursively();
        c.make(lock);

        QProcess* p = Start();
        QByteArray said;
        EXPECT_GE(WaitUntilShown(p, StartWithinMs, &said), 0) << said.constData();
        // Only the folder case is expected to make the program report that it has no lock.
        EXPECT_EQ(said.contains("cannot take the single-instance lock"), c.reported) << said.constData();
        KillAndWait(p);
    }
    QDir(lock).removeRecursively();
}

TEST_F(ProgramStart, KilledAtAnyMomentOfItsStartTheNextStartSucceeds)
{
    // How long a start takes here sets the window the kills are spread over.
    QProcess* first = Start();
    const qint64 startMs = WaitUntilShown(first, 15000);
    ASSERT_GE(startMs, 0);
    KillAndWait(first);
    // Example: a start of 800 ms gives a window of 1200 ms; starts under 134 ms give 200, and
    // starts over 2000 ms give 3000.
    const int windowMs = int(std::clamp<qint64>(startMs * 3 / 2, 200, 3000));

    constexpr int Kills = 30;
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int i = 0; i < Kills; ++i) {
        // One kill in each slice of the window, at a random moment in it.
        const int delay = int((i + random.generateDouble()) * windowMs / Kills);
        SCOPED_TRACE(testing::Message() << "killed after " << delay << " ms");
        QProcess* victim = Start();
        QThread::msleep(delay);
        KillAndWait(victim);

        // Whatever the killed start left behind, the next start must show its main screen within
        // StartWithinMs.
        QProcess* next = Start();
        QByteArray said;
        EXPECT_GE(WaitUntilShown(next, StartWithinMs, &said), 0) << said.constData();
        KillAndWait(next);
    }
    // After all the kills, the settings file still has the full size that WaitForSettingsFile
    // waits for.
    EXPECT_EQ(QFileInfo(dir_.path() + "/Kivora.ini").size(), 1732);
}

// The media controls come with a session bus and are no condition for the
// start: without a bus the program starts as before.
TEST_F(ProgramStart, StartsWithoutASessionBusAndOffersMediaControlsOnOne)
{
    // A bus address whose socket does not exist, so connecting to a session bus fails.
    env_.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir_.path() + "/no-bus-here");
    QProcess* alone = Start();
    EXPECT_GE(WaitUntilShown(alone, 20000), 0);
    KillAndWait(alone);

    QProcess daemon;
    // A private session bus; --print-address writes its address as the first line of output.
    daemon.start(QStringLiteral("dbus-daemon"), { "--session", "--nofork", "--print-address" });
    ASSERT_TRUE(daemon.waitForStarted(5000) && daemon.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    env_.insert("DBUS_SESSION_BUS_ADDRESS", address);
    QProcess* withBus = Start();
    EXPECT_GE(WaitUntilShown(withBus, 20000), 0);
    {
        QDBusConnection client = QDBusConnection::connectToBus(address, QStringLiteral("program-start-client"));
        // Asks the program for its Identity property over the MPRIS interface.
        QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.mpris.MediaPlayer2.kivora"),
            QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.mpris.MediaPlayer2") << QStringLiteral("Identity");
        const QDBusMessage reply = client.call(get, QDBus::Block, 5000);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_EQ(reply.arguments().value(0).value<QDBusVariant>().variant().toString(), QString::fromUtf8("나리온"));
    }
    // The named connection is dropped after the client object has gone out of scope.
    QDBusConnection::disconnectFromBus(QStringLiteral("program-start-client"));
    KillAndWait(withBus);
    daemon.kill();
    daemon.waitForFinished(3000);
}

} // namespace

namespace {

// Decoding and video libraries are opened when first used; linking them
// would make every start load a hundred more libraries.
TEST(ProgramBinary, LinksNoDecodingOrVideoLibraries)
{
    QProcess readelf;
    // readelf -d prints the dynamic section, whose NEEDED entries name the linked libraries.
    readelf.start(QStringLiteral("readelf"), { QStringLiteral("-d"), QStringLiteral(KIVORA_BINARY) });
    ASSERT_TRUE(readelf.waitForFinished(10000));
    const QByteArray dynamic = readelf.readAllStandardOutput();
    // The Qt Widgets library must be listed, so output that names no library at all cannot pass.
    ASSERT_TRUE(dynamic.contains("libQt6Widgets")) << dynamic.constData();
    for (const char* lib : { "libavcodec", "libavformat", "libavutil", "libswresample", "libmpv", "libjpeg", "libcec" })
        EXPECT_FALSE(dynamic.contains(lib)) << lib;
}

} // namespace
