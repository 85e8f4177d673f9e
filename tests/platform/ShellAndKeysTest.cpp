/*
 * Tests for small platform helpers: which targets ShellOpen passes on to the desktop, and the
 * mapping from Qt keys and key events to numeric key codes and their keyboard twins. Also covered
 * are software and mixer wave volume, default-route detection from routing table text, mounted
 * volumes and their roots, and the program folder and version text. UrlRecorder replaces the
 * desktop URL handlers, so no browser starts and each accepted address can be checked exactly.
 */
#include "audio/engine/device/WaveVolume.h"
#include "platform/Connection.h"
#include "platform/Drives.h"
#include "platform/Shell.h"
#include "platform/VirtualKeys.h"
#include "settings/AppPaths.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <utility>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Stands in for the browser: records what the shell was asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this by name with the URL, so it must stay a slot taking a QUrl.
    void Open(const QUrl& url) { opened << url; }
};

} // namespace

TEST(ShellOpen, OnlyWebAddressesReachTheBrowser)
{
    UrlRecorder recorder;
    // Every scheme tried gets the recorder as its handler, so a refused target that slipped
    // through would appear in opened instead of launching anything.
    const char* schemes[] = { "http", "https", "file", "mailto", "ftp", "javascript", "smb", "data" };
    for (const char* scheme : schemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "Open");

    // The refused list covers other schemes, bare paths, an http address with no host, blank
    // input, and an upper-case scheme with a single slash.
    const char* refused[] = { "file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "mailto:a@b.c",
        "ftp://example.com/x", "smb://server/share", "data:text/html,<b>x</b>", "http://", "", "  ",
        "C:\\Windows\\notepad.exe", "HTTP:/no-host" };
    for (const char* target : refused) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(ShellOpen(QString::fromLatin1(target)));
    }
    EXPECT_TRUE(recorder.opened.isEmpty());

    EXPECT_TRUE(ShellOpen(QStringLiteral("https://example.com/blog?id=3")));
    // Surrounding spaces are trimmed before opening: the recorded URL for this call has none.
    EXPECT_TRUE(ShellOpen(QStringLiteral(" http://example.com/ ")));
    ASSERT_EQ(recorder.opened.size(), 2);
    EXPECT_EQ(recorder.opened[0], QUrl(QStringLiteral("https://example.com/blog?id=3")));
    EXPECT_EQ(recorder.opened[1], QUrl(QStringLiteral("http://example.com/")));

    // The handlers are removed because the recorder is destroyed at the end of this scope and
    // later tests must not reach it.
    for (const char* scheme : schemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

TEST(VirtualKeys, QtKeysMapToTheDocumentedCodes)
{
    // Each case gives a Qt key, whether it came from the keypad, and the expected code; 0 is
    // expected for keys with no mapping.
    struct Case {
        int qtKey;
        bool keypad;
        int code;
    };
    // The keypad flag changes only digits: plain 3 gives 51 while keypad 3 gives 99, yet keypad
    // Enter and keypad Left keep 13 and 37. MediaPlay and MediaTogglePlayPause share 179.
    const Case cases[] = {
        { Qt::Key_Return, false, 13 }, { Qt::Key_Enter, true, 13 }, { Qt::Key_Escape, false, 27 },
        { Qt::Key_Space, false, 32 }, { Qt::Key_Left, false, 37 }, { Qt::Key_Up, false, 38 },
        { Qt::Key_Right, false, 39 }, { Qt::Key_Down, false, 40 }, { Qt::Key_Left, true, 37 },
        { Qt::Key_3, false, 51 }, { Qt::Key_5, false, 53 }, { Qt::Key_3, true, 99 }, { Qt::Key_5, true, 101 },
        { Qt::Key_0, true, 96 }, { Qt::Key_9, true, 105 }, { Qt::Key_A, false, 65 }, { Qt::Key_Z, false, 90 },
        { Qt::Key_F3, false, 114 }, { Qt::Key_F4, false, 115 }, { Qt::Key_F5, false, 116 },
        { Qt::Key_VolumeMute, false, 173 }, { Qt::Key_VolumeDown, false, 174 }, { Qt::Key_VolumeUp, false, 175 },
        { Qt::Key_MediaNext, false, 176 }, { Qt::Key_MediaPrevious, false, 177 }, { Qt::Key_MediaStop, false, 178 },
        { Qt::Key_MediaPlay, false, 179 }, { Qt::Key_MediaTogglePlayPause, false, 179 }, { Qt::Key_Back, false, 166 },
        { Qt::Key_PageUp, false, 33 }, { Qt::Key_PageDown, false, 34 }, { Qt::Key_Home, false, 36 },
        { Qt::Key_End, false, 35 }, { Qt::Key_Shift, false, 0 }, { Qt::Key_Alt, false, 0 },
        { Qt::Key_unknown, false, 0 }, { Qt::Key_Launch0, false, 0 },
    };
    for (const Case& c : cases) {
        // The key is printed in hexadecimal, the form in which Qt's key values are easiest to
        // recognise.
        SCOPED_TRACE(QStringLiteral("Qt key %1 keypad %2").arg(c.qtKey, 0, 16).arg(c.keypad).toStdString());
        EXPECT_EQ(VirtualKeyCode(c.qtKey, c.keypad), c.code);
    }

    // The event overload takes the keypad flag from KeypadModifier and ignores Alt and Shift. So
    // Shift with the number sign yields 51, like the 3 key, and a lower-case a yields 65.
    const QKeyEvent pad5(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5"));
    const QKeyEvent altF4(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
    const QKeyEvent shift3(QEvent::KeyPress, Qt::Key_NumberSign, Qt::ShiftModifier, QStringLiteral("#"));
    const QKeyEvent lowerA(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(VirtualKeyCode(pad5), 101);
    EXPECT_EQ(VirtualKeyCode(altF4), 115);
    EXPECT_EQ(VirtualKeyCode(shift3), 51);
    EXPECT_EQ(VirtualKeyCode(lowerA), 65);
}

TEST(VirtualKeys, RemoteKeysStandForTheirKeyboardTwins)
{
    // Each pair is a key and its twin. Next and previous map to right and left, stop and play to
    // space, volume up and down to up and down, and back to escape.
    const std::pair<int, int> twins[] = {
        { 176, 39 }, { 177, 37 }, { 178, 32 }, { 179, 32 }, { 175, 38 }, { 174, 40 }, { 166, 27 },
        // No twin: the key itself.
        { 173, 173 }, { 13, 13 }, { 27, 27 }, { 116, 116 },
    };
    for (const auto& [key, twin] : twins)
        EXPECT_EQ(KeyboardTwin(key), twin) << "key " << key;
}

TEST(WaveVolume, SoftwareLevelRoundTrip)
{
    // Forcing software volume keeps this half independent of the machine's mixer, which
    // WaveVolumeUsesMixer being false confirms.
    ForceSoftwareVolume(true);
    WriteWaveVolume(200, 51);
    // The globals are zeroed first, so the checks prove ReadWaveVolume refilled them rather than
    // leaving the written values.
    WaveLevelLeft = WaveLevelRight = 0;
    ReadWaveVolume();
    EXPECT_EQ(WaveLevelLeft, 200);
    EXPECT_EQ(WaveLevelRight, 51);
    EXPECT_FALSE(WaveVolumeUsesMixer());
    // Factors are the level over 255: 200/255 on the left and 51/255 = 0.2 on the right.
    const TVolumeFactor f = SoftwareVolumeFactor();
    EXPECT_FLOAT_EQ(f.Left, 200.0f / 255.0f);
    EXPECT_FLOAT_EQ(f.Right, 0.2f);

    // Whatever this machine has (a mixer, or none and so the fallback), the
    // level written is the level read back.
    ForceSoftwareVolume(false);
    WriteWaveVolume(128, 255);
    ReadWaveVolume();
    // The tolerance of 2 allows the level read back to differ slightly from the one written when a
    // mixer is in use.
    EXPECT_NEAR(WaveLevelLeft, 128, 2);
    EXPECT_NEAR(WaveLevelRight, 255, 2);
    // On the fallback a right level of 255 gives a factor of 1.0. With a mixer the left factor is
    // 1.0 even at level 128, since the scaling is not done in software.
    if (!WaveVolumeUsesMixer()) {
        EXPECT_FLOAT_EQ(SoftwareVolumeFactor().Right, 1.0f);
    } else {
        EXPECT_FLOAT_EQ(SoftwareVolumeFactor().Left, 1.0f) << "the mixer does the scaling";
    }
    // Restores 255 on both sides, so later tests start at full volume.
    WriteWaveVolume(255, 255);
}

TEST(Connection, DefaultRouteOnARealInterface)
{
    // Both tables are given as bytes to HasDefaultRoute, so no system file is read. The IPv4 text
    // has a tab-separated header and columns; the IPv6 text has space-separated columns ending in
    // the interface name.
    const QByteArray header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const QByteArray v6Default = "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                                 "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n";
    const QByteArray v6LoReject = "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                                  "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
    struct Case {
        const char* name;
        QByteArray v4;
        QByteArray v6;
        bool connected;
    };
    // A real-interface default counts; a local network route, a default on a down interface, or
    // defaults only on loopback do not. A v4 table holding only the header lets the v6 default
    // decide, and empty input means not connected.
    const Case cases[] = {
        { "IPv4 default via eth0", header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", {}, true },
        { "only a local network route", header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", {}, false },
        { "default route that is down", header + "wlan0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", {}, false },
        { "default on loopback only", header + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", v6LoReject, false },
        { "IPv6 only", header, v6Default, true },
        { "nothing readable", {}, {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HasDefaultRoute(c.v4, c.v6), c.connected);
    }
}

TEST(Drives, RootFirstAndMountPoints)
{
    // MountedVolumes reads the live system, so only its shape is checked: root first and exactly
    // once, and no /proc or /sys entries.
    const QStringList volumes = MountedVolumes();
    ASSERT_FALSE(volumes.isEmpty());
    EXPECT_EQ(volumes.first(), QStringLiteral("/"));
    EXPECT_EQ(volumes.count(QStringLiteral("/")), 1);
    for (const QString& v : volumes)
        EXPECT_FALSE(v.startsWith(QLatin1String("/proc")) || v.startsWith(QLatin1String("/sys"))) << v.toStdString();

    QTemporaryDir dir;
    // The root of a temporary folder is a prefix of its path. A path not yet created maps to the
    // same root, / maps to itself, and an empty path to an empty string.
    const QString root = DriveRoot(dir.path());
    EXPECT_TRUE(dir.path().startsWith(root)) << root.toStdString();
    EXPECT_EQ(DriveRoot(dir.filePath(QStringLiteral("not/there/yet"))), root);
    EXPECT_EQ(DriveRoot(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(DriveRoot(QString()), QString());

    // DriveReady moves the current folder to the volume root as a side effect, so the test saves
    // and restores it for later tests that use relative paths.
    const QString saved = QDir::currentPath();
    EXPECT_TRUE(DriveReady(dir.path()));
    EXPECT_EQ(QDir::currentPath(), root) << "the current folder moves to the volume root";
    EXPECT_FALSE(DriveReady(QString()));
    QDir::setCurrent(saved);
}

TEST(AppPaths, ProgramFolderAndVersion)
{
    // InitAppPaths must run before AppFolder is read; it fills it with the executable's folder,
    // without a trailing slash.
    InitAppPaths();
    EXPECT_EQ(AppFolder, QCoreApplication::applicationDirPath());
    EXPECT_FALSE(AppFolder.endsWith(QLatin1Char('/')));
    EXPECT_EQ(FileVersionText(), QStringLiteral("1.0.1.29"));
}

#include "ShellAndKeysTest.moc"
