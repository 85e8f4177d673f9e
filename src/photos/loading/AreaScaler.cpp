#include "photos/loading/AreaScaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace photos {
namespace {

// Weights of one output sample add up to exactly this.
constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;
// Narrowed rows keep 8.8 fixed point, so that the second pass rounds once.
constexpr int kNarrowShift = kWeightBits - 8;
constexpr int kStoreShift = kWeightBits + 8;

// The three kernels: one narrowed pixel from its source pixels, a weighted
// narrowed row added to the sums of an output row, and finished sums stored
// as pixels. The SSE2 versions do the four channels of a pixel at once.
#if defined(__SSE2__)

void ShrinkPixel(const std::uint32_t* px, const std::uint16_t* w, int count, std::uint16_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = zero;
    int k = 0;
    for (; k + 1 < count; k += 2) {
        // b0 g0 r0 a0 b1 g1 r1 a1 as 16 bits, paired per channel for madd.
        const __m128i two = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(px + k)), zero);
        const __m128i pairs = _mm_unpacklo_epi16(two, _mm_unpackhi_epi64(two, two));
        const __m128i weights = _mm_set1_epi32(int(w[k]) | int(w[k + 1]) << 16);
        acc = _mm_add_epi32(acc, _mm_madd_epi16(pairs, weights));
    }
    if (k < count) {
        const __m128i one = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(px[k])), zero), zero);
        acc = _mm_add_epi32(acc, _mm_madd_epi16(one, _mm_set1_epi32(w[k])));
    }
    acc = _mm_srli_epi32(_mm_add_epi32(acc, _mm_set1_epi32(1 << (kNarrowShift - 1))), kNarrowShift);
    // Values up to 65280 through a signed pack: shifted down and back.
    const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(acc, _mm_set1_epi32(32768)), zero);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_xor_si128(packed, _mm_set1_epi16(short(0x8000))));
}

void AddWeighted(const std::uint16_t* s, std::uint16_t w, std::uint32_t* a, std::size_t n)
{
    const __m128i weight = _mm_set1_epi16(short(w));
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        const __m128i lo = _mm_mullo_epi16(v, weight), hi = _mm_mulhi_epu16(v, weight);
        auto* dst = reinterpret_cast<__m128i*>(a + k);
        _mm_storeu_si128(dst, _mm_add_epi32(_mm_loadu_si128(dst), _mm_unpacklo_epi16(lo, hi)));
        _mm_storeu_si128(dst + 1, _mm_add_epi32(_mm_loadu_si128(dst + 1), _mm_unpackhi_epi16(lo, hi)));
    }
    for (; k < n; ++k)
        a[k] += std::uint32_t(s[k]) * w;
}

void StoreRow(const std::uint32_t* sums, std::uint32_t* out, int width)
{
    const __m128i round = _mm_set1_epi32(1 << (kStoreShift - 1));
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const auto* v = reinterpret_cast<const __m128i*>(sums + x * 4);
        __m128i p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = _mm_srli_epi32(_mm_add_epi32(_mm_loadu_si128(v + i), round), kStoreShift);
        const __m128i px = _mm_packus_epi16(_mm_packs_epi32(p[0], p[1]), _mm_packs_epi32(p[2], p[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), px);
    }
    for (; x < width; ++x) {
        const std::uint32_t* v = sums + x * 4;
        const std::uint32_t r = 1u << (kStoreShift - 1);
        out[x] = ((v[0] + r) >> kStoreShift) | ((v[1] + r) >> kStoreShift) << 8 | ((v[2] + r) >> kStoreShift) << 16
            | ((v[3] + r) >> kStoreShift) << 24;
    }
}

#else

void ShrinkPixel(const std::uint32_t* px, const std::uint16_t* w, int count, std::uint16_t* out)
{
    std::uint32_t b = 0, g = 0, r = 0, a = 0;
    for (int k = 0; k < count; ++k) {
        const std::uint32_t p = px[k], wk = w[k];
        b += (p & 0xff) * wk;
        g += ((p >> 8) & 0xff) * wk;
        r += ((p >> 16) & 0xff) * wk;
        a += (p >> 24) * wk;
    }
    constexpr std::uint32_t round = 1u << (kNarrowShift - 1);
    out[0] = static_cast<std::uint16_t>((b + round) >> kNarrowShift);
    out[1] = static_cast<std::uint16_t>((g + round) >> kNarrowShift);
    out[2] = static_cast<std::uint16_t>((r + round) >> kNarrowShift);
    out[3] = static_cast<std::uint16_t>((a + round) >> kNarrowShift);
}

void AddWeighted(const std::uint16_t* s, std::uint16_t w, std::uint32_t* a, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k)
        a[k] += std::uint32_t(s[k]) * w;
}

void StoreRow(const std::uint32_t* sums, std::uint32_t* out, int width)
{
    constexpr std::uint32_t r = 1u << (kStoreShift - 1);
    for (int x = 0; x < width; ++x) {
        const std::uint32_t* v = sums + x * 4;
        out[x] = ((v[0] + r) >> kStoreShift) | ((v[1] + r) >> kStoreShift) << 8 | ((v[2] + r) >> kStoreShift) << 16
            | ((v[3] + r) >> kStoreShift) << 24;
    }
}

#endif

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
        ShrinkPixel(row + c.first, weights + c.weights, c.count, out);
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
    const std::uint16_t spill = rowSpill_[i];
    std::uint32_t* a = sums_[0].data();
    AddWeighted(shrunk_.data(), rowWeight_[i], a, n);
    if (spill != 0)
        AddWeighted(shrunk_.data(), spill, sums_[1].data(), n);
    // The output row is complete when this source row reaches its end.
    const bool last = i + 1 == rowTarget_.size() || rowTarget_[i + 1] != target || spill != 0;
    if (!last)
        return;
    StoreRow(a, reinterpret_cast<std::uint32_t*>(out_.scanLine(target)), target_.width());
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
