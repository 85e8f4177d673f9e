/*
 * Builds a pixel region by rasterising rectangles, polygons, ellipses and rounded rectangles into
 * horizontal spans, each covering pixels [x0, x1) of one row. Every Add call clips to the bitmap
 * and appends to pending_, widening the row's latest pending span when the new one starts inside
 * it. Normalize runs lazily from every query and from Invert and CopyThrough, and merges pending
 * spans with the already merged ones into sorted, non-overlapping rows indexed by rowStart_. The
 * merge state is mutable, so const queries also change the object.
 */
#include "photos/transitions/SpanRegion.h"

#include "photos/transitions/Blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace photos {
namespace {
// The first pixel whose centre lies at or right of x.
int PixelAt(double x)
{
    // Pixel i has its centre at i + 0.5, so ceil(x - 0.5) is the first i with i + 0.5 >= x: x =
    // 2.5 gives 2 and x = 2.6 gives 3. The clamp keeps huge coordinates convertible to int.
    const double c = std::ceil(x - 0.5);
    if (c < -1e9)
        return -1000000000;
    if (c > 1e9)
        return 1000000000;
    return static_cast<int>(c);
}
} // namespace

// Negative sizes give an empty bitmap, and the all-zero rowStart_ means no row holds a merged span
// yet.
SpanRegion::SpanRegion(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)), rowStart_(static_cast<std::size_t>(height_) + 1, 0),
      lastPending_(static_cast<std::size_t>(height_), 0)
{
}

void SpanRegion::AddSpan(int y, int x0, int x1)
{
    if (y < 0 || y >= height_)
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_);
    if (x0 >= x1)
        return;
    // Shapes added from left to right mostly touch the row's previous span:
    // widen that one instead of keeping another.
    int& last = lastPending_[static_cast<std::size_t>(y)];
    // A new span that starts within the previous one, its end included, extends it; anything else
    // is appended unmerged for Normalize to sort.
    if (last > 0) {
        RawSpan& previous = pending_[static_cast<std::size_t>(last - 1)];
        if (x0 >= previous.x0 && x0 <= previous.x1) {
            previous.x1 = std::max(previous.x1, x1);
            return;
        }
    }
    // last stores the index plus 1, so 0 can mean that the row has no pending span.
    pending_.push_back({y, x0, x1});
    last = static_cast<int>(pending_.size());
}

void SpanRegion::AddRect(int left, int top, int right, int bottom)
{
    if (left >= right)
        return;
    const int y0 = std::max(top, 0), y1 = std::min(bottom, height_);
    for (int y = y0; y < y1; ++y)
        AddSpan(y, left, right);
}

void SpanRegion::AddPolygon(const QPointF* points, int count)
{
    if (count < 3)
        return;
    struct Edge {
        double top, bottom, x, slope; // x at y = top
        int winding;
    };
    std::vector<Edge> edges;
    edges.reserve(static_cast<std::size_t>(count));
    double minY = points[0].y(), maxY = points[0].y();
    for (int i = 0; i < count; ++i) {
        const QPointF& a = points[i];
        const QPointF& b = points[(i + 1) % count];
        minY = std::min(minY, a.y());
        maxY = std::max(maxY, a.y());
        // Horizontal edges would divide by zero in the slope and never cross a row centre, so they
        // are skipped. Each edge is stored top to bottom, with winding +1 when the outline runs
        // downward along it.
        if (a.y() == b.y())
            continue;
        const bool down = a.y() < b.y();
        const QPointF& t = down ? a : b;
        const QPointF& u = down ? b : a;
        edges.push_back({t.y(), u.y(), t.x(), (u.x() - t.x()) / (u.y() - t.y()), down ? 1 : -1});
    }
    // Rows whose centres lie in [minY, maxY) are scanned: minY 1.2 and maxY 3.5 give rows 1 and 2,
    // with centres 1.5 and 2.5.
    const int y0 = std::max(0, PixelAt(minY)), y1 = std::min(height_, PixelAt(maxY));
    struct Crossing {
        double x;
        int winding;
    };
    std::vector<Crossing> crossings;
    crossings.reserve(edges.size());
    for (int y = y0; y < y1; ++y) {
        const double yc = y + 0.5;
        crossings.clear();
        // The half-open test counts a vertex shared by two edges only once.
        for (const Edge& e : edges)
            if (yc >= e.top && yc < e.bottom)
                crossings.push_back({e.x + (yc - e.top) * e.slope, e.winding});
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        // Non-zero winding: a span runs while the winding number is not zero.
        int winding = 0;
        double start = 0;
        for (const Crossing& c : crossings) {
            const int before = winding;
            winding += c.winding;
            // A span opens when the winding leaves zero and closes when it returns to zero, so
            // overlapping or self-crossing parts of the outline fill once.
            if (before == 0 && winding != 0)
                start = c.x;
            else if (before != 0 && winding == 0)
                AddSpan(y, PixelAt(start), PixelAt(c.x));
        }
    }
}

void SpanRegion::AddEllipse(double cx, double cy, double rx, double ry)
{
    if (rx <= 0 || ry <= 0)
        return;
    // Each row gets a chord of half-width rx * sqrt(1 - dy^2). For example, cx 10 and rx 4 on the
    // centre row give dx 4 and pixels 6 to 13.
    const int y0 = std::max(0, PixelAt(cy - ry)), y1 = std::min(height_, PixelAt(cy + ry));
    for (int y = y0; y < y1; ++y) {
        const double dy = (y + 0.5 - cy) / ry;
        const double h = 1.0 - dy * dy;
        if (h <= 0)
            continue;
        const double dx = rx * std::sqrt(h);
        AddSpan(y, PixelAt(cx - dx), PixelAt(cx + dx));
    }
}

void SpanRegion::AddRoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    if (left >= right || top >= bottom)
        return;
    // The corner radii are half the ellipse size, capped at half of each side. A zero radius falls
    // back to a plain rectangle.
    const double rx = std::min(ellipseWidth, right - left) / 2.0;
    const double ry = std::min(ellipseHeight, bottom - top) / 2.0;
    if (rx <= 0 || ry <= 0) {
        AddRect(left, top, right, bottom);
        return;
    }
    const int y0 = std::max(top, 0), y1 = std::min(bottom, height_);
    for (int y = y0; y < y1; ++y) {
        const double yc = y + 0.5;
        double dy = 0;
        if (yc < top + ry)
            dy = (top + ry - yc) / ry;
        else if (yc > bottom - ry)
            dy = (yc - (bottom - ry)) / ry;
        // dy is the row centre's depth into a corner band as a fraction of ry, and 0 in the middle
        // band. inset is how far the quarter ellipse pulls the span in from each side: dy 1 gives
        // rx and dy 0 gives 0.
        const double inset = rx - rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        AddSpan(y, PixelAt(left + inset), PixelAt(right - inset));
    }
}

void SpanRegion::Normalize() const
{
    if (pending_.empty())
        return;
    // Bucket the new spans by row together with the ones already merged, then
    // sort each row by its left edge and merge overlaps and neighbours.
    std::vector<int> counts(static_cast<std::size_t>(height_) + 1, 0);
    // The counts start from each row's merged spans, so earlier results are merged again with the
    // new ones, not replaced.
    for (int y = 0; y < height_; ++y)
        counts[static_cast<std::size_t>(y)] = rowStart_[y + 1] - rowStart_[y];
    for (const RawSpan& s : pending_)
        ++counts[static_cast<std::size_t>(s.y)];
    std::vector<int> start(static_cast<std::size_t>(height_) + 1, 0);
    for (int y = 0; y < height_; ++y)
        start[y + 1] = start[y] + counts[static_cast<std::size_t>(y)];
    // start is a prefix sum, so row y occupies all[start[y], start[y + 1]); fill is each row's
    // next free slot.
    std::vector<Span> all(static_cast<std::size_t>(start[height_]));
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int y = 0; y < height_; ++y)
        for (int i = rowStart_[y]; i < rowStart_[y + 1]; ++i)
            all[static_cast<std::size_t>(fill[y]++)] = spans_[static_cast<std::size_t>(i)];
    for (const RawSpan& s : pending_)
        all[static_cast<std::size_t>(fill[s.y]++)] = {s.x0, s.x1};
    pending_.clear();
    std::fill(lastPending_.begin(), lastPending_.end(), 0);

    spans_.clear();
    spans_.reserve(all.size());
    for (int y = 0; y < height_; ++y) {
        rowStart_[y] = static_cast<int>(spans_.size());
        auto first = all.begin() + start[y], last = all.begin() + start[y + 1];
        if (first == last)
            continue;
        const auto byLeft = [](const Span& l, const Span& r) { return l.x0 < r.x0; };
        // Spans that overlap or touch are joined, so [0,3) and [3,5) become [0,5).
        if (last - first > 1 && !std::is_sorted(first, last, byLeft))
            std::sort(first, last, byLeft);
        Span cur = *first;
        for (auto it = first + 1; it != last; ++it) {
            if (it->x0 <= cur.x1) {
                cur.x1 = std::max(cur.x1, it->x1);
            } else {
                spans_.push_back(cur);
                cur = *it;
            }
        }
        spans_.push_back(cur);
    }
    rowStart_[height_] = static_cast<int>(spans_.size());
}

void SpanRegion::Invert()
{
    Normalize();
    std::vector<Span> out;
    std::vector<int> starts(static_cast<std::size_t>(height_) + 1, 0);
    for (int y = 0; y < height_; ++y) {
        starts[y] = static_cast<int>(out.size());
        // The gaps before, between and after a row's sorted spans form the inverse. A row with no
        // spans becomes [0, width_).
        int x = 0;
        for (int i = rowStart_[y]; i < rowStart_[y + 1]; ++i) {
            const Span& s = spans_[static_cast<std::size_t>(i)];
            if (s.x0 > x)
                out.push_back({x, s.x0});
            x = s.x1;
        }
        if (x < width_)
            out.push_back({x, width_});
    }
    starts[height_] = static_cast<int>(out.size());
    spans_ = std::move(out);
    rowStart_ = std::move(starts);
}

bool SpanRegion::Contains(int x, int y) const
{
    Normalize();
    if (y < 0 || y >= height_)
        return false;
    for (int i = rowStart_[y]; i < rowStart_[y + 1]; ++i) {
        const Span& s = spans_[static_cast<std::size_t>(i)];
        if (x >= s.x0 && x < s.x1)
            return true;
    }
    return false;
}

bool SpanRegion::IsEmpty() const
{
    Normalize();
    return spans_.empty();
}

std::int64_t SpanRegion::Area() const
{
    Normalize();
    std::int64_t area = 0;
    for (const Span& s : spans_)
        area += s.x1 - s.x0;
    return area;
}

void SpanRegion::CopyThrough(QImage& screen, const QImage& picture) const
{
    Normalize();
    // Only rows and columns inside the region and both images are copied. Spans already lie within
    // [0, width_), so only x1 needs clamping; each span is one memcpy at 4 bytes a pixel.
    const int rows = std::min({height_, screen.height(), picture.height()});
    const int cols = std::min({width_, screen.width(), picture.width()});
    for (int y = 0; y < rows; ++y) {
        std::uint32_t* out = blit::Row(screen, y);
        const std::uint32_t* in = blit::Row(picture, y);
        for (int i = rowStart_[y]; i < rowStart_[y + 1]; ++i) {
            const Span& s = spans_[static_cast<std::size_t>(i)];
            const int x1 = std::min(s.x1, cols);
            if (x1 > s.x0)
                std::memcpy(out + s.x0, in + s.x0, static_cast<std::size_t>(x1 - s.x0) * 4);
        }
    }
}

} // namespace photos
