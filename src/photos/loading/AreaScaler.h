#pragma once
#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace photos {

// Shrinks a 32-bit picture while its rows arrive from a decoder: each output
// pixel is the average of the source area it covers, weighted by how much of
// each source pixel lies inside it. Only two rows of sums are kept, so a
// picture of any size never exists at full size. The four bytes of a pixel
// are averaged alike (premultiplied alpha stays correct).
class AreaScaler {
public:
    // target must not be larger than source on either axis.
    AreaScaler(QSize source, QSize target, QImage::Format format);

    // The next source row: source.width() pixels of four bytes.
    void PushRow(const std::uint32_t* row);
    int RowsPushed() const { return rowsIn_; }
    // The picture so far; rows whose source has not arrived are black.
    QImage Result() const { return out_; }

private:
    struct Contribution {
        int first; // first source index
        int count;
        int weights; // index into the weight list
    };
    static void BuildTable(int from, int to, std::vector<Contribution>& table, std::vector<std::uint16_t>& weights);
    void ShrinkRow(const std::uint32_t* row);

    QSize source_, target_;
    QImage out_;
    std::vector<Contribution> columns_;
    std::vector<std::uint16_t> columnWeights_;
    // For each source row: the output row it starts in and its weight in that
    // row and in the next (the rest of it).
    std::vector<int> rowTarget_;
    std::vector<std::uint16_t> rowWeight_, rowSpill_;
    std::vector<std::uint16_t> shrunk_;            // one source row, narrowed: 8.8 fixed point, 4 per pixel
    std::vector<std::uint32_t> sums_[2];           // output rows y and y + 1 being summed
    int sumRow_ = 0;                               // output row in sums_[0]
    int rowsIn_ = 0;
};

// The plain, slow version the fast one is tested against.
QImage AreaScaleReference(const QImage& source, QSize target);

} // namespace photos
