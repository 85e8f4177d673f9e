#pragma once
#include <QImage>
#include <QString>

// The catalogue of transition effects selected by a style number 1..176.
namespace photos {

// One frame to draw: `screen` already holds the old image, `picture` is the
// new one, both W x H at 32 bits per pixel. X and Y are the horizontal and
// vertical extents of Progress (1..99).
struct TEffectArgs {
    QImage& screen;
    const QImage& picture;
    int W, H;
    int X, Y;
    int Progress;
};

using TEffectProc = void (*)(const TEffectArgs&);

struct TTransitionEffect {
    const char* name;
    TEffectProc proc;
};

constexpr int kEffectCount = 176;

// Entry 1..176 of the table; nullptr outside that range.
const TTransitionEffect* TransitionEffect(int style);

// "Custom" for 0, the table's name for 1..176, empty otherwise.
QString StyleNameOf(int style);

// 0 for "Custom", else the first table entry whose name matches ignoring
// case; -1 when nothing matches.
int StyleByName(const QString& name);

// The extents of progress handed to effects: proportional on both axes, taken
// from the longer side.
void ProgressExtents(int W, int H, int progress, int& X, int& Y);

// The value that dissolve-like effects seed the process-wide generator with:
// the same in every frame of one transition.
std::uint32_t TransitionSeed(const QImage& picture);

} // namespace photos
