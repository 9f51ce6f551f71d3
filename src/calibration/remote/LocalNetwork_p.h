#pragma once
// Whether a peer of the link to the companion device is on a network of this computer: its IPv4
// address lies in the subnet of one of the computer's interfaces that are up, the loopback one
// included. The companion is found on the local network; a connection routed from anywhere else
// (through a gateway, a forwarded port) is not one of its.

#include <QtGlobal>

#include <vector>

namespace tp {

// An interface's address and mask, in host order.
struct IPv4Subnet {
    quint32 address = 0;
    quint32 mask = 0;
};

// The subnets of the interfaces that are up now.
std::vector<IPv4Subnet> localIPv4Subnets();
bool isInSubnets(quint32 address, const std::vector<IPv4Subnet>& subnets);
// An address in host order.
bool isOnLocalNetwork(quint32 address);

}  // namespace tp
