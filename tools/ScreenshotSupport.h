#pragma once
// Shared by the screenshot tools: one TV-sized offscreen monitor, and a
// dialog blended over the main screen as a viewer sees it.
#include "toolkit/Form.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

namespace screenshots {

// The offscreen platform with one 1920 x 1080 monitor, unless the caller
// chose a platform already.
inline void UseOffscreenMonitor(const QString& folder)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    const QString config = folder + QStringLiteral("/offscreen-1920x1080.json");
    QFile f(config);
    if (f.open(QIODevice::WriteOnly))
        f.write(R"({"screens":[{"name":"TV","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96}]})");
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
}

// The main screen, and the dialog blended over it with its window alpha, cut
// to its shape where it has one (a see-through window grabs with a
// transparent ground).
inline QImage Composite(QWidget& mainScreen, toolkit::Form& dialog)
{
    QImage screen(mainScreen.size(), QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::black);
    mainScreen.render(&screen);
    const QImage window = dialog.grab().toImage();
    QPainter p(&screen);
    const QPoint at = dialog.geometry().topLeft() - mainScreen.geometry().topLeft();
    if (!dialog.mask().isEmpty())
        p.setClipRegion(dialog.mask().translated(at));
    p.setOpacity(dialog.AlphaValue() / 255.0);
    p.drawImage(at, window);
    return screen;
}

} // namespace screenshots
