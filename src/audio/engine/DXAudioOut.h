#pragma once
#include "audio/engine/DeviceAudioOut.h"
#include "audio/engine/SongJoins.h"
#include "audio/engine/SoundBufferState.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace audio {

// The music output: polls a looping device buffer one Latency long every
// Latency div 3 ms and refills whatever the device has played.
class TDXAudioOut : public TDeviceAudioOut {
public:
    TDXAudioOut();
    ~TDXAudioOut() override;

    // Published, with their defaults.
    std::atomic<std::uint32_t> Latency{100};                 // ms
    std::atomic<std::uint32_t> PollingInterval{100};         // ms
    std::atomic<bool> PrefetchData{true};
    TUnderrunEvent OnUnderrun;

    // Device buffer length in frames; writes are ignored while playing.
    std::uint32_t FramesInBuffer() const { return FFramesInBuffer; }
    void SetFramesInBuffer(std::uint32_t Value);

    bool FirstBlock = false;
    std::uint32_t UnderrunsHandled = 0;

    // Songs without a gap. While a song plays its last NextSongLead ms,
    // OnNeedNext asks (once per song, on the UI thread) for the one to
    // follow; QueueNext hands it over, opened. The playback thread then
    // begins its read cycle and decodes its first block, and when the
    // current input ends writes it right behind the last byte, on the same
    // device. OnNextStarted follows when the device plays its first byte:
    // from then on it is the output's Input. A song whose format differs
    // from the one the device plays is refused; the playback then ends as
    // usual (OnDone).
    TNotifyEvent OnNeedNext;
    TNotifyEvent OnNextStarted;
    std::atomic<std::uint32_t> NextSongLead{3000}; // ms
    // UI thread: false when Next cannot follow without a gap (nothing
    // playing, another already queued, the current input already ended, a
    // different format); it is then not used.
    bool QueueNext(TAuInput* Next);
    // UI thread: the queued song is not to follow after all (the repeat
    // mode changed); the playback thread lets it go before its next block.
    // False when it is too late: the song is written already, and
    // OnNextStarted follows for it.
    bool CancelNext();

protected:
    void Prepare() override;
    bool WriteBlock(bool Abort) override;
    void Finish() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    TBufferState& Ring() override { return SoundBufferState; }
    // Plays on from where the buffer stood.
    void RestartBuffer() override;

private:
    // Waits until the device has played every byte written, at most one
    // buffer's length, then stops it.
    void Drain();
    std::uint32_t TakeData(std::uint32_t Free, std::uint32_t Ahead);
    // Up to Want bytes from the input into Put(piece, count), going on into
    // the queued song where the input ends; Ahead is what the device has
    // still to play before the first byte. Sets EndOfInput when an input
    // ended with nothing to follow it.
    template <class Put>
    std::uint32_t Pull(std::uint32_t Want, std::uint64_t Ahead, Put&& PutPiece);
    // The queued song becomes the input; false when there is none or it
    // cannot follow (then nothing is queued any more for this playback).
    bool JoinNext();
    // Begins the queued song's read cycle and decodes its first block.
    void BeginQueued();
    // Ends the queued song's read cycle, when it began, and forgets it.
    void DropQueued();
    // Drops the queued song when the UI thread cancelled it.
    void DropCancelled();
    void AskForNextWhenNear();
    // Looks at the play cursor and announces the songs it reached.
    void FollowPlayCursor();
    void AnnounceStarted(int Songs);

    std::atomic<std::uint32_t> FFramesInBuffer{24576};
    TSoundBufferState SoundBufferState;

    // Guards next_ and acceptingNext_, which the UI thread's QueueNext sets.
    std::mutex queueLock_;
    TAuInput* next_ = nullptr;
    // The current playback still takes a song to follow.
    bool acceptingNext_ = false;
    // next_ is to be let go.
    bool cancelNext_ = false;
    // Playback thread: the queued song's read cycle began; its first bytes,
    // decoded ahead; the bytes of head_ (the current input's first bytes)
    // already handed on.
    bool nextBegun_ = false;
    std::vector<std::uint8_t> nextHead_;
    std::vector<std::uint8_t> head_;
    std::size_t headUsed_ = 0;
    bool needNextAsked_ = false;
    SongJoins joins_;
};

} // namespace audio
