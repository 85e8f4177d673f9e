#pragma once
// A MiniDLNA serving a small library made by the test, and the program's
// media server list pointed at it by its description address.
#include "MiniDlna.h"
#include "OwnNetwork.h"
#include "upnp/MediaServers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Runs the event loop until done() holds or ms passed; returns done().
inline bool PumpUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}

// The library every test of a suite browses:
//   Music/재즈/1.mp3  a 500 Hz tone tagged 사랑 / 가수 / 앨범
//   Music/재즈/2.wav  a 1000 Hz tone; the server reads its RIFF INFO (바다 / 물결 / 파도), the player does not
//   Music/readme.txt  no media
//   Pictures/red.jpg, Pictures/blue.jpg (MiniDLNA serves JPEG pictures only)
//   Video/clip.mp4 with clip.srt beside it
bool MakeLibrary(const QString& mediaDir);

// The container ids from the root ("0") down through the titles.
QStringList ContainerPath(upnp::MediaServers& servers, const QStringList& titles);

class ServerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(OwnNetworkFailure(), "");
        server_ = new MiniDlna;
        ASSERT_TRUE(MakeLibrary(server_->MediaDir()));
        ASSERT_TRUE(server_->Start()) << server_->Log().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }

    // The program's server list with the suite's server in it.
    void Connect(upnp::MediaServers& servers)
    {
        servers.AddServerAt(server_->DescriptionUrl());
        ASSERT_TRUE(PumpUntil([&] { return servers.Find(MiniDlna::Udn).has_value(); }))
            << "MiniDLNA not found at " << server_->DescriptionUrl().toStdString();
    }

    static MiniDlna* server_;
};
