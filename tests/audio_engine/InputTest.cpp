// The read cycle of the input base classes, driven through a generated signal.
#include "SignalInput.h"

#include "audio/engine/AuException.h"
#include "audio/engine/AuFileStream.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

using namespace audio;

namespace {

// Everything GetData hands out until it yields nothing (or Limit bytes).
QByteArray Drain(TAuInput& in, std::uint32_t Ask = 4096, std::int64_t Limit = 1 << 24)
{
    QByteArray out;
    for (;;) {
        // The request size is reset on each pass because GetData writes back the size it delivers.
        // A size of 0 marks the end.
        std::uint8_t* p = nullptr;
        std::uint32_t n = Ask;
        in.GetData(p, n);
        if (n == 0)
            return out;
        EXPECT_NE(p, nullptr);
        out.append(reinterpret_cast<const char*>(p), n);
        // Limit stops a looping input. It is checked after appending, so the result can exceed
        // Limit by up to one piece.
        if (out.size() >= Limit)
            return out;
    }
}

} // namespace

TEST(AuInput, ReadCycleDeliversTheWholeSignalAndCloses)
{
    // 2 channels of 16 bits is 4 bytes a frame, so 10000 frames is 40000 bytes. That is 0.23 s,
    // which the whole-second Seconds holds as 0.
    TSignalIn in(2, 16, 44100, 10000);
    in.Chunk = 3000;
    in.BeginRead();
    EXPECT_EQ(in.FrameSize, 4);
    EXPECT_EQ(in.FrameTotal, 10000);
    EXPECT_EQ(in.Seconds, 0);
    EXPECT_TRUE(in.Reading);
    const QByteArray got = Drain(in, 4096);
    EXPECT_EQ(got, TSignalIn::Expected(40000));
    EXPECT_EQ(in.ReadPosition, 40000);
    EXPECT_TRUE(in.Exhausted);
    in.EndRead();
    EXPECT_FALSE(in.Reading);
    EXPECT_EQ(in.OpenCount, 0);
}

TEST(AuInput, StartAndEndSampleClipTheCycle)
{
    struct Case {
        std::int64_t start, end, wantFrames;
    };
    // Mono 16-bit at 8000 Hz with 1000 frames. EndSample -1 means the last frame, and the end is
    // inclusive: 100..999 gives 900 frames, 0..499 and 250..749 give 500, and 5000 is clipped to
    // 999, leaving 990.
    for (const Case c : {Case{100, -1, 900}, Case{0, 499, 500}, Case{250, 749, 500}, Case{10, 5000, 990}}) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        TSignalIn in(1, 16, 8000, 1000);
        in.StartSample = c.start;
        in.EndSample = c.end;
        in.BeginRead();
        EXPECT_EQ(in.FrameTotal, c.wantFrames);
        EXPECT_EQ(in.TotalBytes, c.wantFrames * 2);
        // Odd request sizes must not let a byte past EndSample through.
        EXPECT_EQ(Drain(in, 333), TSignalIn::Expected(c.wantFrames * 2, c.start * 2));
        in.EndRead();
        // Ending the cycle sets the clip back to the whole source.
        EXPECT_EQ(in.StartSample, 0);
        EXPECT_EQ(in.EndSample, -1);
    }
}

TEST(AuInput, LoopRestartsWithoutAGap)
{
    for (bool seekable : {true, false}) {
        SCOPED_TRACE(seekable ? "seekable" : "reopened");
        // Ten seconds' worth of pieces is not needed: 5000 bytes is two and a half laps, so the
        // boundary is crossed twice.
        TSignalIn in(2, 8, 8000, 1000); // 2000 bytes a lap
        in.CanSeek = seekable;
        in.Loop = true;
        in.Chunk = 700;
        in.BeginRead();
        const QByteArray got = Drain(in, 512, 5000);
        const QByteArray lap = TSignalIn::Expected(2000);
        EXPECT_EQ(got.left(5000), (lap + lap + lap).left(5000));
        if (!seekable) {
            // Without seeking, each restart reopens the source: one open for the start plus two
            // for the laps gives at least 3.
            EXPECT_GE(in.Opens, 3);
        }
        in.EndRead();
    }
}

TEST(AuInput, ReadFromInputFillsAcrossPiecesAndReportsTheEnd)
{
    TSignalIn in(1, 8, 8000, 1000);
    // A 96-byte chunk makes one 700-byte read span several pieces. The 1000-byte source then
    // yields 700 bytes with no end, and 300 bytes with the end.
    in.Chunk = 96;
    in.BeginRead();
    std::vector<char> buffer(700);
    bool end = true;
    EXPECT_EQ(ReadFromInput(in, buffer.data(), 700, end), 700u);
    EXPECT_FALSE(end);
    EXPECT_EQ(QByteArray(buffer.data(), 700), TSignalIn::Expected(700));
    EXPECT_EQ(ReadFromInput(in, buffer.data(), 700, end), 300u);
    EXPECT_TRUE(end);
    in.EndRead();
}

TEST(AuInput, SeekAndJumpMoveByFramesAndClamp)
{
    // 1000 frames of 4 bytes at 1000 Hz is 4000 bytes.
    TSignalIn in(2, 16, 1000, 1000); // 4000 bytes
    in.BeginRead();
    ASSERT_TRUE(in.Seek(500));
    EXPECT_EQ(in.ReadPosition, 2000);
    // Reading 4 bytes at byte 2200 (frame 550) then moves the position to frame 551.
    in.Jump(50); // 5 % of 1000 frames forward
    EXPECT_EQ(in.ReadPosition, 550 * 4);
    std::uint8_t* p = nullptr;
    std::uint32_t n = 4;
    in.GetData(p, n);
    ASSERT_EQ(n, 4u);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(p), 4), TSignalIn::Expected(4, 550 * 4));
    // 551 + 900 frames passes the last frame and is clamped to 4000 bytes. Going back 2000 frames
    // is clamped to 0.
    in.Jump(900);
    EXPECT_EQ(in.ReadPosition, 4000); // clamped to the end
    in.Jump(-2000);
    EXPECT_EQ(in.ReadPosition, 0);
    EXPECT_FALSE(in.Seek(1001)); // past the last frame
    in.EndRead();

    // Outside a cycle a seek becomes the next cycle's start.
    ASSERT_TRUE(in.Seek(250));
    EXPECT_EQ(in.StartSample, 250);
    in.BeginRead();
    EXPECT_EQ(in.FrameTotal, 750);
    EXPECT_EQ(Drain(in).left(8), TSignalIn::Expected(8, 1000));
    in.EndRead();

    TSignalIn live(2, 16, 1000, 1000);
    live.Live = true;
    // A live source refuses seeks and ignores jumps, so its position stays at 0.
    live.BeginRead();
    EXPECT_FALSE(live.Seek(10));
    live.Jump(50);
    EXPECT_EQ(live.ReadPosition, 0);
    live.EndRead();
}

TEST(AuInput, LengthGettersOpenTheSource)
{
    // The length getters open the source when asked, and a new file name closes it again.
    TSignalIn in(2, 16, 44100, 44100 * 3 + 22050); // 3.5 s
    EXPECT_EQ(in.TotalTime(), 4);                  // halves to even
    EXPECT_EQ(in.TotalSamples(), 44100 * 3 + 22050);
    EXPECT_EQ(in.OpenCount, 1);
    in.SetFileName(QStringLiteral("other"));
    EXPECT_EQ(in.OpenCount, 0); // a new name closes the source
    EXPECT_EQ(in.Channels(), 2u);
    EXPECT_EQ(in.OpenCount, 1);

    TSignalIn live(2, 16, 44100, 0);
    live.Live = true;
    // A live source has no known length and reports -1.
    EXPECT_EQ(live.TotalSamples(), -1);
}

TEST(AuInput, UnplayableSourceIsASilentCycleOfLengthZero)
{
    TSignalIn in(2, 16, 44100, 1000);
    // An unplayable source reports 8-bit mono at 8000 Hz and a length of zero, so a cycle delivers
    // nothing.
    in.Unplayable = true;
    in.BeginRead();
    EXPECT_EQ(in.BitsPerSample(), 8u);
    EXPECT_EQ(in.SampleRate(), 8000u);
    EXPECT_EQ(in.Channels(), 1u);
    EXPECT_EQ(in.TotalBytes, 0);
    EXPECT_EQ(in.FrameTotal, 0);
    EXPECT_EQ(Drain(in).size(), 0);
    in.EndRead();
}

TEST(AuInput, ReadCycleErrors)
{
    TSignalIn in(2, 16, 44100, 1000);
    in.BeginRead();
    try {
        // A second BeginRead inside an open cycle is refused as busy.
        in.BeginRead();
        FAIL() << "no exception";
    } catch (const EAuException& e) {
        EXPECT_EQ(e.Message(), "The component is Busy");
    }
    in.EndRead();

    TSignalIn unnamed(2, 16, 44100, 1000);
    unnamed.SetFileName(QString());
    try {
        unnamed.BeginRead();
        FAIL() << "no exception";
    } catch (const EAuException& e) {
        EXPECT_EQ(e.Message(), "The file name is not assigned");
        // A failed BeginRead leaves the input marked exhausted, and Reset afterwards leaves it not
        // reading.
        EXPECT_TRUE(unnamed.Exhausted);
    }

    // Any error of the source comes back as EAuException with its text.
    TSignalIn broken(2, 16, 44100, 1000);
    broken.OpenError = QStringLiteral("No such file or directory");
    try {
        broken.BeginRead();
        FAIL() << "no exception";
    } catch (const EAuException& e) {
        EXPECT_EQ(e.Message(), "No such file or directory");
        EXPECT_TRUE(broken.Exhausted);
    }
    broken.Reset();
    EXPECT_FALSE(broken.Reading);
}

TEST(AuFileStream, OpensCreatesAndReportsTheSystemMessage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.raw"));
    {
        // The created stream is closed at the end of its scope, so the reader sees all 6 bytes.
        TAuFileStream created(path, TAuFileStream::fmCreate);
        EXPECT_EQ(created.Write("abcdef", 6), 6);
    }
    TAuFileStream reader(path, TAuFileStream::fmOpenRead | TAuFileStream::fmShareDenyWrite);
    EXPECT_EQ(reader.Size(), 6);
    char buf[4] = {};
    EXPECT_EQ(reader.Read(buf, 4), 4);
    EXPECT_EQ(QByteArray(buf, 4), "abcd");
    EXPECT_EQ(reader.Write("x", 1), 0); // opened for reading only

    for (const QString& bad : {dir.filePath(QStringLiteral("missing.wav")), dir.path()}) {
        try {
            TAuFileStream missing(bad, 0x20);
            FAIL() << "opened " << bad.toStdString();
        } catch (const EAuException& e) {
            // The exception carries the system's text for the failure: ENOENT for a missing file
            // and EISDIR for a directory.
            EXPECT_EQ(e.Message(), bad == dir.path() ? std::strerror(EISDIR) : std::strerror(ENOENT));
        }
    }
}
