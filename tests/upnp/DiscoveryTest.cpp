// Searching the home network, inside this program's own network namespace
// (OwnNetwork.cpp), where loopback carries the multicast: nothing is sent
// while the search is off; on, MiniDLNA is found and shows as a drive row.
#include "../dialogs/ModalScript.h"
#include "ServerFixture.h"
#include "dialogs/touch_FolderFiles.h"
#include "platform/Drives.h"
#include "platform/Monitors.h"

#include <QNetworkInterface>
#include <QUdpSocket>

namespace {

// Listens where SSDP searches go and counts them.
class SearchListener {
public:
    // Binds UDP 1900 on every IPv4 address with ShareAddress and ReuseAddressHint, so another
    // socket already on that port does not make the bind fail. It then joins the SSDP group on
    // loopback. Because of the short-circuit &&, the join is skipped when the bind fails, and
    // bound_ is true only if both steps succeed.
    SearchListener()
    {
        bound_ = socket_.bind(QHostAddress::AnyIPv4, 1900, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)
            && socket_.joinMulticastGroup(QHostAddress("239.255.255.250"), QNetworkInterface::interfaceFromName("lo"));
    }
    bool Bound() const { return bound_; }
    // Drains every queued datagram and counts those beginning "M-SEARCH". Any other datagram is
    // read and dropped. searches_ is never reset, so the result is a running total across calls.
    int Searches()
    {
        while (socket_.hasPendingDatagrams()) {
            // Sized to the pending datagram so that readDatagram takes the whole datagram into the
            // buffer.
            QByteArray datagram(int(socket_.pendingDatagramSize()), '\0');
            socket_.readDatagram(datagram.data(), datagram.size());
            if (datagram.startsWith("M-SEARCH"))
                ++searches_;
        }
        return searches_;
    }

private:
    QUdpSocket socket_;
    bool bound_ = false;
    int searches_ = 0;
};

// Stands in for the volume list, so the drive rows are "/" plus the servers, whatever the machine
// has mounted.
QStringList OnlyRoot() { return { QStringLiteral("/") }; }

TEST(Discovery, OffSendsNothingOnSearches)
{
    ASSERT_EQ(OwnNetworkFailure(), "");
    SearchListener listener;
    ASSERT_TRUE(listener.Bound());
    upnp::MediaServers servers;
    // The predicate is never true, so this just waits the full 1500 ms, giving any unwanted search
    // time to arrive before the count is checked.
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(listener.Searches(), 0) << "a search was sent while discovery is off";
    servers.SetDiscovery(true);
    // Searches() is polled while pumping, so the first M-SEARCH seen within 8 s ends the wait.
    EXPECT_TRUE(PumpUntil([&] { return listener.Searches() > 0; }, 8000)) << "no search once discovery is on";
}

TEST(Discovery, FoundServerIsADriveRowUntilTheSearchIsTurnedOff)
{
    ASSERT_EQ(OwnNetworkFailure(), "");
    MiniDlna server;
    ASSERT_TRUE(MakeLibrary(server.MediaDir()));
    ASSERT_TRUE(server.Start());
    upnp::MediaServers servers;
    servers.SetDiscovery(true);
    // Discovery runs over multicast on loopback; up to 15 s is allowed for the server to be found.
    ASSERT_TRUE(PumpUntil([&] { return servers.Find(MiniDlna::Udn).has_value(); }, 15000)) << "MiniDLNA not discovered";
    EXPECT_EQ(servers.Find(MiniDlna::Udn)->FriendlyName, QString::fromUtf8("거실 NAS"));

    FillMonitorTable();
    upnp::SetHomeServers(&servers);
    TfrmTouchFolderFiles::Volumes = OnlyRoot;
    FolderFiles = {};
    FolderFiles.FontName = QStringLiteral("NanumGothic");
    FolderFiles.BrowseMode = 2;
    FolderFiles.StartFolder = QStringLiteral("/");
    TfrmTouchFolderFiles form;
    QStringList withSearch, withoutSearch;
    PrepareToShow(form);
    // The script runs at time 0 while the form is shown modally, and it closes the form itself.
    // 20000 ms is the cap for the whole run.
    RunModal(form, { { 0, [&] {
                          form.ListDrives();
                          for (const auto& r : form.Rows())
                              withSearch << r.Text;
                          servers.SetDiscovery(false);
                          // The rows follow the list while the drives show.
                          PumpUntil([&] { return servers.Servers().empty() && form.Rows().size() == 1; }, 3000);
                          for (const auto& r : form.Rows())
                              withoutSearch << r.Text;
                          form.Close();
                      } } },
             20000);
    // The globals are put back before the expectations, so later tests get the real volumes and no
    // home servers.
    upnp::SetHomeServers(nullptr);
    TfrmTouchFolderFiles::Volumes = MountedVolumes;
    EXPECT_EQ(withSearch, QStringList({ "[ / ]", QString::fromUtf8("[ 거실 NAS ]") }));
    EXPECT_EQ(withoutSearch, QStringList({ "[ / ]" }));
}

} // namespace
