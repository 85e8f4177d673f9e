#pragma once
#include <QImage>
#include <QRect>
#include <cstdint>

// Block transfers between 32-bit bitmaps. Every operation clips against both
// bitmaps, so effects may hand in rectangles that reach past the picture.
namespace photos::blit {

inline std::uint32_t* Row(QImage& img, int y)
{
    return reinterpret_cast<std::uint32_t*>(img.scanLine(y));
}
inline const std::uint32_t* Row(const QImage& img, int y)
{
    return reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
}

// A plain source copy of src's (sx, sy, w, h) to dst at (dx, dy).
void Copy(QImage& dst, int dx, int dy, const QImage& src, int sx, int sy, int w, int h);

// Copies the rectangle r of src to the same place in dst.
inline void CopyInPlace(QImage& dst, const QImage& src, const QRect& r)
{
    Copy(dst, r.x(), r.y(), src, r.x(), r.y(), r.width(), r.height());
}

// Moves img's own (sx, sy, w, h) to (dx, dy); the two may overlap.
void Move(QImage& img, int sx, int sy, int w, int h, int dx, int dy);

// Scales src's rectangle s into dst's rectangle d by dropping or repeating
// whole rows and columns (no blending), drawing only inside `clip` (and dst).
// src and dst may be the same bitmap.
void Stretch(QImage& dst, const QRect& d, const QImage& src, const QRect& s, const QRect& clip);
inline void Stretch(QImage& dst, const QRect& d, const QImage& src, const QRect& s)
{
    Stretch(dst, d, src, s, dst.rect());
}

} // namespace photos::blit
