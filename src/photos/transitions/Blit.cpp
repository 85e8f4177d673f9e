/*
 * Copies, moves and scales rectangles of 32-bit pixels row by row, reading each pixel as one
 * uint32 through Row. Every call first trims its rectangles to what both bitmaps hold and draws
 * nothing when that leaves no area. Move and Stretch may read and write one bitmap, so they pick a
 * row order, or a private copy, that reads each pixel before overwriting it.
 */
#include "photos/transitions/Blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace photos::blit {

// Example: sx = -3, dx = 10, w = 20 becomes sx = 0, dx = 13, w = 17, so the three columns left of
// the source are dropped and the rest still lands where it would have.
void Copy(QImage& dst, int dx, int dy, const QImage& src, int sx, int sy, int w, int h)
{
    // Clip the source, then the destination, moving the other side along.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    w = std::min({w, src.width() - sx, dst.width() - dx});
    h = std::min({h, src.height() - sy, dst.height() - dy});
    if (w <= 0 || h <= 0)
        return;
    for (int y = 0; y < h; ++y)
        std::memcpy(Row(dst, dy + y) + dx, Row(src, sy + y) + sx, static_cast<std::size_t>(w) * 4);
}

void Move(QImage& img, int sx, int sy, int w, int h, int dx, int dy)
{
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    w = std::min({w, img.width() - sx, img.width() - dx});
    h = std::min({h, img.height() - sy, img.height() - dy});
    if (w <= 0 || h <= 0)
        return;
    const auto bytes = static_cast<std::size_t>(w) * 4;
    // A destination lower than the source is filled from the bottom row up, so no source row is
    // overwritten before it is read; within a row, memmove copes with horizontal overlap.
    if (dy > sy) {
        for (int y = h - 1; y >= 0; --y)
            std::memmove(Row(img, dy + y) + dx, Row(img, sy + y) + sx, bytes);
    } else {
        for (int y = 0; y < h; ++y)
            std::memmove(Row(img, dy + y) + dx, Row(img, sy + y) + sx, bytes);
    }
}

void Stretch(QImage& dst, const QRect& d, const QImage& srcImage, const QRect& sIn, const QRect& clipIn)
{
    // The clipped s only decides whether anything is drawn and what a detached copy covers; the
    // mapping itself uses the unclipped sIn, with positions clamped to the bitmap.
    const QRect s = sIn.intersected(srcImage.rect());
    if (d.width() <= 0 || d.height() <= 0 || s.isEmpty())
        return;
    const QRect clip = clipIn.intersected(dst.rect()).intersected(d);
    if (clip.isEmpty())
        return;
    const QImage* src = &srcImage;
    QRect from = sIn;
    const int dw = d.width(), dh = d.height();
    // Source rows and columns follow the requested rectangle; positions that
    // fall outside the bitmap are clamped to its edge.
    auto sourceRow = [&](int y) {
        // Example: d is 100 rows tall and from is 50, so destination row d.y() + 10 reads from.y()
        // + 5 and each source row is drawn twice. The 64-bit product cannot overflow for int
        // sizes.
        const auto off = static_cast<std::int64_t>(y - d.y()) * from.height() / dh;
        return std::clamp(from.y() + static_cast<int>(off), 0, src->height() - 1);
    };
    auto sourceColumn = [&](int x) {
        const auto off = static_cast<std::int64_t>(x - d.x()) * from.width() / dw;
        return std::clamp(from.x() + static_cast<int>(off), 0, src->width() - 1);
    };
    // identityRows: each destination row reads itself. identityColumns: the columns are a pure
    // shift by from.x() - d.x(); both clip ends are checked because clamping would bend that shift
    // at an edge.
    const bool identityRows = from.height() == dh && from.y() == d.y() && sourceRow(clip.top()) == clip.top()
        && sourceRow(clip.bottom()) == clip.bottom();
    const bool identityColumns = from.width() == dw && sourceColumn(clip.left()) - clip.left() == from.x() - d.x()
        && sourceColumn(clip.right()) - clip.right() == from.x() - d.x();

    // Within one bitmap, rows or columns are read before they are overwritten
    // when the walk goes the right way; otherwise work from a copy.
    bool bottomUp = false, rowCopy = false;
    QImage detached;
    // Same bitmap: rows that read themselves are buffered in line first; a pure column shift
    // reading rows at or above its own goes bottom up, at or below goes top down; any other mix
    // scales from a copy of s, with from moved into the copy's coordinates.
    if (srcImage.constBits() == dst.constBits()) {
        const int top = clip.top(), bottom = clip.bottom();
        if (identityRows) {
            rowCopy = true;
        } else if (identityColumns && sourceRow(top) <= top && sourceRow(bottom) <= bottom) {
            bottomUp = true;
        } else if (identityColumns && sourceRow(top) >= top && sourceRow(bottom) >= bottom) {
            bottomUp = false;
        } else {
            detached = srcImage.copy(s);
            src = &detached;
            from.translate(-s.x(), -s.y());
        }
    }
    std::vector<int> columns(static_cast<std::size_t>(clip.width()));
    for (int x = clip.left(); x <= clip.right(); ++x)
        columns[static_cast<std::size_t>(x - clip.left())] = sourceColumn(x);
    std::vector<std::uint32_t> line(rowCopy ? static_cast<std::size_t>(src->width()) : 0);

    const auto bytes = static_cast<std::size_t>(clip.width()) * 4;
    const int n = clip.width();
    int previousSource = -1, previousY = -1;
    for (int i = 0; i < clip.height(); ++i) {
        const int y = bottomUp ? clip.bottom() - i : clip.top() + i;
        const int sy = sourceRow(y);
        std::uint32_t* out = Row(dst, y) + clip.left();
        // A repeated source row gives the same output, so the row just written is copied instead
        // of remapped.
        if (sy == previousSource) {
            std::memcpy(out, Row(dst, previousY) + clip.left(), bytes);
            previousY = y;
            continue;
        }
        previousSource = sy;
        previousY = y;
        const std::uint32_t* in = Row(*src, sy);
        if (rowCopy) {
            std::memcpy(line.data(), in, line.size() * 4);
            in = line.data();
        }
        if (identityColumns) {
            std::memmove(out, in + columns[0], bytes);
            continue;
        }
        const int* map = columns.data();
        for (int k = 0; k < n; ++k)
            out[k] = in[map[k]];
    }
}

} // namespace photos::blit
