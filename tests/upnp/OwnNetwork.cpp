// The whole test program runs in a network namespace of its own, made before
// main() while it has a single thread: MiniDLNA announces itself by SSDP
// multicast as soon as it starts, and neither that nor the program's own
// search may reach the machine's network. Inside, loopback is up and carries
// multicast, so discovery works between the server and the program here.
#include "OwnNetwork.h"

#include <sched.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::string MakeOwnNetwork()
{
    if (unshare(CLONE_NEWNET) != 0)
        return std::string("unshare(CLONE_NEWNET) failed: ") + std::strerror(errno) + " (the tests need root)";
    const int rc = std::system("ip link set lo up && ip link set lo multicast on && ip route add 239.0.0.0/8 dev lo");
    if (rc != 0)
        return "could not set up loopback in the new network namespace (iproute2 missing?)";
    return {};
}

const std::string g_failure = MakeOwnNetwork();

} // namespace

const std::string& OwnNetworkFailure() { return g_failure; }
