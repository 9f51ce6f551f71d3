/*
 * Decides whether an IPv4 address is a neighbour by comparing its network part with that of each
 * interface that is up.
 */
#include "calibration/remote/LocalNetwork_p.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace tp {

namespace {

quint32 hostOrder(const sockaddr* address)
{
    return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

}  // namespace

std::vector<IPv4Subnet> localIPv4Subnets()
{
    std::vector<IPv4Subnet> subnets;
    ifaddrs* interfaces = nullptr;
    // On failure the list is empty, so isInSubnets finds no address local.
    if (::getifaddrs(&interfaces) != 0)
        return subnets;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_netmask || !(entry->ifa_flags & IFF_UP))
            continue;
        // A mask of no bits would take every address for a neighbour.
        if (const quint32 mask = hostOrder(entry->ifa_netmask); mask != 0)
            subnets.push_back({hostOrder(entry->ifa_addr), mask});
    }
    ::freeifaddrs(interfaces);
    return subnets;
}

bool isInSubnets(quint32 address, const std::vector<IPv4Subnet>& subnets)
{
    // With a mask of 24 leading ones, addresses that differ only in their last 8 bits match.
    for (const IPv4Subnet& subnet : subnets)
        if ((address & subnet.mask) == (subnet.address & subnet.mask))
            return true;
    return false;
}

bool isOnLocalNetwork(quint32 address)
{
    // The interfaces are read afresh on each call, so a network joined or left since counts.
    return isInSubnets(address, localIPv4Subnets());
}

}  // namespace tp
