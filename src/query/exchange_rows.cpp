#include "query/exchange_rows.h"

#include "wire/presentation_text.h"

namespace vexor {

std::u16string FormatElapsed(uint32_t milliseconds) {
    return Format(u"%u.%03u sec", milliseconds / 1000, milliseconds % 1000);
}

void WriteSendingRow(OutputLog& log, const SocketAddress& server, size_t querySize) {
    WriteSendingRow(log, ServerAddressText(server), querySize);
}

void WriteSendingRow(OutputLog& log, std::string_view serverText, size_t querySize) {
    PrintMessage(log, LogProgress, u"Sending query to %S (%d bytes)...", serverText, static_cast<int>(querySize));
}

void WriteReceivedRow(OutputLog& log, const ExchangeResult& result) {
    PrintMessage(log, LogProgress, u"%d bytes received in %s", static_cast<int>(result.reply.size()),
                 FormatElapsed(result.milliseconds));
}

void WriteLeftOverRow(OutputLog& log, size_t received, size_t messageEnd) {
    if (messageEnd == 0 || received <= messageEnd) return;
    PrintMessage(log, LogProgress, u"%d bytes after the end of the DNS message were left over",
                 static_cast<int>(received - messageEnd));
}

namespace {

// Text a person or a server chose (a file name, a content type) as the rows show any such text:
// in its presentation form, so that it cannot make cells.
std::u16string Shown(const std::string& text) {
    std::u16string out;
    AppendPresentationText(out, reinterpret_cast<const uint8_t*>(text.data()), text.size(), PresentationKind::CharString);
    return out;
}

// The rows of a datagram stay short; a connection's name it (%S: "TCP", "TLS", "HTTPS") and say
// what the system said.
struct FailureRow {
    ExchangeFailure failure;
    const char16_t* row;
    const char16_t* overStream;  // nullptr: the same as `row`
};

constexpr FailureRow kFailureRows[] = {
    {ExchangeFailure::SocketFailed, u"Failed to create the socket!", nullptr},
    {ExchangeFailure::QueryTooLong, u"Failed to send the query!", nullptr},
    {ExchangeFailure::SendFailed, u"Failed to send the query!", u"Failed to send the query over %S (%S)"},
    {ExchangeFailure::ReceiveFailed, u"Failed to receive the answer", u"Failed to receive the answer over %S (%S)"},
    {ExchangeFailure::ReplyTooLong, u"Failed to receive the answer", u"Failed to receive the answer over %S (%S)"},
    {ExchangeFailure::ClosedBeforeLength, nullptr, u"The server closed the %S connection before the answer's length arrived"},
    {ExchangeFailure::EmptyReply, nullptr, u"The server announced an empty answer over %S"},
    {ExchangeFailure::NotAnAnswer, nullptr, u"The server's answer over %S does not answer the query"},
    {ExchangeFailure::ConnectionClosed, nullptr, u"The server closed the %S connection before its answer"},
};

struct CertificateRow {
    CertificateProblem problem;
    const char16_t* row;
};

constexpr CertificateRow kCertificateRows[] = {
    {CertificateProblem::Revoked, u"The server's certificate has been revoked"},
    {CertificateProblem::NotTrusted, u"The server's certificate is not trusted"},
    {CertificateProblem::Expired, u"The server's certificate has expired"},
    {CertificateProblem::NotYetValid, u"The server's certificate is not valid yet"},
    {CertificateProblem::InsecureAlgorithm, u"The server's certificate is signed with an insecure algorithm"},
    {CertificateProblem::NameMismatch, u"The server's certificate does not match the name %s"},
};

void WriteCertificateRow(OutputLog& log, const ExchangeResult& result) {
    for (const CertificateRow& c : kCertificateRows) {
        if (c.problem != result.certificateProblem) continue;
        PrintMessage(log, LogError, c.row, Shown(result.subject));
        return;
    }
    PrintMessage(log, LogError, u"The server's certificate was refused (%S)", result.errorText.c_str());
}

}  // namespace

void WriteFailureRow(OutputLog& log, const ExchangeResult& result) {
    const char* label = TransportLabel(result.transport);
    switch (result.failure) {
        case ExchangeFailure::ConnectFailed:
            // Every connection of ours starts as a TCP one.
            PrintMessage(log, LogError, u"Failed to connect over TCP (%S)", result.errorText.c_str());
            return;
        case ExchangeFailure::ClosedEarly:
            PrintMessage(log, LogError, u"The server closed the %S connection after %u of the %u bytes it announced",
                         label, static_cast<unsigned>(result.bytesReceived), static_cast<unsigned>(result.bytesExpected));
            return;
        case ExchangeFailure::TrustFailed:
            if (result.subject.empty())
                PrintMessage(log, LogError, u"Failed to read the system's trusted certificates (%S)", result.errorText.c_str());
            else
                PrintMessage(log, LogError, u"Failed to read the trusted certificates of %s (%S)", Shown(result.subject),
                             result.errorText.c_str());
            return;
        case ExchangeFailure::HandshakeClosed:
            PrintMessage(log, LogError, u"The server closed the connection during the TLS handshake");
            return;
        case ExchangeFailure::HandshakeFailed:
            PrintMessage(log, LogError, u"The TLS handshake with the server failed (%S)", result.errorText.c_str());
            return;
        case ExchangeFailure::CertificateRejected:
            WriteCertificateRow(log, result);
            return;
        case ExchangeFailure::NoHttp2:
            PrintMessage(log, LogError, u"The server does not offer HTTP/2 over TLS");
            return;
        case ExchangeFailure::HttpStatus:
            PrintMessage(log, LogError, u"The server answered with HTTP status %u", result.httpStatus);
            return;
        case ExchangeFailure::NotDnsMessage:
            PrintMessage(log, LogError, u"The server's answer over HTTPS is not a DNS message (content type \"%s\")",
                         Shown(result.subject));
            return;
        case ExchangeFailure::HttpFailed:
            PrintMessage(log, LogError, u"The HTTPS request failed (%S)", result.errorText.c_str());
            return;
        case ExchangeFailure::LookupFailed:
            PrintMessage(log, LogError, u"Failed to look up %s (%S)", Shown(result.subject), result.errorText.c_str());
            return;
        default:
            break;
    }
    for (const FailureRow& f : kFailureRows) {
        if (f.failure != result.failure) continue;
        const bool stream = result.transport != TransportKind::Udp;
        if (stream && f.overStream != nullptr) {
            PrintMessage(log, LogError, f.overStream, label, result.errorText.c_str());
        } else {
            PrintMessage(log, LogError, f.row != nullptr ? f.row : f.overStream, result.errorText.c_str());
        }
        return;
    }
}

}  // namespace vexor
