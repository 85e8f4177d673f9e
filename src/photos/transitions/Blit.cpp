#include "photos/transitions/Blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace photos::blit {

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
    const QRect s = sIn.intersected(srcImage.rect());
    if (d.width() <= 0 || d.height() <= 0 || s.isEmpty())
        return;
    const QRect clip = clipIn.intersected(dst.rect()).intersected(d);
    if (clip.isEmpty())
        return;
    // Reading from the bitmap being written would see pixels already moved.
    QImage detached;
    const QImage* src = &srcImage;
    QRect from = sIn;
    if (srcImage.constBits() == dst.constBits()) {
        detached = srcImage.copy(s);
        src = &detached;
        from.translate(-s.x(), -s.y());
    }
    // Source coordinates follow the requested rectangle; positions that fall
    // outside the bitmap are clamped to its edge.
    const int sw = from.width(), sh = from.height();
    const int srcW = src->width(), srcH = src->height();
    std::vector<int> columns(static_cast<std::size_t>(clip.width()));
    for (int x = clip.left(); x <= clip.right(); ++x) {
        const auto off = static_cast<std::int64_t>(x - d.x()) * sw / d.width();
        columns[static_cast<std::size_t>(x - clip.left())] =
            std::clamp(from.x() + static_cast<int>(off), 0, srcW - 1);
    }
    const bool identityColumns = sw == d.width() && from.x() - d.x() + clip.left() >= 0
        && from.x() - d.x() + clip.right() < srcW;
    int previousRow = -1;
    for (int y = clip.top(); y <= clip.bottom(); ++y) {
        const auto off = static_cast<std::int64_t>(y - d.y()) * sh / d.height();
        const int sy = std::clamp(from.y() + static_cast<int>(off), 0, srcH - 1);
        std::uint32_t* out = Row(dst, y) + clip.left();
        const auto bytes = static_cast<std::size_t>(clip.width()) * 4;
        if (sy == previousRow) {
            std::memcpy(out, Row(dst, y - 1) + clip.left(), bytes);
            continue;
        }
        previousRow = sy;
        const std::uint32_t* in = Row(*src, sy);
        if (identityColumns) {
            std::memcpy(out, in + columns[0], bytes);
            continue;
        }
        const int* map = columns.data();
        const int n = clip.width();
        for (int i = 0; i < n; ++i)
            out[i] = in[map[i]];
    }
}

} // namespace photos::blit
