#pragma once
#include "photos/transitions/SpanRegion.h"

#include <cstdint>

namespace photos {

// A list of rectangles that becomes one clipping region. The buffer keeps the
// platform's region-data layout (a 32-byte header, then left, top, right,
// bottom as 32-bit values per rectangle) and grows 500 rectangles at a time,
// which keeps effects with thousands of cells from reallocating per cell.
class TComplexRegion {
public:
    struct Header {
        std::uint32_t size;     // 32
        std::uint32_t type;     // 1: a list of rectangles
        std::uint32_t count;
        std::uint32_t regionSize;
        std::int32_t left, top, right, bottom; // bounding box
    };
    struct Rect {
        std::int32_t left, top, right, bottom;
    };
    static_assert(sizeof(Header) == 32 && sizeof(Rect) == 16);
    static constexpr int kGrowBy = 500;

    TComplexRegion() { Clear(); }
    ~TComplexRegion();
    TComplexRegion(const TComplexRegion&) = delete;
    TComplexRegion& operator=(const TComplexRegion&) = delete;

    void Clear();
    void Add(int left, int top, int right, int bottom);

    // The rectangles as a region over a width x height bitmap (empty when
    // nothing was added). Also fills the block's header.
    SpanRegion CreateRegion(int width, int height);

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    const Header& BlockHeader() const { return *reinterpret_cast<const Header*>(buffer_); }
    const Rect* Rects() const { return reinterpret_cast<const Rect*>(buffer_ + sizeof(Header)); }
    // Bounding box; reset to (+2147483647, +2147483647, -2147483647, -2147483647).
    int BoundsLeft() const { return boundLeft_; }
    int BoundsTop() const { return boundTop_; }
    int BoundsRight() const { return boundRight_; }
    int BoundsBottom() const { return boundBottom_; }

private:
    unsigned char* buffer_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
    Rect* next_ = nullptr;
    int boundLeft_ = 0, boundTop_ = 0, boundRight_ = 0, boundBottom_ = 0;
};

} // namespace photos
