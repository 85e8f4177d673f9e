/*
 * Plays the input through a polled looping device buffer and can join a queued song right behind
 * the current one, with no gap. Prepare sizes the buffer from Latency, opens the device and the
 * buffer, and resets the join state. WriteBlock primes the buffer once; after that, each call
 * sleeps PollingInterval, writes whatever the device has freed through TakeData and Pull, and
 * drains at end of input. Pull reads the current input, serving head_ first, and when that input
 * ends swaps in the queued song through JoinNext. It marks the byte position of the join in
 * joins_, so that FollowPlayCursor can post OnNextStarted once the device reaches it. queueLock_
 * guards the queue state shared with the UI thread's QueueNext and CancelNext.
 */
#include "audio/engine/DXAudioOut.h"

#include "audio/engine/AuException.h"
#include "audio/engine/AuThread.h"
#include "audio/engine/AudioLog.h"
#include "audio/engine/Drain.h"
#include "audio/engine/OutputFormat.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace audio {

namespace {
constexpr std::uint32_t DXBufferFlags = device::DSBCAPS_CTRLFREQUENCY | device::DSBCAPS_CTRLPAN
    | device::DSBCAPS_CTRLVOLUME | device::DSBCAPS_GLOBALFOCUS | device::DSBCAPS_GETCURRENTPOSITION2;
// Polls that may find no room before the device counts as failed.
constexpr int MaxEmptyPolls = 16;
} // namespace

TDXAudioOut::TDXAudioOut() = default;

TDXAudioOut::~TDXAudioOut()
{
    ShutdownPlayback();
}

void TDXAudioOut::SetFramesInBuffer(std::uint32_t Value)
{
    if (!Playing)
        FFramesInBuffer = Value;
}

void TDXAudioOut::Prepare()
{
    Released = false;
    const OutputFormat format = BeginInput();

    std::uint32_t latency = Latency;
    if (latency > 0) {
        latency = std::max<std::uint32_t>(latency, 10);
        Latency = latency;
        // Latency sets the buffer length: 100 ms at 48000 Hz gives 4800 frames, polled every 100 /
        // 3 = 33 ms. With Latency 0, FramesInBuffer and PollingInterval keep their values.
        FFramesInBuffer = static_cast<std::uint32_t>(std::uint64_t(latency) * format.Rate / 1000);
        PollingInterval = latency / 3;
    }

    std::unique_ptr<device::SoundDevice> soundDevice = OpenDevice();

    // For example, 24-bit stereo with 4800 frames needs 3 * 4800 * 2 = 28800 bytes.
    const std::uint32_t bytes = (format.Bits / 8) * FFramesInBuffer * format.Channels;
    BufferBytes = bytes;
    Staging.assign(bytes, 0);
    SilenceByte = format.Bits == 8 ? 128 : 0;

    // More than two channels, or 24-bit samples, take the extensible wave format.
    const bool extensible = format.Channels > 2 || format.Bits == 24;
    const device::WaveFormat wave = device::MakeWaveFormat(format.Channels, format.Rate, format.Bits, extensible);
    std::uint32_t result;
    {
        std::lock_guard lock(deviceLock_);
        SoundBufferState.Clear();
        SoundBufferState.Device = std::move(soundDevice);
        deviceKind_ = SoundBufferState.Device->Kind();
        result = SoundBufferState.Open(wave, bytes, DXBufferFlags, SilenceByte);
    }
    if (result != device::DS_OK)
        throw EAuException(WithDeviceCause(QStringLiteral("Failed to create DirectSound buffer") + HexCode(result)));

    FirstBlock = true;
    EndOfInput = false;
    UnderrunsHandled = 0;
    DataEnd = SoundBufferState.WritePos;
    head_.clear();
    headUsed_ = 0;
    needNextAsked_ = false;
    joins_.Start(bytes);
    std::lock_guard queue(queueLock_);
    // From here on, QueueNext can hand over a song for this playback.
    acceptingNext_ = true;
}

bool TDXAudioOut::QueueNext(TAuInput* Next)
{
    if (!Next || Next == Input() || !Playing)
        return false;
    // The playback thread checks again once the read cycle began; asking
    // here refuses a song that cannot follow at once.
    try {
        // The format is checked without the lock; only a song with the same channels, rate and
        // bits as the device buffer is taken.
        const OutputFormat f = ReadOutputFormat(*Next, SpeedFactor);
        if (f.Channels != OutChannels || f.Rate != OutRate || f.Bits != OutBits)
            return false;
    } catch (const std::exception& e) {
        qCInfo(lcAudio) << "the next song cannot be read:" << e.what();
        return false;
    }
    WatchInput(Next);
    std::lock_guard queue(queueLock_);
    // A song is refused once the playback stops taking one (input ended, Finish, or a refused
    // song), or while another is queued.
    if (!acceptingNext_ || next_)
        return false;
    next_ = Next;
    return true;
}

bool TDXAudioOut::CancelNext()
{
    std::lock_guard queue(queueLock_);
    // Only a queued song can be cancelled. The flag stays set until the playback thread clears it,
    // so a cancel still pending also returns true.
    if (next_)
        cancelNext_ = true;
    return cancelNext_;
}

void TDXAudioOut::DropCancelled()
{
    {
        std::lock_guard queue(queueLock_);
        if (!cancelNext_)
            return;
        // The flag is cleared under the lock; DropQueued then takes queueLock_ itself to swap the
        // song out.
        cancelNext_ = false;
    }
    DropQueued();
}

void TDXAudioOut::Notification(TComponent* AComponent, TOperation Operation)
{
    bool queued = false;
    if (Operation == TOperation::opRemove) {
        // Forgotten first: the input is half destroyed, nothing may end its
        // read cycle any more.
        std::lock_guard queue(queueLock_);
        queued = AComponent == next_;
        if (queued)
            next_ = nullptr;
    }
    // The thread may be reading it already.
    if (queued && Playing)
        Stop(false);
    TDeviceAudioOut::Notification(AComponent, Operation);
}

void TDXAudioOut::BeginQueued()
{
    DropCancelled();
    TAuInput* next = nullptr;
    {
        std::lock_guard queue(queueLock_);
        next = next_;
    }
    // A queued song is begun at most once; nextBegun_ stays true until it is joined or dropped.
    if (!next || nextBegun_)
        return;
    bool fits = false;
    try {
        next->BeginRead();
        const OutputFormat f = ReadOutputFormat(*next, SpeedFactor);
        fits = f.Channels == OutChannels && f.Rate == OutRate && f.Bits == OutBits;
    } catch (const std::exception& e) {
        qCInfo(lcAudio) << "the next song does not begin:" << e.what();
    }
    if (!fits) {
        nextBegun_ = true; // its read cycle is to be ended
        DropQueued();
        std::lock_guard queue(queueLock_);
        // After a song that does not fit, no other song is taken for this playback.
        acceptingNext_ = false;
        return;
    }
    nextBegun_ = true;
    // Its first block decoded now, while the current song still plays.
    nextHead_.resize(BufferBytes);
    bool end = false;
    nextHead_.resize(ReadFromInput(*next, nextHead_.data(), BufferBytes, end));
}

void TDXAudioOut::DropQueued()
{
    TAuInput* next = nullptr;
    {
        std::lock_guard queue(queueLock_);
        // The song is taken out under the lock, so the UI thread sees nothing queued while its
        // read cycle is being ended.
        std::swap(next, next_);
        cancelNext_ = false;
    }
    // EndRead runs only for a song whose BeginRead was called; a failure is logged, not thrown.
    if (next && nextBegun_) {
        try {
            next->EndRead();
        } catch (const std::exception& e) {
            qCWarning(lcAudio) << "closing the next song failed:" << e.what();
        }
    }
    nextBegun_ = false;
    nextHead_.clear();
}

bool TDXAudioOut::JoinNext()
{
    // A cancel from the UI thread is honoured before any join.
    DropCancelled();
    {
        std::lock_guard queue(queueLock_);
        if (!next_) {
            // Too late for a song to follow this one without a gap.
            acceptingNext_ = false;
            return false;
        }
    }
    BeginQueued();
    TAuInput* next = nullptr;
    {
        std::lock_guard queue(queueLock_);
        std::swap(next, next_);
    }
    if (!next)
        return false;
    try {
        // The ended input's read cycle is closed before the switch; a failure there is only
        // logged, and the join goes on.
        Input()->EndRead();
    } catch (const std::exception& e) {
        qCWarning(lcAudio) << "closing the song that ended failed:" << e.what();
    }
    SwitchInput(next);
    nextBegun_ = false;
    // The next song's decoded head becomes the first data that Pull hands out for it.
    head_.swap(nextHead_);
    nextHead_.clear();
    headUsed_ = 0;
    needNextAsked_ = false;
    return true;
}

template <class Put>
std::uint32_t TDXAudioOut::Pull(std::uint32_t Want, std::uint64_t Ahead, Put&& PutPiece)
{
    // The fetch step serves the unread bytes of head_ first and reads the input through GetData
    // only after them.
    auto fetch = [this](std::uint8_t*& Piece, std::uint32_t& Count) {
        if (headUsed_ < head_.size()) {
            Count = static_cast<std::uint32_t>(std::min<std::size_t>(Count, head_.size() - headUsed_));
            Piece = head_.data() + headUsed_;
            headUsed_ += Count;
            return;
        }
        Input()->GetData(Piece, Count);
    };
    std::uint32_t taken = 0;
    bool end = false;
    for (;;) {
        // A call can span the end of one song and the start of the next. For example, with Want
        // 8000 and 3000 bytes left, it takes 3000, joins, then takes up to 5000 from the new song.
        taken += FillFromInput(Want - taken, end, fetch, PutPiece);
        if (!end)
            break;
        if (!JoinNext())
            break;
        // Before the new song's first byte, the device plays Ahead bytes plus taken bytes of the
        // old song, so the join is marked at Ahead + taken.
        joins_.Mark(Ahead + taken);
    }
    // end stays true only when the last input ended with nothing joined after it.
    EndOfInput = end;
    return taken;
}

void TDXAudioOut::AskForNextWhenNear()
{
    // Not before the song is heard: the screen still shows the one before,
    // and picks the next after the one it shows.
    if (needNextAsked_ || !OnNeedNext || EndOfInput || joins_.Pending())
        return;
    TAuInput& input = *Input();
    const std::int64_t total = input.TotalBytes;
    if (total <= 0)
        return;
    // The lead in bytes: 3000 ms at 44100 Hz with 4-byte blocks is 3000 * 44100 * 4 / 1000 =
    // 529200.
    const std::uint64_t lead = std::uint64_t(NextSongLead) * OutRate * SoundBufferState.BlockAlign / 1000;
    // The question is asked only once the unread rest of the song fits within the lead.
    if (total - input.ReadPosition > std::int64_t(lead))
        return;
    needNextAsked_ = true;
    PostNotify(OnNeedNext);
}

void TDXAudioOut::FollowPlayCursor()
{
    std::uint32_t play = 0;
    SoundBufferState.Buffer->GetCurrentPosition(&play, nullptr);
    joins_.Played(play);
    AnnounceStarted(joins_.TakeReached());
}

void TDXAudioOut::AnnounceStarted(int Songs)
{
    for (int i = 0; i < Songs; ++i)
        PostNotify(OnNextStarted);
}

void TDXAudioOut::Finish()
{
    // A queued song is dropped and the queue closed before the base Finish runs.
    DropQueued();
    {
        std::lock_guard queue(queueLock_);
        acceptingNext_ = false;
    }
    head_.clear();
    headUsed_ = 0;
    TDeviceAudioOut::Finish();
}

std::uint32_t TDXAudioOut::TakeData(std::uint32_t Free, std::uint32_t Ahead)
{
    // The free space is capped at one buffer's length, the size of Staging.
    const std::uint32_t want = std::min<std::uint32_t>(Free, BufferBytes);
    if (!PrefetchData) {
        // Without prefetch, the pieces are gathered in Staging and written to the ring in one
        // call.
        const std::uint32_t got = Pull(want, Ahead, [this, at = std::uint32_t(0)](const std::uint8_t* Piece, std::uint32_t Count) mutable {
            std::memcpy(Staging.data() + at, Piece, Count);
            at += Count;
        });
        SoundBufferState.Write(Staging.data(), got);
        return got;
    }
    // Straight from the input's memory. Inputs hand out a decoded frame or a
    // decode buffer at a time, so keep asking until the room is filled: one
    // piece per poll would starve the device. A short read is the end: the
    // silence goes right behind the last byte, before the device reaches
    // what the ring held a lap ago.
    return Pull(want, Ahead,
                [this](const std::uint8_t* Piece, std::uint32_t Count) { SoundBufferState.Write(Piece, Count); });
}

bool TDXAudioOut::WriteBlock(bool Abort)
{
    if (!Playing)
        return true;
    if (!CanOutput)
        return false;
    TSoundBufferState& ring = SoundBufferState;

    if (FirstBlock) {
        // Ahead is 0 because nothing is playing yet: a join inside the first block is marked at
        // its byte offset.
        const std::uint32_t got = Pull(BufferBytes, 0, [this, at = std::uint32_t(0)](const std::uint8_t* Piece, std::uint32_t Count) mutable {
            std::memcpy(Staging.data() + at, Piece, Count);
            at += Count;
        });
        ring.Write(Staging.data(), got);
        DataEnd = ring.WritePos;
        ring.Buffer->SetVolume(FVolume);
        ring.PlayFromStart();
        FirstBlock = false;
        AskForNextWhenNear();
    }
    if (Abort) {
        ring.Stop();
        CanOutput = false;
        return false;
    }
    if (EndOfInput) {
        CanOutput = false;
        Drain();
        // The device played out everything written, every song in it too.
        if (!StopPending())
            AnnounceStarted(joins_.TakeAll());
        return false;
    }
    BeginQueued();

    std::uint32_t free = 0;
    // Each poll sleeps PollingInterval, and the sleep can be cut short by a stop. After
    // MaxEmptyPolls polls without a whole free block, the next poll posts OnThreadException and
    // ends the output.
    for (int poll = 1;; ++poll) {
        PlaybackThread->InterruptibleSleep(std::chrono::milliseconds(PollingInterval.load()));
        if (StopPending())
            return true;
        free = ring.FreeSpace();
        // Free space is cut to whole blocks: with 4-byte blocks, 1023 becomes 1020.
        free -= free % std::max<std::uint32_t>(1, ring.BlockAlign);
        if (poll > MaxEmptyPolls) {
            SetErrorMessage(QStringLiteral("Audio output error"));
            PostNotify(OnThreadException);
            return false;
        }
        if (free != 0)
            break;
    }
    FollowPlayCursor();

    // Ahead is what the device still has to play: for example, Size 19200 with 4800 free gives
    // 14400.
    TakeData(free, ring.Size - free);
    DataEnd = ring.WritePos;
    // After the last byte, silence fills the rest of the room, so the device never plays what the
    // ring held a lap ago.
    if (EndOfInput)
        ring.FillSilence();
    AskForNextWhenNear();

    // When the ring counted new underruns, the buffer is stopped, its free space silenced, and
    // play goes on from where it stood.
    if (ring.Underruns != UnderrunsHandled) {
        UnderrunsHandled = ring.Underruns;
        ring.Stop();
        ring.FillSilence();
        PostNotify(OnUnderrun);
        ring.Play();
    }
    return true;
}

void TDXAudioOut::Drain()
{
    // The call is passed one second's worth of bytes, OutRate * BlockAlign.
    DrainRing(SoundBufferState, DataEnd, OutRate * SoundBufferState.BlockAlign, *PlaybackThread);
    SoundBufferState.Stop();
}

void TDXAudioOut::RestartBuffer()
{
    std::lock_guard lock(deviceLock_);
    // Only while a buffer exists and a playback runs; deviceLock_ keeps Prepare from swapping the
    // buffer at the same time.
    if (SoundBufferState.Buffer && Playing)
        SoundBufferState.Play();
}

} // namespace audio
