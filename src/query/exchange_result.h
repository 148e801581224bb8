#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/socket_address.h"

namespace vexor {

// The way a message travels to a server and back.
enum class TransportKind { Udp, Tcp };

// Its name in the JSON report and for front ends: "udp", "tcp".
const char* TransportName(TransportKind kind);

// Why an exchange ended without a reply.
enum class ExchangeFailure {
    None,                // the reply came
    // Given by a transport:
    SocketFailed,        // the system gave no socket; nothing was sent
    QueryTooLong,        // the message does not fit the transport's framing; nothing was sent
    ConnectFailed,       // the connection was refused, reset or failed (errorText)
    SendFailed,          // (errorText)
    ReceiveFailed,       // including an ICMP refusal of a datagram (errorText)
    ReplyTooLong,        // a reply longer than the reply buffer (bytesReceived: its whole length)
    ClosedBeforeLength,  // the server closed the connection before the reply's length arrived
    EmptyReply,          // the server announced a reply of no bytes
    ClosedEarly,         // the server closed after bytesReceived of the bytesExpected it announced
    NotAnAnswer,         // a reply on a connection of our own that does not answer the query
    Stopped,             // the stop signal ended the wait
    // Given by the query command instead of Stopped, or when no exchange could run:
    TimedOut,            // the server's time-out passed
    Aborted,             // the user aborted the query
    NoThread,            // the exchange's thread or stop signal could not be made; nothing was sent
};

// One exchange with one server over one transport, as it ended.
struct ExchangeResult {
    SocketAddress server;
    TransportKind transport = TransportKind::Udp;
    size_t bytesSent = 0;        // of the message (a transport's framing not counted)
    size_t bytesReceived = 0;    // of the reply: all of it once it came, else what came
    size_t bytesExpected = 0;    // the reply's length as the server announced it (a length prefix); 0: none
    uint32_t milliseconds = 0;   // from just before sending to the end of the exchange
    ExchangeFailure failure = ExchangeFailure::None;
    std::string errorText;       // the system's description of the error, where it gave one
    std::vector<uint8_t> reply;  // the reply, once it came

    bool Answered() const { return failure == ExchangeFailure::None; }
};

}  // namespace vexor
