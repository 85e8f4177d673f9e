#include "platform/ScreenSaver.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include <dlfcn.h>

namespace {

constexpr int DBusTimeoutMs = 2000;

bool InhibitOverDBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Desktops register the service under either path.
    for (const char* path : { "/org/freedesktop/ScreenSaver", "/ScreenSaver" }) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
            QString::fromLatin1(path), QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
        call << QStringLiteral("Kivora") << QString::fromUtf8("미디어 센터 실행 중");
        // The cookie is dropped on purpose: the inhibit lasts until the
        // connection closes, which is when the process ends.
        const QDBusMessage reply = bus.call(call, QDBus::Block, DBusTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    return false;
}

// libX11 is loaded on demand: the program needs no X library on Wayland.
bool SwitchOffXSaver()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!x11)
        return false;
    using OpenDisplay = void* (*)(const char*);
    using SetSaver = int (*)(void*, int, int, int, int);
    using Simple = int (*)(void*);
    auto open = reinterpret_cast<OpenDisplay>(::dlsym(x11, "XOpenDisplay"));
    auto set = reinterpret_cast<SetSaver>(::dlsym(x11, "XSetScreenSaver"));
    auto reset = reinterpret_cast<Simple>(::dlsym(x11, "XResetScreenSaver"));
    auto flush = reinterpret_cast<Simple>(::dlsym(x11, "XFlush"));
    auto close = reinterpret_cast<Simple>(::dlsym(x11, "XCloseDisplay"));
    bool done = false;
    if (open && set && reset && flush && close) {
        if (void* display = open(nullptr)) {
            // timeout 0 = saver off; DontPreferBlanking (0), AllowExposures (1).
            set(display, 0, 0, 0, 1);
            reset(display);
            flush(display);
            close(display);
            done = true;
        }
    }
    // libX11 stays loaded: unloading it can run destructors other code relies on.
    return done;
}

} // namespace

bool SwitchScreenSaverOff()
{
    const bool inhibited = InhibitOverDBus();
    const bool xOff = SwitchOffXSaver();
    return inhibited || xOff;
}
