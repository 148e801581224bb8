#pragma once
#include <netinet/in.h>

#include <optional>
#include <string>
#include <string_view>

namespace vexor {

// The address of a dotted-quad text, or nullopt. The text must be exactly four groups of one to
// three digits, each 0..255, joined by single dots, and the system's classic conversion must
// read it too: a group that begins with "0" is octal there, so 010.0.0.1 is 8.0.0.1 and
// 08.8.8.8 is no address at all. Network byte order.
std::optional<in_addr> ParseIPv4(std::u16string_view text);

// True when ParseIPv4 gives an address.
bool IsValidIPv4(std::u16string_view text);

// A server's address as the list shows it and the profile keeps it (192.0.2.53); the text that
// ParseIPv4 reads back to the same address.
std::u16string ServerAddressText(const sockaddr_in& server);

// AF_INET, port 53, the given address, sin_zero zero.
sockaddr_in DnsServerAddress(in_addr address);

}  // namespace vexor
