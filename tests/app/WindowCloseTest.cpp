// The window manager's close on the real program's main screen, under a
// real X server: the close button and Alt+F4 of a desktop send it.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// An X server of the test's own, on a display number it picks itself.
class XServer {
public:
    // Without Xvfb on the PATH the server is never started and display_ stays empty, which makes
    // WindowClose::SetUp skip every test.
    XServer()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return;
        // With -displayfd 1 the server picks a free display number itself and writes it, ended by
        // a newline, to its standard output. -ac turns off access control so the client needs no
        // authorization. The 1920-pixel width is what the first test expects of the main screen.
        server_.start(QStringLiteral("Xvfb"), { "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                                                "-ac" });
        QByteArray number;
        QElapsedTimer clock;
        clock.start();
        // A busy machine may take a while to start it.
        while (!number.contains('\n') && clock.elapsed() < 15000 && server_.state() != QProcess::NotRunning) {
            server_.waitForReadyRead(100);
            number += server_.readAllStandardOutput();
        }
        // An output of "5\n" gives the display ":5".
        if (number.contains('\n'))
            display_ = ":" + number.trimmed();
    }
    ~XServer()
    {
        // WindowClose declares x_ first, so it is destroyed last: the program and the client are
        // gone before the server is asked to end.
        server_.terminate();
        server_.waitForFinished(3000);
    }
    QByteArray Display() const { return display_; }

private:
    QProcess server_;
    QByteArray display_;
};

// A client that finds a process's windows and asks them to close.
class XClient {
public:
    // xcb_connect returns a connection object even when it fails, so callers check Ok(). The three
    // atoms are interned once here and reused for every query and close request.
    explicit XClient(const QByteArray& display) : c_(xcb_connect(display.constData(), nullptr))
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        pidAtom_ = Atom("_NET_WM_PID");
        protocols_ = Atom("WM_PROTOCOLS");
        deleteWindow_ = Atom("WM_DELETE_WINDOW");
    }
    ~XClient() { xcb_disconnect(c_); }
    bool Ok() const { return !xcb_connection_has_error(c_); }

    // An X window id with its width and height, taken from the geometry reply. ShownWindows sorts
    // by their product.
    struct Window {
        xcb_window_t id;
        int width, height;
    };

    // The shown top-level windows of a process, largest first.
    std::vector<Window> ShownWindows(qint64 pid)
    {
        std::vector<Window> found;
        // Only the root's direct children are examined. No window manager runs on this server, so
        // nothing reparents the program's top-level windows.
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
        if (!tree)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            const xcb_window_t w = children[i];
            // Asks for one 32-bit CARDINAL of _NET_WM_PID. A window counts as the process's only
            // when exactly 4 bytes come back and they equal its pid; a window without the property
            // gives length 0 and is skipped.
            auto* prop = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            const bool ours = prop && xcb_get_property_value_length(prop) == 4
                && *static_cast<const quint32*>(xcb_get_property_value(prop)) == quint32(pid);
            // Each xcb reply is malloc'd and must be freed; free on a null reply does nothing.
            std::free(prop);
            if (!ours)
                continue;
            auto* attrs = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
            // Only viewable windows count, so a window that has been unmapped drops out of the
            // list. WaitForWindows relies on this to see a closed message disappear.
            const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attrs);
            auto* geo = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
            if (viewable && geo)
                found.push_back({ w, geo->width, geo->height });
            std::free(geo);
        }
        std::free(tree);
        // Largest area first, so the full-screen main window is at index 0 and a smaller message
        // window after it; the dialog test relies on this order.
        std::sort(found.begin(), found.end(), [](const Window& a, const Window& b) {
            return a.width * a.height > b.width * b.height;
        });
        return found;
    }

    // What a window manager sends for its close button.
    void RequestClose(xcb_window_t w)
    {
        // ICCCM form of a window manager's close: a WM_PROTOCOLS client message with
        // WM_DELETE_WINDOW in the first word and a timestamp in the second.
        xcb_client_message_event_t ev {};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = protocols_;
        ev.data.data32[0] = deleteWindow_;
        ev.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask and no propagation, the X server delivers the event to the
        // client that created the window, that is, the program. The flush sends the request before
        // the test starts waiting.
        xcb_send_event(c_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
        xcb_flush(c_);
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        // only_if_exists is 0, so the atom is created if missing and the name always resolves
        // while the connection works. A failed reply gives XCB_ATOM_NONE.
        auto* reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = 0, protocols_ = 0, deleteWindow_ = 0;
};

class WindowClose : public ::testing::Test {
protected:
    // The binary is copied into dir_ because SettingsPath looks for Kivora.ini in that same
    // folder.
    void SetUp() override
    {
        if (x_.Display().isEmpty())
            GTEST_SKIP() << "no X server to run";
        ASSERT_TRUE(dir_.isValid());
        client_ = std::make_unique<XClient>(x_.Display());
        ASSERT_TRUE(client_->Ok());
        binary_ = dir_.path() + "/kivora";
        ASSERT_TRUE(QFile::copy(QStringLiteral(KIVORA_BINARY), binary_));
        QFile::setPermissions(binary_, QFile::permissions(binary_) | QFile::ExeUser);
    }
    void TearDown() override
    {
        // The program is still running here only when a test failed before it ended.
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(5000);
        }
    }

    void Start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Forces the xcb platform onto the test's own display. The logging rule turns on the
        // program's info lines, which are read from standard error.
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", QString::fromLatin1(x_.Display()));
        env.insert("XDG_RUNTIME_DIR", dir_.path());
        env.insert("QT_LOGGING_RULES", "kivora.app.info=true");
        program_.setProcessEnvironment(env);
        program_.setReadChannel(QProcess::StandardError);
        program_.start(binary_, {});
        ASSERT_TRUE(program_.waitForStarted(5000));
    }

    // Waits until the program shows this many windows; the last list seen.
    std::vector<XClient::Window> WaitForWindows(size_t count)
    {
        // Polls every 20 ms for up to 15 seconds and returns as soon as the count matches. If the
        // program exits or time runs out, the last list is returned, and the caller's size check
        // reports the failure.
        QElapsedTimer clock;
        clock.start();
        std::vector<XClient::Window> shown;
        while (clock.elapsed() < 15000 && program_.state() == QProcess::Running) {
            shown = client_->ShownWindows(program_.processId());
            if (shown.size() == count)
                break;
            QThread::msleep(20);
        }
        return shown;
    }

    // Milliseconds until the program ended, -1 when not within five seconds.
    qint64 WaitForEnd()
    {
        QElapsedTimer clock;
        clock.start();
        // The clock starts here, so the time counts from just after the close request to the end.
        return program_.waitForFinished(5000) ? clock.elapsed() : -1;
    }

    QString SettingsPath() const { return dir_.path() + "/Kivora.ini"; }

    XServer x_;
    std::unique_ptr<XClient> client_;
    QTemporaryDir dir_;
    QString binary_;
    QProcess program_;
};

TEST_F(WindowClose, TheMainScreenClosesAsTheExitQuestionsYesEnds)
{
    Start();
    const auto shown = WaitForWindows(1);
    ASSERT_EQ(shown.size(), 1u);
    // 1920 wide is the full width of the server's screen.
    EXPECT_EQ(shown[0].width, 1920);
    QFile loaded(SettingsPath());
    ASSERT_TRUE(loaded.open(QIODevice::ReadOnly));
    const QByteArray settings = loaded.readAll();
    loaded.close();
    // With the file removed, a file present after the end shows the program wrote it on exit;
    // comparing it with the bytes read before shows it wrote the same settings back.
    ASSERT_TRUE(QFile::remove(SettingsPath()));

    client_->RequestClose(shown[0].id);
    const qint64 ms = WaitForEnd();
    ASSERT_GE(ms, 0) << "the program lives on after its window was closed";
    EXPECT_LT(ms, 2000);
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    QFile written(SettingsPath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), settings);
}

TEST_F(WindowClose, ACloseWhileADialogIsOpenLeavesTheScreenShown)
{
    // Settings that cannot be kept: the program says so in a message at start.
    ASSERT_TRUE(QDir().mkpath(SettingsPath()));
    Start();
    auto shown = WaitForWindows(2);
    ASSERT_EQ(shown.size(), 2u) << program_.readAllStandardError().constData();
    const xcb_window_t main = shown[0].id, message = shown[1].id;

    client_->RequestClose(main);
    // The close sent while the message is open must be ignored: after half a second the program
    // still runs and both windows are still shown, with the main screen still largest.
    QThread::msleep(500);
    EXPECT_EQ(program_.state(), QProcess::Running);
    shown = client_->ShownWindows(program_.processId());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].id, main);

    // The message closes; then the screen's own close ends the program.
    client_->RequestClose(message);
    // The closed message becomes unviewable, so the list shrinks to the main screen alone.
    shown = WaitForWindows(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id, main);
    client_->RequestClose(main);
    const qint64 ms = WaitForEnd();
    ASSERT_GE(ms, 0);
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
}

} // namespace
