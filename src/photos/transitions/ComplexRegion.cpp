/*
 * Collects rectangles in one growing malloc block laid out as a region-data header followed by the
 * rectangles, keeping a running bounding box, then turns them into a SpanRegion on request.
 * CreateRegion fills the header and replays every stored rectangle into the region.
 */
#include "photos/transitions/ComplexRegion.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace photos {

TComplexRegion::~TComplexRegion() { std::free(buffer_); }

void TComplexRegion::Clear()
{
    std::free(buffer_);
    buffer_ = nullptr;
    next_ = nullptr;
    count_ = 0;
    capacity_ = 0;
    // These sentinels let the first Add's min and max take that rectangle's own edges.
    boundLeft_ = 2147483647;
    boundTop_ = 2147483647;
    boundRight_ = -2147483647;
    boundBottom_ = -2147483647;
}

void TComplexRegion::Add(int left, int top, int right, int bottom)
{
    if (count_ == capacity_) {
        const int capacity = capacity_ + kGrowBy;
        void* grown = std::realloc(buffer_, sizeof(Header) + sizeof(Rect) * static_cast<std::size_t>(capacity));
        if (!grown)
            throw std::bad_alloc();
        buffer_ = static_cast<unsigned char*>(grown);
        capacity_ = capacity;
        // realloc may move the block, so the write pointer is rebuilt from the new base; a failed
        // realloc keeps the old block, count and capacity.
        next_ = reinterpret_cast<Rect*>(buffer_ + sizeof(Header)) + count_;
    }
    *next_++ = Rect{left, top, right, bottom};
    ++count_;
    boundLeft_ = std::min(boundLeft_, left);
    boundTop_ = std::min(boundTop_, top);
    boundRight_ = std::max(boundRight_, right);
    boundBottom_ = std::max(boundBottom_, bottom);
}

SpanRegion TComplexRegion::CreateRegion(int width, int height)
{
    SpanRegion region(width, height);
    if (!buffer_)
        return region;
    Header& h = *reinterpret_cast<Header*>(buffer_);
    h.size = sizeof(Header);
    h.type = 1;
    h.count = static_cast<std::uint32_t>(count_);
    h.regionSize = 0;
    h.left = boundLeft_;
    h.top = boundTop_;
    h.right = boundRight_;
    h.bottom = boundBottom_;
    const Rect* r = Rects();
    for (int i = 0; i < count_; ++i)
        region.AddRect(r[i].left, r[i].top, r[i].right, r[i].bottom);
    return region;
}

} // namespace photos
