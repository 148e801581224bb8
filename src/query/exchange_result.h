#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/certificate_problem.h"
#include "net/socket_address.h"

namespace vexor {

// The way a message travels to a server and back.
enum class TransportKind { Udp, Tcp, Tls, Https };

// Its name in the JSON report and for front ends: "udp", "tcp", "tls", "https".
const char* TransportName(TransportKind kind);
// Its name in the rows: "UDP", "TCP", "TLS", "HTTPS".
const char* TransportLabel(TransportKind kind);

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
    TransferCut,         // the server closed a zone transfer's connection before its last message
    // Given by an encrypted transport:
    TrustFailed,         // the trusted certificates could not be read (subject: the CA file, or empty for
                         // the system's store; errorText); nothing was sent
    HandshakeClosed,     // the server closed the connection during the TLS handshake
    HandshakeFailed,     // the TLS handshake failed otherwise (errorText)
    CertificateRejected, // the server's certificate failed the check (certificateProblem; subject: the
                         // name checked; errorText: the library's account); nothing was sent
    NoHttp2,             // the server did not choose HTTP/2 in the handshake; nothing was sent
    ConnectionClosed,    // the server closed the HTTPS connection before its answer had come
    HttpStatus,          // the server answered with an HTTP status other than 200 (httpStatus)
    NotDnsMessage,       // the server's HTTP answer is not a DNS message (subject: its content type)
    HttpFailed,          // the server reset the request or broke HTTP/2 (errorText)
    Stopped,             // the stop signal ended the wait
    // Given by the query command instead of Stopped, or when no exchange could run:
    TimedOut,            // the server's time-out passed
    Aborted,             // the user aborted the query
    NoThread,            // the exchange's thread or stop signal could not be made; nothing was sent
    LookupFailed,        // the server's host name has no address (subject: the name; errorText)
};

// One exchange with one server over one transport, as it ended.
struct ExchangeResult {
    SocketAddress server;
    TransportKind transport = TransportKind::Udp;
    size_t bytesSent = 0;        // of the message (a transport's framing not counted)
    size_t bytesReceived = 0;    // of the reply: all of it once it came, else what came
    size_t bytesExpected = 0;    // the reply's length as the server announced it (a length prefix); 0: none
    uint32_t milliseconds = 0;   // from just before sending to the end of the exchange
    uint64_t microseconds = 0;   // the same time to the microsecond (a comparison's latency)
    ExchangeFailure failure = ExchangeFailure::None;
    std::string errorText;       // the system's description of the error, where it gave one
    std::string subject;         // what the failure is about, where the failure says
    CertificateProblem certificateProblem = CertificateProblem::None;
    unsigned httpStatus = 0;     // an HTTPS answer's status
    std::vector<uint8_t> reply;  // the reply, once it came

    bool Answered() const { return failure == ExchangeFailure::None; }
};

}  // namespace vexor
