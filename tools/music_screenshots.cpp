// Renders the main screen in music mode at 1920 x 1080: a song with a
// Korean title and a JPEG cover in its tag, in album-art mode 1 (the cover
// fills the screen) and mode 4 (small cover with its reflection over the
// background), and a FLAC song whose cover is its PICTURE block with its
// reflection, into PNG files.
//
//   music_screenshots [OUTPUT_FOLDER]     (default: ./screenshots)
#include "platform/Monitors.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "synthetic_photo.h"
#include "toolkit/Fonts.h"
#include "ScreenshotSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>

namespace {

using screenshots::UseOffscreenMonitor;

// An album cover as a label prints it: a picture with the album's name.
QByteArray CoverJpeg()
{
    QImage cover = SyntheticPhoto(QSize(600, 600), 1);
    QPainter p(&cover);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("NanumGothic"), 56, QFont::Bold);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 230));
    p.drawText(QRect(40, 40, 520, 120), Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8("여름밤"));
    font.setPointSize(22);
    font.setBold(false);
    p.setFont(font);
    p.drawText(QRect(40, 130, 520, 60), Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8("한강 트리오"));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    cover.save(&buffer, "JPEG", 90);
    return bytes;
}

QByteArray BigEndian32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray Frame(const char* id, const QByteArray& data)
{
    return QByteArray(id) + BigEndian32(quint32(data.size())) + QByteArray(2, '\0') + data;
}

// UTF-16 text with its byte-order mark, as taggers write Korean.
QByteArray TextFrame(const char* id, const QString& text)
{
    QByteArray data(1, '\x01');
    data += "\xFF\xFE";
    data += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    data += QByteArray(2, '\0');
    return Frame(id, data);
}

// An ID3v2.3 tag with title, artist and a front cover, then silent frames.
QByteArray TaggedSong(const QString& title, const QString& artist, const QByteArray& jpeg)
{
    QByteArray apic(1, '\0');
    apic += "image/jpeg";
    apic += '\0';
    apic += '\x03';
    apic += '\0';
    apic += jpeg;
    const QByteArray body = TextFrame("TIT2", title) + TextFrame("TPE1", artist) + Frame("APIC", apic);
    QByteArray header("ID3\x03\x00\x00", 6);
    const quint32 size = quint32(body.size());
    for (int shift : { 21, 14, 7, 0 })
        header += char((size >> shift) & 0x7F);
    QByteArray frame(417, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    return header + body + frame.repeated(2000);
}

// A FLAC song made by the ffmpeg tool: Vorbis comments and the cover as its
// PICTURE block.
bool WriteFlacSong(const QString& path, const QString& title, const QString& artist, const QByteArray& jpeg)
{
    const QString coverPath = path + QStringLiteral(".jpg");
    QFile cover(coverPath);
    if (!cover.open(QIODevice::WriteOnly) || cover.write(jpeg) != jpeg.size())
        return false;
    cover.close();
    QProcess tool;
    tool.start(QStringLiteral("ffmpeg"),
               { "-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo:d=20", "-i", coverPath, "-map", "0:a",
                 "-map", "1:v", "-c:v", "copy", "-disposition:v", "attached_pic", "-metadata", "title=" + title,
                 "-metadata", "artist=" + artist, "-c:a", "flac", path });
    const bool made = tool.waitForFinished(60000) && tool.exitCode() == 0;
    QFile::remove(coverPath);
    return made;
}

int failures = 0;

void Shoot(const QString& folder, const QString& file, int albumArtMode, bool reflection, const QString& songs,
           const QString& pictures)
{
    QTemporaryDir appFolder;
    TSettings record {};
    SetDefaultSettings(record);
    record.AudioFolder.Set(songs);
    record.ShowAlbumArt = -1;
    record.AlbumArtMode = albumArtMode;
    record.Reflection = reflection ? -1 : 0;
    record.ShowFolderBackground = albumArtMode >= 3 ? -1 : 0;
    record.BackgroundImageFolder.Set(pictures);
    record.AudioRepeatMode = 2;
    if (!WriteSettings(record, appFolder.path() + QStringLiteral("/Kivora.ini")))
        std::fprintf(stderr, "music_screenshots: settings not written\n");

    TfrmKivora mainScreen(appFolder.path());
    mainScreen.FormActivate();
    mainScreen.StartMusic();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300)
        QApplication::processEvents();

    QImage screen(mainScreen.size(), QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::black);
    mainScreen.render(&screen);
    const QString path = folder + QLatin1Char('/') + file;
    // Beside the whole screen, the small cover and its surroundings at full size.
    QRect detail;
    for (QWidget* art : { static_cast<QWidget*>(mainScreen.AdvReflectionImage1), static_cast<QWidget*>(mainScreen.imgAlbumArt) })
        if (!art->isHidden() && art->width() < mainScreen.width())
            detail = art->geometry().adjusted(-60, -60, 60, 60).intersected(screen.rect());
    QString detailPath = path;
    detailPath.replace(QLatin1String(".png"), QLatin1String("-detail.png"));
    if (screen.save(path, "PNG") && (detail.isEmpty() || screen.copy(detail).save(detailPath, "PNG"))) {
        std::printf("%s\n", qPrintable(path));
    } else {
        std::fprintf(stderr, "music_screenshots: could not write %s\n", qPrintable(path));
        ++failures;
    }
    mainScreen.SetScreenMode(0);
}

} // namespace

int main(int argc, char** argv)
{
    const QString folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots")).absolutePath();
    QDir().mkpath(folder);
    UseOffscreenMonitor(folder);
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8("나리온"));
    toolkit::InstallFontSubstitutions();

    QTemporaryDir songs, pictures;
    QFile song(songs.filePath(QStringLiteral("01 여름밤.mp3")));
    if (!song.open(QIODevice::WriteOnly)
        || song.write(TaggedSong(QString::fromUtf8("여름밤의 꿈"), QString::fromUtf8("한강 트리오"), CoverJpeg())) < 0)
        return 1;
    song.close();
    SyntheticPhoto(QSize(1920, 1080), 0).save(pictures.filePath(QStringLiteral("a.jpg")), "JPEG", 85);

    // A title longer than the strip has room for.
    QTemporaryDir longSongs;
    QFile longSong(longSongs.filePath(QStringLiteral("02.mp3")));
    if (!longSong.open(QIODevice::WriteOnly)
        || longSong.write(TaggedSong(QString::fromUtf8("비 오는 날 창가에 앉아 오래된 편지를 다시 읽는 밤의 노래 (2024 리마스터)"),
                                     QString::fromUtf8("한강 트리오와 친구들"), CoverJpeg())) < 0)
        return 1;
    longSong.close();

    QTemporaryDir flacSongs;
    if (!WriteFlacSong(flacSongs.filePath(QStringLiteral("03 가을.flac")), QString::fromUtf8("가을 편지"),
                       QString::fromUtf8("한강 트리오"), CoverJpeg()))
        return 1;

    Shoot(folder, QStringLiteral("music_mode1.png"), 1, false, songs.path(), pictures.path());
    Shoot(folder, QStringLiteral("music_flac_reflection.png"), 2, true, flacSongs.path(), pictures.path());
    Shoot(folder, QStringLiteral("music_long_title.png"), 3, false, longSongs.path(), pictures.path());
    Shoot(folder, QStringLiteral("music_mode4_reflection.png"), 4, true, songs.path(), pictures.path());
    return failures == 0 ? 0 : 1;
}
