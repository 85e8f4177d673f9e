// Starts the real program, as a user would, from a folder of its own.
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        binary_ = dir_.path() + "/kivora";
        ASSERT_TRUE(QFile::copy(QStringLiteral(KIVORA_BINARY), binary_));
        QFile::setPermissions(binary_, QFile::permissions(binary_) | QFile::ExeUser);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        // A runtime folder of its own, so the instance lock is this test's.
        env_.insert("XDG_RUNTIME_DIR", dir_.path());
    }

    void TearDown() override
    {
        for (QProcess* p : started_) {
            p->kill();
            p->waitForFinished(5000);
            delete p;
        }
    }

    QProcess* Start()
    {
        auto* p = new QProcess;
        started_.push_back(p);
        p->setProcessEnvironment(env_);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(binary_, {});
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    QByteArray WaitForSettingsFile()
    {
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            QFile f(dir_.path() + "/Kivora.ini");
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
    ASSERT_TRUE(second->waitForFinished(5000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);

    // The first one was not disturbed.
    QThread::msleep(300);
    EXPECT_EQ(first->state(), QProcess::Running);
}

} // namespace

namespace {

// Decoding and video libraries are opened when first used; linking them
// would make every start load a hundred more libraries.
TEST(ProgramBinary, LinksNoDecodingOrVideoLibraries)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), { QStringLiteral("-d"), QStringLiteral(KIVORA_BINARY) });
    ASSERT_TRUE(readelf.waitForFinished(10000));
    const QByteArray dynamic = readelf.readAllStandardOutput();
    ASSERT_TRUE(dynamic.contains("libQt6Widgets")) << dynamic.constData();
    for (const char* lib : { "libavcodec", "libavformat", "libavutil", "libswresample", "libmpv", "libjpeg" })
        EXPECT_FALSE(dynamic.contains(lib)) << lib;
}

} // namespace
