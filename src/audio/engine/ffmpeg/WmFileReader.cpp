/*
 * Opens a byte stream through FFmpeg and serves decoded PCM, format, length, tags and an attached
 * picture. Before opening, ReadHead and IsProtectedAsf look for a content-encryption object, and
 * FormatAfterTags may name the format from the bytes after leading ID3v2 tags. The container is
 * then tried at byte 0 and again at byte 30. The best audio stream gets a PacketDecoder whose
 * output shape comes from ChooseOutputFormat, and GetNextSample and SetRange work through that
 * decoder and container. Close releases decoder, container and I/O in that order and resets the
 * public fields.
 */
#include "audio/engine/ffmpeg/WmFileReader.h"

#include "base/Stream.h"
#include "text/CodePage.h"

extern "C" {
}

#include <QStringDecoder>

#include <cstring>

namespace audio::ffmpeg {

namespace {

constexpr std::uint8_t kAsfHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                         0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr std::uint8_t kAsfContentEncryption[16] = {0xFB, 0xB3, 0x11, 0x22, 0x23, 0xBD, 0xD2, 0x11,
                                                    0xB4, 0xB7, 0x00, 0xC0, 0x4F, 0xB6, 0xBD, 0x7F};
constexpr std::uint8_t kAsfExtendedContentEncryption[16] = {0x14, 0xE6, 0x8A, 0x29, 0x22, 0x26, 0x17, 0x4C,
                                                            0xB9, 0x35, 0xDA, 0xE0, 0x7E, 0xE9, 0x28, 0x9C};
constexpr std::int64_t kMaxAsfHeader = 1 << 20;

// Reads the eight bytes starting at at as a little-endian value, shifting in from the highest byte
// down. The caller keeps at + 8 within b.
std::uint64_t Le64(const QByteArray& b, qsizetype at)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

} // namespace

// A name missing from the table is passed through unchanged, so FFmpeg's own key names work too.
const char* MetadataKey(const char* attribute)
{
    static const struct { const char* Attribute; const char* Key; } kMap[] = {
        {"Title", "title"},       {"Author", "artist"}, {"WM/AlbumTitle", "album"}, {"WM/Genre", "genre"},
        {"WM/Track", "track"},    {"WM/Year", "date"},  {"Copyright", "copyright"},
    };
    for (const auto& m : kMap)
        if (std::strcmp(m.Attribute, attribute) == 0)
            return m.Key;
    return attribute;
}

namespace {

// Returns the 30-byte start of the ASF header followed by the rest of the header object, capped at
// kMaxAsfHeader bytes. It is empty when the stream does not begin with kAsfHeader. A short read
// keeps only the bytes actually read. Example: a size of 5000 asks for 4970 more bytes.
QByteArray ReadHead(base::Stream& stream, std::int64_t origin)
{
    QByteArray head(30, '\0');
    stream.Seek(origin, base::SeekOrigin::Begin);
    if (!stream.ReadExact(head.data(), head.size()) || std::memcmp(head.constData(), kAsfHeader, 16) != 0)
        return {};
    const std::uint64_t size = Le64(head, 16);
    // Bytes 16 to 23 hold the header object's size. A size of 30 or less leaves nothing beyond the
    // fixed part.
    if (size <= 30)
        return head;
    const qsizetype rest = static_cast<qsizetype>(std::min<std::uint64_t>(size, kMaxAsfHeader) - 30);
    head.resize(30 + rest);
    const std::int64_t got = stream.Read(head.data() + 30, rest);
    head.resize(30 + static_cast<qsizetype>(std::max<std::int64_t>(got, 0)));
    return head;
}

// With no file name FFmpeg tells the format by content alone, and a long
// ID3v2 tag (a large cover) makes it read and test a megabyte of picture
// before giving up. The bytes after the tags tell the format at once; FFmpeg
// then reads the tags themselves from the start as usual. Null when there is
// no tag or the bytes after it do not tell.
const AVInputFormat* FormatAfterTags(base::Stream& stream, std::int64_t origin)
{
    constexpr int kMaxTags = 4; // some files carry a tag in front of another
    constexpr int kProbeBytes = 16384;
    std::int64_t at = origin;
    for (int i = 0; i < kMaxTags; ++i) {
        unsigned char h[10];
        stream.Seek(at, base::SeekOrigin::Begin);
        if (!stream.ReadExact(h, sizeof h) || std::memcmp(h, "ID3", 3) != 0 || h[3] < 2 || h[3] > 4
            || ((h[6] | h[7] | h[8] | h[9]) & 0x80))
            break;
        // The tag size uses 7 bits per byte; the top bits were checked above. Example: bytes 0 0 2
        // 1 give 2*128+1 = 257 bytes after the 10-byte header. A version 4 tag with flag 0x10 adds
        // 10 more bytes.
        const std::int64_t size = std::int64_t(h[6]) << 21 | h[7] << 14 | h[8] << 7 | h[9];
        at += 10 + size + (h[3] == 4 && (h[5] & 0x10) ? 10 : 0);
    }
    if (at == origin)
        return nullptr;
    // Zero bytes of AVPROBE_PADDING_SIZE follow the data, as FFmpeg's probe expects.
    QByteArray probe(kProbeBytes + AVPROBE_PADDING_SIZE, '\0');
    stream.Seek(at, base::SeekOrigin::Begin);
    std::int64_t got = 0;
    while (got < kProbeBytes) {
        const std::int64_t n = stream.Read(probe.data() + got, kProbeBytes - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (got == 0)
        return nullptr;
    AVProbeData data {};
    data.filename = "";
    data.buf = reinterpret_cast<unsigned char*>(probe.data());
    data.buf_size = static_cast<int>(got);
    // A detection must score above AVPROBE_SCORE_RETRY to be accepted. A weaker guess gives null,
    // and avformat_open_input then probes as usual.
    int score = AVPROBE_SCORE_RETRY;
    return fflib::av_probe_input_format2(&data, 1, &score);
}

} // namespace

// Walks the header's child objects, each a 16-byte GUID followed by an 8-byte little-endian size.
// The walk starts at byte 30 and stops at the header size or the bytes read, whichever is smaller.
bool IsProtectedAsf(const QByteArray& head)
{
    if (head.size() < 30 || std::memcmp(head.constData(), kAsfHeader, 16) != 0)
        return false;
    const std::uint64_t end = std::min<std::uint64_t>(Le64(head, 16), static_cast<std::uint64_t>(head.size()));
    std::uint64_t at = 30;
    while (at + 24 <= end) {
        const char* guid = head.constData() + at;
        if (std::memcmp(guid, kAsfContentEncryption, 16) == 0 || std::memcmp(guid, kAsfExtendedContentEncryption, 16) == 0)
            return true;
        const std::uint64_t size = Le64(head, static_cast<qsizetype>(at + 16));
        if (size < 24 || size > end - at) // damaged: a size that would wrap or overrun
            return false;
        at += size;
    }
    return false;
}

// Text with a character above U+00FF cannot be Latin-1 bytes and is kept, and pure ASCII needs no
// repair. Otherwise the code page 949 reading wins only when it has no U+FFFD and at least one
// Hangul syllable (U+AC00 to U+D7A3).
QString RepairLegacyText(const QString& text)
{
    bool high = false;
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return text;
        high = high || c.unicode() >= 0x80;
    }
    if (!high)
        return text;
    const QString korean = text::FromCodePage949(text.toLatin1());
    bool hangul = false;
    for (QChar c : korean) {
        if (c.unicode() == 0xFFFD)
            return text;
        hangul = hangul || (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3);
    }
    return hangul ? korean : text;
}

QString MetadataText(const char* value, bool utf8Tags)
{
    const QByteArray bytes(value);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Valid UTF-8 from other formats still goes through the repair, where Latin-1-range text is
    // tested as code page 949.
    if (!utf8.hasError() && utf8Tags)
        return text;
    // FFmpeg hands ID3v1 fields over as the raw bytes of the file; read as
    // Latin-1 they take the same repair as legacy ID3v2 text.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return RepairLegacyText(text);
}

bool HasUtf8Tags(const char* formatName)
{
    if (!formatName)
        return false;
    // Names are compared whole against FFmpeg's format name, which for MP4 and Matroska lists
    // several names in one string.
    static const char* const kUtf8Formats[] = { "flac", "ogg", "mov,mp4,m4a,3gp,3g2,mj2", "wv", "ape", "matroska,webm" };
    for (const char* name : kUtf8Formats)
        if (std::strcmp(name, formatName) == 0)
            return true;
    return false;
}

WmFileReader::WmFileReader() = default;

WmFileReader::~WmFileReader()
{
    Close();
}

bool WmFileReader::OpenContainer(base::Stream& stream, std::int64_t origin)
{
    // Protection is judged from byte 0 only, once, before either container attempt.
    Protected = IsProtectedAsf(ReadHead(stream, origin));
    const AVInputFormat* format = FormatAfterTags(stream, origin);
    // A null format lets avformat_open_input probe the content itself.
    io_ = std::make_unique<StreamIo>(stream, origin); // moves the stream back to origin
    AVFormatContext* ctx = fflib::avformat_alloc_context();
    if (!ctx) {
        io_.reset();
        return false;
    }
    ctx->pb = io_->Context();
    // The custom I/O flag keeps FFmpeg from closing pb, which belongs to io_.
    ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (fflib::avformat_open_input(&ctx, nullptr, format, nullptr) < 0) { // frees ctx on failure
        io_.reset();
        return false;
    }
    container_.reset(ctx);
    // The container is released before io_, since it reads through io_'s context.
    if (fflib::avformat_find_stream_info(ctx, nullptr) < 0) {
        container_.reset();
        io_.reset();
        return false;
    }
    return true;
}

bool WmFileReader::Open(base::Stream& stream, bool highPrecision, int channelCode)
{
    Close();
    if (!LoadFfmpeg())
        return false;
    // The second attempt treats byte 30 as the start, skipping 30 leading bytes.
    if (!OpenContainer(stream, 0) && !OpenContainer(stream, 30))
        return false;
    AVFormatContext* ctx = container_.get();
    const int index = fflib::av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index >= 0) {
        auto decoder = std::make_unique<PacketDecoder>();
        const AVCodecParameters* par = ctx->streams[index]->codecpar;
        // A stream without a channel count or rate is left undecoded. Open still returns true with
        // AudioFound false.
        if (par->ch_layout.nb_channels > 0 && par->sample_rate > 0 && decoder->Open(ctx, index)) {
            const AVCodecContext* codec = decoder->Codec();
            const PcmFormat format = ChooseOutputFormat(codec->ch_layout.nb_channels, codec->sample_rate,
                                                        codec->sample_fmt, highPrecision, channelCode);
            decoder->SetOutput(format);
            decoder_ = std::move(decoder);
            AudioFound = true;
            OutputNumber = index;
            Channels = static_cast<std::uint32_t>(format.Channels);
            SampleRate = static_cast<std::uint32_t>(format.SampleRate);
            Bits = static_cast<std::uint32_t>(format.Bits);
        }
    }
    if (AudioFound) {
        const AVStream* audio = ctx->streams[OutputNumber];
        // Frames is set only when the time base is one over the output rate, so the duration
        // counts sample frames: with 1/44100, a duration of 441000 is 441000 frames.
        if (audio->duration != AV_NOPTS_VALUE && audio->duration > 0 && audio->time_base.num == 1
            && audio->time_base.den == int(SampleRate))
            Frames = audio->duration;
        // Container duration is in microseconds (AV_TIME_BASE), and times 10 gives 100-ns units.
        // Otherwise the stream duration is rescaled from its own time base.
        if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
            Duration = ctx->duration * 10;
        else if (const AVStream* st = ctx->streams[OutputNumber]; st->duration != AV_NOPTS_VALUE && st->duration > 0)
            Duration = fflib::av_rescale_q(st->duration, st->time_base, AVRational {1, 10000000});
    }
    return true;
}

bool WmFileReader::GetNextSample(const std::uint8_t*& data, int& bytes)
{
    return decoder_ && decoder_->Next(data, bytes);
}

void WmFileReader::SetRange(std::int64_t start)
{
    if (!decoder_)
        return;
    // With stream -1, av_seek_frame takes microseconds, so the 100-ns start is divided by 10.
    // Backward seeking lands at or before that time, and Flush then drops the decoder's old
    // frames.
    fflib::av_seek_frame(container_.get(), -1, start / 10, AVSEEK_FLAG_BACKWARD);
    decoder_->Flush();
}

QString WmFileReader::StringAttribute(const char* name) const
{
    if (!container_)
        return {};
    const char* key = MetadataKey(name);
    const AVDictionaryEntry* e = fflib::av_dict_get(container_->metadata, key, nullptr, 0);
    // The container's metadata is searched first and the audio stream's metadata second.
    if (!e && OutputNumber >= 0)
        e = fflib::av_dict_get(container_->streams[OutputNumber]->metadata, key, nullptr, 0);
    return e ? MetadataText(e->value, HasUtf8Tags(container_->iformat ? container_->iformat->name : nullptr)) : QString();
}

QByteArray WmFileReader::AttachedPicture() const
{
    if (!container_)
        return {};
    for (unsigned i = 0; i < container_->nb_streams; ++i) {
        const AVStream* st = container_->streams[i];
        // The first stream marked as an attached picture with data wins, and its bytes are copied
        // into the result.
        if ((st->disposition & AV_DISPOSITION_ATTACHED_PIC) && st->attached_pic.data && st->attached_pic.size > 0)
            return QByteArray(reinterpret_cast<const char*>(st->attached_pic.data), st->attached_pic.size);
    }
    return {};
}

void WmFileReader::Close()
{
    // Decoder, then container, then I/O: each one uses the one released after it.
    decoder_.reset();
    container_.reset();
    io_.reset();
    OutputNumber = -1;
    AudioFound = false;
    Protected = false;
    Channels = SampleRate = Bits = 0;
    Duration = 0;
    Frames = 0;
}

} // namespace audio::ffmpeg
