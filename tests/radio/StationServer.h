#pragma once
// A radio station on 127.0.0.1 for the radio tests: an endless MP3 stream
// with Icecast headers and in-band titles, and stations that go wrong.
#include "LocalHttpServer.h"

#include <QByteArray>
#include <QString>

#include <atomic>

class StationServer {
public:
    StationServer();

    // Two seconds of a loud stereo 44.1 kHz tone as MP3 without tags, made
    // once by the ffmpeg tool; empty when it could not be made.
    static const QByteArray& Mp3();

    // /live     endless, Icecast headers, the title "첫 곡" in the metadata
    //           blocks, "둘째 곡" once TitleChangeBytes have been sent
    // /long     as /live, with a title far wider than a screen
    // /rtl      as /live, its title with a right-to-left override in it
    // /plain    endless without metadata
    // /stall    one second of audio, then silence on an open connection
    // /drop     one second of audio, then the connection closes
    // /once     as /drop the first time, then as /hold
    // /garbage  an audio type with random bytes
    // /html     a web page
    // /hold     accepts and never answers
    // /late     answers as /live after LateMs
    // /list.pls and /list.m3u  playlists whose first entry is /live
    QString Url(const QString& path) const { return server_.Url(path); }
    int Requests() const { return server_.RequestCount(); }

    static constexpr int MetaInterval = 8192;
    std::atomic<qint64> TitleChangeBytes {qint64(1) << 40};
    std::atomic<int> LateMs {1500};

private:
    std::atomic<bool> onceServed_ {false};
    testsupport::LocalHttpServer server_;
};

// Icy metadata block for a title, length byte first.
QByteArray IcyBlock(const QByteArray& title);
