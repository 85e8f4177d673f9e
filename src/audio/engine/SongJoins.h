#pragma once
#include <cstdint>
#include <deque>

namespace audio {

// Where in what the device plays one song meets the next, written back to
// back into the looping buffer: the next song starts for the listener when
// the play cursor gets there, up to a buffer's length after it was written.
// Counts the bytes played by following the play cursor, which must be looked
// at at least once a lap. Playback thread only.
class SongJoins {
public:
    // A buffer of RingSize bytes starts playing at its byte 0.
    void Start(std::uint32_t RingSize)
    {
        size_ = RingSize ? RingSize : 1;
        lastPlay_ = 0;
        played_ = 0;
        joins_.clear();
    }
    // The play cursor stands at PlayCursor now.
    void Played(std::uint32_t PlayCursor)
    {
        played_ += (PlayCursor % size_ + size_ - lastPlay_) % size_;
        lastPlay_ = PlayCursor % size_;
    }
    // A song starts Ahead bytes past where the play cursor stood last.
    void Mark(std::uint64_t Ahead) { joins_.push_back(played_ + Ahead); }
    // How many joins the play cursor has reached since the last call.
    int TakeReached()
    {
        int reached = 0;
        while (!joins_.empty() && joins_.front() <= played_) {
            joins_.pop_front();
            ++reached;
        }
        return reached;
    }
    // Every join still ahead: the device played out all that was written.
    int TakeAll()
    {
        const int all = int(joins_.size());
        joins_.clear();
        return all;
    }
    bool Pending() const { return !joins_.empty(); }

private:
    std::uint32_t size_ = 1;
    std::uint32_t lastPlay_ = 0;
    std::uint64_t played_ = 0;
    std::deque<std::uint64_t> joins_;
};

} // namespace audio
