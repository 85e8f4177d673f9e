#pragma once
#include <QImage>
#include <QPointF>
#include <cstdint>
#include <vector>

namespace photos {

// A clipping region over a W x H bitmap kept as sorted, merged horizontal
// spans per row. Shapes are rasterised by their pixel centres, so neighbouring
// shapes that share an edge neither overlap nor leave a gap. Copying through
// the region is one memcpy per span.
class SpanRegion {
public:
    SpanRegion(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Union with a shape; coordinates may reach past the bitmap.
    void AddSpan(int y, int x0, int x1);
    void AddRect(int left, int top, int right, int bottom);
    void AddPolygon(const QPointF* points, int count);
    void AddPolygon(const std::vector<QPointF>& points) { AddPolygon(points.data(), static_cast<int>(points.size())); }
    void AddEllipse(double cx, double cy, double rx, double ry);
    // A rectangle whose corners are quarter ellipses of the given full width and
    // height, as a round-rectangle region is made.
    void AddRoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);

    // Everything of the bitmap that the region does not hold.
    void Invert();

    bool Contains(int x, int y) const;
    bool IsEmpty() const;
    std::int64_t Area() const;

    // Copies picture to screen wherever the region holds.
    void CopyThrough(QImage& screen, const QImage& picture) const;

private:
    struct RawSpan {
        int y, x0, x1;
    };
    struct Span {
        int x0, x1;
    };
    void Normalize() const;

    int width_, height_;
    mutable std::vector<RawSpan> pending_;
    mutable std::vector<int> rowStart_; // height_ + 1 offsets into spans_
    mutable std::vector<int> lastPending_; // per row: 1 + index of its latest pending span, or 0
    mutable std::vector<Span> spans_;
};

} // namespace photos
