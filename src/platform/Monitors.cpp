/*
 * Keeps a one-based table of at most two monitors, built from screen rectangles by
 * BuildMonitorTable and copied into the globals by FillMonitorTable, which MonitorFor reads.
 */
#include "platform/Monitors.h"

#include <QGuiApplication>
#include <QScreen>

TMonitor MonitorTable[3] {};
std::int32_t MonitorCount = 1;
std::int32_t DefaultMonitor = 1;

TMonitorTable BuildMonitorTable(const QList<QRect>& screens)
{
    TMonitorTable table;
    if (screens.size() < 2) {
        const QRect first = screens.isEmpty() ? QRect() : screens.first();
        // No screens give an empty rectangle: entry 1 is then 0 by 0 at Left 1.
        table.Entries[1] = { first.width(), first.height(), 1 };
        return table;
    }
    for (int i = 0; i < 2; ++i) {
        const QRect& r = screens.at(i);
        table.Entries[i + 1] = { r.width(), r.height(), r.left() + 1 };
    }
    // Example: screens at x 0 and 1920 give Left 1 and 1921, so monitor 1 is the default; with the
    // order swapped, monitor 2 is.
    table.DefaultMonitor = table.Entries[2].Left > table.Entries[1].Left ? 1 : 2;
    table.MonitorCount = 2;
    return table;
}

void FillMonitorTable()
{
    // One monitor: the primary screen; more: the platform's order.
    QList<QRect> rects;
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() == 1 && QGuiApplication::primaryScreen())
        rects << QGuiApplication::primaryScreen()->geometry();
    else
        for (QScreen* s : screens)
            rects << s->geometry();
    const TMonitorTable table = BuildMonitorTable(rects);
    for (int i = 0; i < 3; ++i)
        MonitorTable[i] = table.Entries[i];
    MonitorCount = table.MonitorCount;
    DefaultMonitor = table.DefaultMonitor;
}

const TMonitor& MonitorFor(const TMonitorTable& table, std::int32_t monitorNumber)
{
    // Only monitor 2 is looked up; every other number, and an empty entry 2, gives entry 1.
    if (monitorNumber == 2 && !table.Entries[2].IsEmpty())
        return table.Entries[2];
    return table.Entries[1];
}

const TMonitor& MonitorFor(std::int32_t monitorNumber)
{
    if (monitorNumber == 2 && !MonitorTable[2].IsEmpty())
        return MonitorTable[2];
    return MonitorTable[1];
}
