#include "query/exchange_rows.h"

namespace vexor {

std::u16string FormatElapsed(uint32_t milliseconds) {
    return Format(u"%u.%03u sec", milliseconds / 1000, milliseconds % 1000);
}

void WriteSendingRow(OutputLog& log, const SocketAddress& server, size_t querySize) {
    const std::string addressText = ServerAddressText(server);
    PrintMessage(log, LogProgress, u"Sending query to %S (%d bytes)...", addressText.c_str(),
                 static_cast<int>(querySize));
}

void WriteReceivedRow(OutputLog& log, const ExchangeResult& result) {
    PrintMessage(log, LogProgress, u"%d bytes received in %s", static_cast<int>(result.reply.size()),
                 FormatElapsed(result.milliseconds));
}

namespace {

// The error row of each failure. A connection's rows name it and say what the system said (%S);
// a datagram's stay short. Where `overStream` is null, both say the same.
struct FailureRow {
    ExchangeFailure failure;
    const char16_t* row;
    const char16_t* overStream;
};

constexpr FailureRow kFailureRows[] = {
    {ExchangeFailure::SocketFailed, u"Failed to create the socket!", nullptr},
    {ExchangeFailure::QueryTooLong, u"Failed to send the query!", nullptr},
    {ExchangeFailure::ConnectFailed, u"Failed to connect over TCP (%S)", nullptr},
    {ExchangeFailure::SendFailed, u"Failed to send the query!", u"Failed to send the query over TCP (%S)"},
    {ExchangeFailure::ReceiveFailed, u"Failed to receive the answer", u"Failed to receive the answer over TCP (%S)"},
    {ExchangeFailure::ReplyTooLong, u"Failed to receive the answer", u"Failed to receive the answer over TCP (%S)"},
    {ExchangeFailure::ClosedBeforeLength, u"The server closed the TCP connection before the answer's length arrived",
     nullptr},
    {ExchangeFailure::EmptyReply, u"The server announced an empty answer over TCP", nullptr},
    {ExchangeFailure::ClosedEarly, u"The server closed the TCP connection after %u of the %u bytes it announced",
     nullptr},
    {ExchangeFailure::NotAnAnswer, u"The server's answer over TCP does not answer the query", nullptr},
};

}  // namespace

void WriteFailureRow(OutputLog& log, const ExchangeResult& result) {
    for (const FailureRow& f : kFailureRows) {
        if (f.failure != result.failure) continue;
        const bool stream = result.transport == TransportKind::Tcp;
        const char16_t* row = stream && f.overStream != nullptr ? f.overStream : f.row;
        if (result.failure == ExchangeFailure::ClosedEarly) {
            PrintMessage(log, LogError, row, static_cast<unsigned>(result.bytesReceived),
                         static_cast<unsigned>(result.bytesExpected));
        } else {
            PrintMessage(log, LogError, row, result.errorText.c_str());
        }
        return;
    }
}

}  // namespace vexor
