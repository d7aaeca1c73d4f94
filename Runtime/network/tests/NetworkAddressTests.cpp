// The address helpers: the internal addresses over a fixed interface list, the local
// address through the probe setting, the echo packet's checksum, and pings through the
// manager's ping queue and thread.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>

#include "Runtime/network/NetworkAddress.h"
#include "Runtime/network/tests/NetworkTestSupport.h"

namespace {

NetworkAddress::InterfaceEntry IPv4(const char* name, const char* dotted, bool up = true)
{
    NetworkAddress::InterfaceEntry entry;
    entry.name = name;
    entry.up = up;
    inet_pton(AF_INET, dotted, &entry.address);
    return entry;
}

struct InterfaceSeam
{
    explicit InterfaceSeam(std::vector<NetworkAddress::InterfaceEntry> entries, bool fails = false)
    {
        NetworkAddress::SetInterfaceLister([entries, fails](std::vector<NetworkAddress::InterfaceEntry>& out) {
            out = entries;
            return !fails;
        });
    }
    ~InterfaceSeam()
    {
        NetworkAddress::SetInterfaceLister(nullptr);
        NetworkAddress::SetLocalIPProbeAddress("");
    }
};

std::vector<std::string> InternalIPs()
{
    char slots[NetworkAddress::kMaxInternalIPs][NetworkAddress::kIPSlotSize];
    std::memset(slots, 0x7F, sizeof(slots));
    const int count = GetInternalIPs(slots);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(slots[i]);
    // Slots past the count stay zero-filled.
    for (int i = count; i < NetworkAddress::kMaxInternalIPs; ++i)
        for (int b = 0; b < NetworkAddress::kIPSlotSize; ++b)
            EXPECT_EQ(slots[i][b], 0) << i;
    return out;
}

} // namespace

TEST(NetworkAddress, InternalAddressesOverTheInterfaceList)
{
    std::vector<NetworkAddress::InterfaceEntry> eleven;
    std::vector<std::string> firstTen;
    for (int i = 1; i <= 11; ++i) {
        const std::string dotted = "192.0.2." + std::to_string(i);
        eleven.push_back(IPv4("eth", dotted.c_str()));
        if (i <= 10)
            firstTen.push_back(dotted);
    }
    NetworkAddress::InterfaceEntry ipv6 = IPv4("v6", "192.0.2.77");
    ipv6.ipv4 = false;
    NetworkAddress::InterfaceEntry noAddress = IPv4("none", "192.0.2.78");
    noAddress.hasAddress = false;
    struct Case
    {
        const char* what;
        std::vector<NetworkAddress::InterfaceEntry> entries;
        bool fails;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"only the loopback", {IPv4("lo", "127.0.0.1")}, false, {}},
        {"eleven interfaces", eleven, false, firstTen},
        {"loopback, down, other families and no address skipped",
         {IPv4("lo", "127.0.0.1"), IPv4("down", "192.0.2.50", false), ipv6, noAddress, IPv4("eth0", "192.0.2.9")},
         false,
         {"192.0.2.9"}},
        {"listing fails", {IPv4("eth0", "192.0.2.9")}, true, {}},
    };
    for (const Case& c : cases) {
        InterfaceSeam seam(c.entries, c.fails);
        LogCapture log;
        EXPECT_EQ(InternalIPs(), c.expected) << c.what;
        EXPECT_EQ(log.Contains("Error getting interface addresses", 0), c.fails) << c.what;
    }
}

TEST(NetworkAddress, LocalAddressThroughTheProbeOrTheInternalFallback)
{
    {
        InterfaceSeam seam({IPv4("eth0", "192.0.2.9")});
        NetworkAddress::SetLocalIPProbeAddress("127.0.0.1");
        EXPECT_EQ(NetworkPlayer::Internal_GetLocalIP(), "127.0.0.1");
    }
    // A probe that cannot be connected stands for no network at all.
    struct Case
    {
        std::vector<NetworkAddress::InterfaceEntry> entries;
        const char* expected;
    };
    const Case cases[] = {
        {{IPv4("lo", "127.0.0.1"), IPv4("eth0", "192.0.2.9"), IPv4("eth1", "192.0.2.10")}, "192.0.2.9"},
        {{IPv4("lo", "127.0.0.1")}, "0.0.0.0"},
    };
    for (const Case& c : cases) {
        InterfaceSeam seam(c.entries);
        NetworkAddress::SetLocalIPProbeAddress("no route");
        LogCapture log;
        EXPECT_EQ(NetworkPlayer::Internal_GetLocalIP(), c.expected);
        EXPECT_TRUE(log.Contains("GetLocalIP: Error during connect", 0));
    }
}

TEST(NetworkAddress, ResolvesOnceAndLogsTheCallersText)
{
    RakNet::SystemAddress address;
    address.binaryAddress = 0;
    address.port = 4000;
    LogCapture log;
    ResolveServerAddress(address, "", "127.0.0.1", "no master here");
    EXPECT_EQ(address.binaryAddress, 0u);
    EXPECT_TRUE(log.Contains("no master here", 0));
    ResolveServerAddress(address, "127.0.0.1", "", "unused");
    EXPECT_EQ(address.ToString(), "127.0.0.1:4000");
    // An address already held is left alone.
    ResolveServerAddress(address, "127.0.0.2", "", "unused");
    EXPECT_EQ(address.ToString(), "127.0.0.1:4000");
    EXPECT_FALSE(log.Contains("unused"));
}

TEST(NetworkAddress, InternetChecksumAndTheEchoPacket)
{
    // RFC 1071's example bytes, summed as words in the machine's order (little-endian).
    const uint8_t example[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    EXPECT_EQ(InternetChecksum(example, sizeof(example)), 0x0d22);
    const uint8_t odd[] = {0x01};
    EXPECT_EQ(InternetChecksum(odd, 1), 0xFFFE);
    EXPECT_EQ(InternetChecksum(odd, 0), 0xFFFF);

    uint8_t packet[NetworkAddress::kEchoPacketSize];
    NetworkAddress::BuildEchoPacket(packet, false);
    EXPECT_EQ(packet[0], 8);
    EXPECT_EQ(packet[1], 0);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(packet[i], 0) << i;
    for (size_t i = 8; i < sizeof(packet); ++i)
        ASSERT_EQ(packet[i], 0x58) << i;
    uint32_t sum = 0;
    for (size_t i = 0; i < sizeof(packet); i += 2) {
        uint16_t word = 0;
        std::memcpy(&word, packet + i, 2);
        sum += word;
    }
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum += sum >> 16;
    EXPECT_EQ(sum & 0xFFFF, 0xFFFFu);

    NetworkAddress::BuildEchoPacket(packet, true);
    EXPECT_EQ(packet[0], 128);
    EXPECT_EQ(packet[2] | packet[3], 0); // the system fills it in
}

TEST(NetworkAddress, RefusedPingsLeaveTheTimeUnmeasured)
{
    struct Case
    {
        const char* address;
        const char* error;
    };
    const Case cases[] = {
        {"", "No IP present in PingTime structure."},
        {"::ffff:127.0.0.1", "Ping address is IPv4 mapped to IPv6, but we do not handle mapped addresses."},
    };
    for (const Case& c : cases) {
        PingTime* request = new PingTime(c.address);
        request->Retain(); // the test's own reference; Run releases the thread's
        LogCapture log;
        PingTime::Run(request);
        EXPECT_TRUE(log.Contains(c.error, 0)) << c.address;
        EXPECT_EQ(request->GetTime(), -1) << c.address;
        EXPECT_FALSE(request->GetIsDone()) << c.address;
        PingTime::Release(request);
    }
}

// The loopback ping runs on the manager's ping thread from its queue. Where the system
// does not allow unprivileged ICMP sockets the socket cannot open and the time stays -1.
TEST_F(NetworkManagerTest, PingQueueRunsRequestsOnThePingThread)
{
    NetworkManager* manager = NewManager();
    PingTime* first = new PingTime("127.0.0.1");
    PingTime* second = new PingTime("");
    manager->QueuePing(first);
    manager->QueuePing(second);
    EXPECT_EQ(manager->GetQueuedPingCount(), 2u);
    LogCapture log;
    ASSERT_TRUE(RunUntil({manager}, [&] { return manager->GetQueuedPingCount() == 0; }));
    manager->WaitForPingThread();
    if (log.Contains("Cannot open socket", 0)) {
        EXPECT_EQ(first->GetTime(), -1);
        EXPECT_FALSE(first->GetIsDone());
    } else {
        EXPECT_TRUE(first->GetIsDone());
        EXPECT_GE(first->GetTime(), 0);
    }
    EXPECT_TRUE(log.Contains("No IP present in PingTime structure.", 0));
    EXPECT_FALSE(second->GetIsDone());
    PingTime::Release(first);
    PingTime::Release(second);
}
