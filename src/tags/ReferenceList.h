#pragma once
#include <QLatin1StringView>
#include <QString>

#include <cstddef>

namespace tags {

// A constant list of 8-bit names that looks things up the way an unsorted,
// case-insensitive string list does: the first entry that matches wins.
// It can read every stride-th item of an array, so parallel lists (codes and
// names) can live side by side in one table.
class ReferenceList {
public:
    template <std::size_t N>
    constexpr explicit ReferenceList(const char* const (&items)[N], int stride = 1, int offset = 0)
        : items_(items + offset), count_(static_cast<int>(N) / stride), stride_(stride)
    {
    }

    int Count() const { return count_; }
    // Empty outside 0..Count()-1.
    QLatin1StringView operator[](int index) const
    {
        return index >= 0 && index < count_ ? QLatin1StringView(items_[index * stride_]) : QLatin1StringView();
    }
    // Index of the first entry equal to text regardless of case, or -1.
    int IndexOf(const QString& text) const
    {
        for (int i = 0; i < count_; ++i) {
            if (text.compare((*this)[i], Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

private:
    const char* const* items_;
    int count_;
    int stride_;
};

} // namespace tags
