/*
 * Turns the course of a query into rows of the output log: progress rows for a question, a
 * sending, a reply and a transfer's totals, error rows for what failed. The functions keep no
 * state between calls. The log itself is the only memory, and ServersAsked reads it back by
 * parsing the sending rows, so their wording is also a data format. A content type, a file name, a
 * checked name or a library's reason is put into presentation form before it reaches an error row.
 */
#include "query/exchange_rows.h"

#include <algorithm>

#include "output/row_columns.h"
#include "text/text_encoding.h"
#include "wire/idna_name.h"
#include "wire/name_text.h"
#include "wire/presentation_text.h"
#include "wire/type_names.h"

namespace vexor {

// Splits the time by division and remainder and pads the remainder to three digits: 1234 gives
// "1.234 sec" and 5 gives "0.005 sec", where an unpadded 5 would read as half a second.
std::u16string FormatElapsed(uint32_t milliseconds) {
    return Format(u"%u.%03u sec", milliseconds / 1000, milliseconds % 1000);
}

void WriteQuestionRow(OutputLog& log, std::u16string_view sentName, uint16_t klass, uint16_t type) {
    // The labels as the wire carries them, each in its presentation form.
    std::u16string name;
    // The name and its Unicode form go into one string in this order, so the row's first %s shows
    // both; AppendUnicodeForm gets the name as sent, not the text built here.
    AppendNameText(name, ReadNameText(Utf16ToUtf8(sentName)), true);
    AppendUnicodeForm(name, sentName);
    std::u16string typeName;
    AppendZoneTypeName(typeName, type);
    PrintMessage(log, LogProgress, u"Question: %s %S %s", name, ZoneClassName(klass), typeName);
}

void WriteSendingRow(OutputLog& log, const SocketAddress& server, size_t querySize) {
    WriteSendingRow(log, ServerAddressText(server), querySize);
}

namespace {
// These must match the format string in WriteSendingRow letter for letter. If only one side
// changes, ServersAsked skips the new rows without any error.
constexpr std::u16string_view kSendingPrefix = u"Sending query to ";
constexpr std::u16string_view kSendingSuffix = u" bytes)...";
}  // namespace

void WriteSendingRow(OutputLog& log, std::string_view serverText, size_t querySize) {
    // kSendingPrefix, the server, then " (<n>" kSendingSuffix: ServersAsked reads it back.
    PrintMessage(log, LogProgress, u"Sending query to %S (%d bytes)...", serverText, static_cast<int>(querySize));
}

std::vector<std::string> ServersAsked(const OutputLog& log) {
    std::vector<std::string> servers;
    const size_t n = log.Size();
    for (size_t i = 0; i < n; ++i) {
        log.WithRow(i, [&servers](const OutputRowView& row) {
            if (row.kind != LogProgress || !row.text.starts_with(kSendingPrefix) || !row.text.ends_with(kSendingSuffix))
                return;
            std::u16string_view server = row.text.substr(kSendingPrefix.size());
            // The last " (" is the one before the byte count, so a server text holding " (" itself
            // stays whole. "Sending query to ns1 (40 bytes)..." loses its prefix, leaving "ns1 (40
            // bytes)...", and is cut at index 3 to "ns1".
            const size_t open = server.rfind(u" (");
            if (open == std::u16string_view::npos) return;
            server = server.substr(0, open);
            std::string text;
            AppendRowText(text, server, true, true);
            if (std::find(servers.begin(), servers.end(), text) == servers.end()) servers.push_back(std::move(text));
        });
    }
    return servers;
}

void WriteReceivedRow(OutputLog& log, const ExchangeResult& result) {
    PrintMessage(log, LogProgress, u"%d bytes received in %s", static_cast<int>(result.reply.size()),
                 FormatElapsed(result.milliseconds));
}

void WriteLeftOverRow(OutputLog& log, size_t received, size_t messageEnd) {
    // A messageEnd of 0 gives no row, and the second test also keeps the unsigned subtraction
    // below from wrapping. With 60 bytes received and the message ending at 52, the row reports 8.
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

// The row of a failure, then ": " and the reason where it is known.
void WriteErrorRow(OutputLog& log, std::u16string row, const std::string& reason) {
    // The reason is appended to a finished row and does not pass through Format, so a percent sign
    // in it is not taken for a placeholder. An empty reason leaves the row without the colon.
    if (!reason.empty()) {
        row += u": ";
        // The libraries' reasons are plain text; shown as any outside text is, all the same.
        AppendPresentationText(row, reinterpret_cast<const uint8_t*>(reason.data()), reason.size(),
                               PresentationKind::CharString);
    }
    // Held over both calls, so that the index still means this row when it is made visible. The
    // caller must not hold the lock already, since one thread cannot take a std::mutex twice.
    std::lock_guard<std::mutex> lock(OutputLock());
    const int index = log.AddText(LogError, row, 0);
    if (index >= 0) log.MakeVisible(index);
}

// A connection's rows name it (%S: "TCP", "TLS", "HTTPS"); a datagram's stay as they were.
struct FailureRow {
    ExchangeFailure failure;
    const char16_t* row;
    const char16_t* overStream;  // nullptr: the same as `row`
};

// Failures whose texts need no argument but the transport's label. At least one text of an entry
// must be set, because WriteFailureRow formats whichever it finds. The first match wins, and a
// failure listed neither here nor in that function's switch, such as Stopped or TimedOut, gets no
// row.
constexpr FailureRow kFailureRows[] = {
    {ExchangeFailure::SocketFailed, u"Failed to create the socket!", nullptr},
    {ExchangeFailure::QueryTooLong, u"Failed to send the query!", nullptr},
    {ExchangeFailure::SendFailed, u"Failed to send the query!", u"Failed to send the query over %S"},
    {ExchangeFailure::ReceiveFailed, u"Failed to receive the answer", u"Failed to receive the answer over %S"},
    {ExchangeFailure::ReplyTooLong, u"Failed to receive the answer", u"Failed to receive the answer over %S"},
    {ExchangeFailure::ClosedBeforeLength, nullptr, u"The server closed the %S connection before the answer's length arrived"},
    {ExchangeFailure::EmptyReply, nullptr, u"The server announced an empty answer over %S"},
    {ExchangeFailure::NotAnAnswer, nullptr, u"The server's answer over %S does not answer the query"},
    {ExchangeFailure::ConnectionClosed, nullptr, u"The server closed the %S connection before its answer"},
    {ExchangeFailure::TransferCut, nullptr, u"The server closed the %S connection before the end of the zone transfer"},
};

struct CertificateRow {
    CertificateProblem problem;
    const char16_t* row;
};

// Only NameMismatch has a place for the name; WriteCertificateRow passes the name with each text
// all the same. A text with a second placeholder would need another argument there.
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
    // A problem without an entry in the table ends here, and only here is the library's own
    // account shown.
    WriteErrorRow(log, u"The server's certificate was refused", result.errorText);
}

// Why a message did not fit its transport: the length a TCP prefix (and so TLS and HTTPS) carries.
constexpr const char* kQueryTooLong = "the query is longer than 65535 bytes";

}  // namespace

void WriteFailureRow(OutputLog& log, const ExchangeResult& result) {
    // The switch takes the failures whose rows need other fields of the result or a fixed text of
    // their own; the rest break out to the table below.
    const char* label = TransportLabel(result.transport);
    switch (result.failure) {
        case ExchangeFailure::ConnectFailed:
            // Every connection of ours starts as a TCP one.
            WriteErrorRow(log, u"Failed to connect over TCP", result.errorText);
            return;
        case ExchangeFailure::ClosedEarly:
            PrintMessage(log, LogError, u"The server closed the %S connection after %u of the %u bytes it announced",
                         label, static_cast<unsigned>(result.bytesReceived), static_cast<unsigned>(result.bytesExpected));
            return;
        case ExchangeFailure::TrustFailed:
            if (result.subject.empty())
                WriteErrorRow(log, u"Failed to read the system's trusted certificates", result.errorText);
            else
                WriteErrorRow(log, Format(u"Failed to read the trusted certificates of %s", Shown(result.subject)),
                              result.errorText);
            return;
        case ExchangeFailure::HandshakeClosed:
            PrintMessage(log, LogError, u"The server closed the connection during the TLS handshake");
            return;
        case ExchangeFailure::HandshakeFailed:
            WriteErrorRow(log, u"The TLS handshake with the server failed", result.errorText);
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
            WriteErrorRow(log, u"The HTTPS request failed", result.errorText);
            return;
        case ExchangeFailure::LookupFailed:
            WriteErrorRow(log, Format(u"Failed to look up %s", Shown(result.subject)), result.errorText);
            return;
        default:
            break;
    }
    for (const FailureRow& f : kFailureRows) {
        if (f.failure != result.failure) continue;
        const bool stream = result.transport != TransportKind::Udp;
        // A connection takes its own text if there is one, and each side falls back to the other,
        // so the format is not null for any entry. SendFailed gives "Failed to send the query over
        // TLS" over TLS and "Failed to send the query!" over UDP; SocketFailed over TLS falls back
        // to its plain text.
        const char16_t* row = stream && f.overStream != nullptr ? f.overStream : (f.row != nullptr ? f.row : f.overStream);
        // A transport may leave errorText empty for an overlong query, as HttpsTransport does; the
        // row then ends with ": the query is longer than 65535 bytes".
        const std::string& reason = result.failure == ExchangeFailure::QueryTooLong && result.errorText.empty()
                                        ? std::string(kQueryTooLong)
                                        : result.errorText;
        WriteErrorRow(log, Format(row, label), reason);
        return;
    }
}

// `error` is read for Refused alone. With no default branch, a new TsigCheck value would write
// nothing until it gets a case here.
void WriteTsigRow(OutputLog& log, TsigCheck check, uint16_t error) {
    switch (check) {
        case TsigCheck::Verified:
        case TsigCheck::Unsigned: return;
        case TsigCheck::Missing: PrintMessage(log, LogError, u"The server's answer is not signed (TSIG)"); return;
        case TsigCheck::BadSignature:
            PrintMessage(log, LogError, u"The server's TSIG signature does not match the key");
            return;
        case TsigCheck::KeyMismatch:
            PrintMessage(log, LogError, u"The server signed its answer with another TSIG key or algorithm");
            return;
        case TsigCheck::Refused:
            PrintMessage(log, LogError, u"The server refused the TSIG signature (%S)", TsigErrorName(error));
            return;
        case TsigCheck::BadTime:
            PrintMessage(log, LogError, u"The server's TSIG signature was made outside the time allowed");
            return;
        case TsigCheck::Malformed: PrintMessage(log, LogError, u"The server's TSIG record cannot be read"); return;
    }
}

// The step picks the wording, and the response code is used only for Refused and Failed; a step
// not named here falls to the default and writes nothing.
void WriteTransferFailureRow(OutputLog& log, TransferProgress::Step step, unsigned rcode) {
    switch (step) {
        case TransferProgress::Step::Refused:
            PrintMessage(log, LogError, u"The server refused the zone transfer (%S)", ResponseCodeMnemonic(rcode));
            return;
        case TransferProgress::Step::Failed:
            PrintMessage(log, LogError, u"The zone transfer stopped with %S", ResponseCodeMnemonic(rcode));
            return;
        case TransferProgress::Step::NoSoa:
            PrintMessage(log, LogError, u"The zone transfer does not begin with a SOA record");
            return;
        case TransferProgress::Step::Malformed:
            PrintMessage(log, LogError, u"The zone transfer holds a message that cannot be read");
            return;
        default: return;
    }
}

void WriteTransferSummaryRow(OutputLog& log, const TransferProgress& progress, uint16_t type, uint32_t milliseconds) {
    // At most one note comes before the totals, the whole zone being tested first. A single record
    // in an IXFR answer is the server's current SOA, which by the IXFR protocol means there are no
    // changes to send.
    if (type == kTypeIxfr && progress.WholeZone())
        PrintMessage(log, LogProgress, u"The server sent the whole zone instead of its changes");
    else if (type == kTypeIxfr && progress.Records() == 1)
        PrintMessage(log, LogProgress, u"The zone has not changed: its serial is %u", progress.Serial());
    const unsigned records = static_cast<unsigned>(progress.Records());
    const unsigned messages = static_cast<unsigned>(progress.Messages());
    // Each plural is settled by itself: 1 record in 2 messages reads "Transfer of 1 record in 2
    // messages". A count of 0 takes the plural.
    PrintMessage(log, LogProgress, u"Transfer of %u record%s in %u message%s, %u bytes in %s", records,
                 records == 1 ? u"" : u"s", messages, messages == 1 ? u"" : u"s",
                 static_cast<unsigned>(progress.Bytes()), FormatElapsed(milliseconds));
}

}  // namespace vexor
