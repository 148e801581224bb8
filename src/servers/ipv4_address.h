#pragma once
#include <netinet/in.h>

#include <string_view>

namespace vexor {

// True for exactly four groups of one to three digits, each 0..255, joined by single dots.
bool IsValidIPv4(std::u16string_view text);

// The address the system's classic inet_addr gives for a text IsValidIPv4 accepted: a group
// that begins with "0" is read as octal, so 010.0.0.1 is 8.0.0.1. Network byte order.
in_addr InetAddrOf(std::u16string_view text);

// AF_INET, port 53, the given address, sin_zero zero.
sockaddr_in DnsServerAddress(in_addr address);

}  // namespace vexor
