/*
 * Checks the subnet match against a fixed list of interfaces, then the lookup that uses the
 * interfaces of the computer running the tests.
 */
#include "calibration/remote/LocalNetwork_p.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// The first octet lands in the highest byte: ip(192, 168, 1, 20) is 0xC0A80114. The parameters are
// unsigned so that shifting 192 by 24 does not overflow a signed int.
constexpr quint32 ip(quint32 a, quint32 b, quint32 c, quint32 d) { return a << 24 | b << 16 | c << 8 | d; }

TEST(LocalNetwork, APeerIsLocalWhenItsAddressIsInTheSubnetOfAnInterface)
{
    const std::vector<IPv4Subnet> interfaces{
        {ip(127, 0, 0, 1), ip(255, 0, 0, 0)},
        {ip(192, 168, 1, 20), ip(255, 255, 255, 0)},
        {ip(10, 8, 0, 2), ip(255, 255, 255, 255)},
    };
    struct Case {
        quint32 address;
        bool local;
    };
    const Case cases[] = {
        {ip(127, 0, 0, 1), true},       {ip(127, 4, 5, 6), true},
        {ip(192, 168, 1, 77), true},    {ip(192, 168, 1, 255), true},
        {ip(192, 168, 2, 77), false},   {ip(10, 8, 0, 2), true},
        {ip(10, 8, 0, 3), false},       {ip(8, 8, 8, 8), false},
        {ip(0, 0, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isInSubnets(c.address, interfaces), c.local) << std::hex << c.address;
    // With no interfaces even loopback is not local.
    EXPECT_FALSE(isInSubnets(ip(127, 0, 0, 1), {}));
}

// Loopback is up wherever the tests run; no interface of a test machine holds a public address of
// this documentation range.
TEST(LocalNetwork, TheComputersOwnInterfacesAreRead)
{
    EXPECT_TRUE(isOnLocalNetwork(ip(127, 0, 0, 1)));
    EXPECT_FALSE(isOnLocalNetwork(ip(203, 0, 113, 9)));
}

}  // namespace
}  // namespace tp
