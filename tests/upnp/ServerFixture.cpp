/*
 * Builds the test's media library on disk and walks a media server's container tree by title.
 * MakeLibrary creates the Music, Pictures and Video folders and writes a tagged MP3 through the
 * music fixtures, a WAV with metadata and an MP4 through the ffmpeg tool, plus a text file, two
 * JPEGs and an SRT; it stops with false at the first step that fails. ContainerPath browses down
 * from root id "0", one title per level, and returns the full id chain, or an empty list as soon
 * as a title is not found.
 */
#include "ServerFixture.h"

#include "../music/MusicFixtures.h"
#include "FfmpegTool.h"

#include <QDir>
#include <QFile>
#include <QImage>

// The one server shared by a ServerSuite test suite, created in SetUpTestSuite and deleted in
// TearDownTestSuite.
MiniDlna* ServerSuite::server_ = nullptr;

bool MakeLibrary(const QString& mediaDir)
{
    const QString jazz = mediaDir + QString::fromUtf8("/Music/재즈");
    if (!QDir().mkpath(jazz) || !QDir().mkpath(mediaDir + "/Pictures") || !QDir().mkpath(mediaDir + "/Video"))
        return false;
    using musictest::Codec;
    if (!musictest::WriteSong(jazz + "/1.mp3", { Codec::Mp3, 500, 0.4, QString::fromUtf8("사랑"), QString::fromUtf8("가수"), {}, {},
                                                 QString::fromUtf8("앨범") }))
        return false;
    if (!RunFfmpegTool({ "-f", "lavfi", "-i", "sine=frequency=1000:duration=0.4", "-ar", "44100", "-ac", "2", "-metadata",
                         QString::fromUtf8("title=바다"), "-metadata", QString::fromUtf8("artist=물결"), "-metadata",
                         QString::fromUtf8("album=파도"), jazz + "/2.wav" }))
        return false;
    QFile text(mediaDir + "/Music/readme.txt");
    if (!text.open(QIODevice::WriteOnly) || text.write("not media\n") < 0)
        return false;
    text.close();
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(48, 64, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // The two pictures differ in colour and in orientation; ServerMediaTest expects the centre
    // pixel shown to be pure red or pure blue.
    if (!red.save(mediaDir + "/Pictures/red.jpg") || !blue.save(mediaDir + "/Pictures/blue.jpg"))
        return false;
    QFile srt(mediaDir + "/Video/clip.srt");
    // This cue's text is what the video tests look for, both in the subtitle handed over and in
    // the text the video window shows.
    if (!srt.open(QIODevice::WriteOnly) || srt.write("1\n00:00:00,000 --> 00:00:01,000\n안녕\n") < 0)
        return false;
    srt.close();
    return RunFfmpegTool({ "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=1", "-f", "lavfi", "-i",
                           "sine=frequency=700:duration=1", "-c:v", "mpeg4", "-c:a", "aac",
                           "-shortest", mediaDir + "/Video/clip.mp4" });
}

QStringList ContainerPath(upnp::MediaServers& servers, const QStringList& titles)
{
    QStringList ids { "0" };
    for (const QString& title : titles) {
        // Each step browses the container found at the step before, so titles must be listed from
        // the root down.
        const upnp::BrowseResult r = upnp::BrowseAndWait(servers, MiniDlna::Udn, ids.last());
        QString found;
        for (const upnp::ServerEntry& e : r.Entries) {
            // When several containers share a title, the last one listed wins, because found is
            // overwritten.
            if (e.Container && e.Title == title)
                found = e.Id;
        }
        if (found.isEmpty())
            return {};
        ids << found;
    }
    return ids;
}
