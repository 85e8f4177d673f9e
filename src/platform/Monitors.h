#pragma once
#include <QList>
#include <QRect>

#include <cstdint>

// The geometry of at most two monitors side by side. Every window places
// itself on the entry a monitor setting names: Left is the monitor's left
// edge + 1, the vertical origin is always 0.
struct TMonitor {
    std::int32_t Width;
    std::int32_t Height;
    std::int32_t Left;

    bool IsEmpty() const { return Width == 0 && Height == 0 && Left == 0; }
    // The monitor's area in desktop coordinates (Left converted back to the edge).
    QRect Rect() const { return QRect(Left - 1, 0, Width, Height); }
};

struct TMonitorTable {
    TMonitor Entries[3] {};          // 1 and 2 used, 0 unused
    std::int32_t MonitorCount = 1;   // 1 or 2
    std::int32_t DefaultMonitor = 1; // the monitor further left
};

extern TMonitor MonitorTable[3];
extern std::int32_t MonitorCount;
extern std::int32_t DefaultMonitor;

// The table for screens in the platform's order; only the first two count.
// With one screen (or none) entry 1 is its size at Left 1.
TMonitorTable BuildMonitorTable(const QList<QRect>& screens);

// Fills the globals from QGuiApplication::screens().
void FillMonitorTable();

// The entry a monitor setting names; an unfilled or out-of-range entry falls
// back to monitor 1, so a setting for a monitor that was unplugged still
// shows the window.
const TMonitor& MonitorFor(std::int32_t monitorNumber);
const TMonitor& MonitorFor(const TMonitorTable& table, std::int32_t monitorNumber);
