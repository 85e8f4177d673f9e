#include "photos/loading/AreaScaler.h"

#include <algorithm>
#include <cstring>

namespace photos {
namespace {

// Weights of one output sample add up to exactly this.
constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;

} // namespace

// Source index i covers [i * to, (i + 1) * to) and output index o covers
// [o * from, (o + 1) * from) on a common integer scale, so every overlap is
// an exact integer; weights are rounded and the largest one takes the
// rounding error, so that each output sums to exactly one.
void AreaScaler::BuildTable(int from, int to, std::vector<Contribution>& table, std::vector<std::uint16_t>& weights)
{
    table.resize(static_cast<std::size_t>(to));
    weights.clear();
    for (int o = 0; o < to; ++o) {
        const std::int64_t lo = std::int64_t(o) * from, hi = lo + from;
        const int first = static_cast<int>(lo / to);
        const int last = static_cast<int>((hi - 1) / to);
        Contribution c { first, last - first + 1, static_cast<int>(weights.size()) };
        int sum = 0, largest = c.weights;
        for (int i = first; i <= last; ++i) {
            const std::int64_t overlap = std::min<std::int64_t>(hi, std::int64_t(i + 1) * to) - std::max<std::int64_t>(lo, std::int64_t(i) * to);
            const int w = static_cast<int>((overlap * kWeightOne + from / 2) / from);
            weights.push_back(static_cast<std::uint16_t>(w));
            sum += w;
            if (w > weights[static_cast<std::size_t>(largest)])
                largest = static_cast<int>(weights.size()) - 1;
        }
        weights[static_cast<std::size_t>(largest)] = static_cast<std::uint16_t>(weights[static_cast<std::size_t>(largest)] + (kWeightOne - sum));
        table[static_cast<std::size_t>(o)] = c;
    }
}

AreaScaler::AreaScaler(QSize source, QSize target, QImage::Format format)
    : source_(source), target_(target), out_(target, format)
{
    out_.fill(0);
    BuildTable(source.width(), target.width(), columns_, columnWeights_);

    // Rows: the same table, turned around so that each source row knows
    // where it goes (it overlaps at most two output rows).
    std::vector<Contribution> rows;
    std::vector<std::uint16_t> weights;
    BuildTable(source.height(), target.height(), rows, weights);
    const auto sh = static_cast<std::size_t>(source.height());
    rowTarget_.assign(sh, -1);
    rowWeight_.assign(sh, 0);
    rowSpill_.assign(sh, 0);
    for (int o = 0; o < target.height(); ++o) {
        const Contribution& c = rows[static_cast<std::size_t>(o)];
        for (int k = 0; k < c.count; ++k) {
            const auto i = static_cast<std::size_t>(c.first + k);
            const std::uint16_t w = weights[static_cast<std::size_t>(c.weights + k)];
            if (rowTarget_[i] < 0) {
                rowTarget_[i] = o;
                rowWeight_[i] = w;
            } else {
                rowSpill_[i] = w;
            }
        }
    }
    shrunk_.resize(static_cast<std::size_t>(target.width()) * 4);
    for (auto& s : sums_)
        s.assign(static_cast<std::size_t>(target.width()) * 4, 0);
}

void AreaScaler::ShrinkRow(const std::uint32_t* row)
{
    const std::uint16_t* weights = columnWeights_.data();
    std::uint16_t* out = shrunk_.data();
    for (const Contribution& c : columns_) {
        const std::uint32_t* px = row + c.first;
        const std::uint16_t* w = weights + c.weights;
        std::uint32_t b = 0, g = 0, r = 0, a = 0;
        for (int k = 0; k < c.count; ++k) {
            const std::uint32_t p = px[k], wk = w[k];
            b += (p & 0xff) * wk;
            g += ((p >> 8) & 0xff) * wk;
            r += ((p >> 16) & 0xff) * wk;
            a += (p >> 24) * wk;
        }
        // 8.8 fixed point: enough precision for the second pass to round once.
        constexpr int shift = kWeightBits - 8;
        out[0] = static_cast<std::uint16_t>((b + (1 << (shift - 1))) >> shift);
        out[1] = static_cast<std::uint16_t>((g + (1 << (shift - 1))) >> shift);
        out[2] = static_cast<std::uint16_t>((r + (1 << (shift - 1))) >> shift);
        out[3] = static_cast<std::uint16_t>((a + (1 << (shift - 1))) >> shift);
        out += 4;
    }
}

void AreaScaler::PushRow(const std::uint32_t* row)
{
    if (rowsIn_ >= source_.height())
        return;
    const auto i = static_cast<std::size_t>(rowsIn_++);
    if (source_ == target_) {
        std::memcpy(out_.scanLine(static_cast<int>(i)), row, static_cast<std::size_t>(source_.width()) * 4);
        return;
    }
    ShrinkRow(row);
    const int target = rowTarget_[i];
    // Rows arrive in order, so the output row only ever moves forward by one.
    while (target > sumRow_) {
        std::swap(sums_[0], sums_[1]);
        std::fill(sums_[1].begin(), sums_[1].end(), 0u);
        ++sumRow_;
    }
    const std::size_t n = shrunk_.size();
    const std::uint16_t* s = shrunk_.data();
    const std::uint32_t w = rowWeight_[i], spill = rowSpill_[i];
    std::uint32_t* a = sums_[0].data();
    for (std::size_t k = 0; k < n; ++k)
        a[k] += s[k] * w;
    if (spill != 0) {
        std::uint32_t* b = sums_[1].data();
        for (std::size_t k = 0; k < n; ++k)
            b[k] += s[k] * spill;
    }
    // The output row is complete when this source row reaches its end.
    const bool last = i + 1 == rowTarget_.size() || rowTarget_[i + 1] != target || spill != 0;
    if (!last)
        return;
    auto* out = reinterpret_cast<std::uint32_t*>(out_.scanLine(target));
    constexpr int shift = kWeightBits + 8;
    for (int x = 0; x < target_.width(); ++x) {
        const std::uint32_t* v = a + x * 4;
        const std::uint32_t round = 1u << (shift - 1);
        out[x] = ((v[0] + round) >> shift) | ((v[1] + round) >> shift) << 8 | ((v[2] + round) >> shift) << 16
            | ((v[3] + round) >> shift) << 24;
    }
}

QImage AreaScaleReference(const QImage& source, QSize target)
{
    QImage out(target, source.format());
    const double sx = double(source.width()) / target.width(), sy = double(source.height()) / target.height();
    for (int oy = 0; oy < target.height(); ++oy) {
        for (int ox = 0; ox < target.width(); ++ox) {
            const double x0 = ox * sx, x1 = x0 + sx, y0 = oy * sy, y1 = y0 + sy;
            double sum[4] = {};
            for (int y = int(y0); y < y1 && y < source.height(); ++y) {
                const double wy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
                const auto* row = reinterpret_cast<const std::uint32_t*>(source.constScanLine(y));
                for (int x = int(x0); x < x1 && x < source.width(); ++x) {
                    const double w = wy * (std::min<double>(x + 1, x1) - std::max<double>(x, x0));
                    for (int c = 0; c < 4; ++c)
                        sum[c] += w * ((row[x] >> (8 * c)) & 0xff);
                }
            }
            std::uint32_t px = 0;
            for (int c = 0; c < 4; ++c)
                px |= std::uint32_t(std::clamp(int(sum[c] / (sx * sy) + 0.5), 0, 255)) << (8 * c);
            reinterpret_cast<std::uint32_t*>(out.scanLine(oy))[ox] = px;
        }
    }
    return out;
}

} // namespace photos
