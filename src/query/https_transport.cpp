/*
 * Carries a DNS query as the body of an HTTP/2 POST and turns the way it ended into an
 * ExchangeResult. The base class makes the TLS connection, SetUpConnection then starts the HTTP
 * session on it, and Converse runs one request for each call. Converse narrows step by step: the
 * transfer's end, the status, the content type, then whether the message answers the query; only a
 * reply that passes them all is stored.
 */
#include "query/https_transport.h"

#include <string_view>

#include "query/tcp_transport.h"
#include "wire/reply_match.h"

namespace vexor {

namespace {

constexpr std::string_view kDnsMessageType = "application/dns-message";

// The media type without parameters, compared without regard to case (RFC 9110).
bool IsDnsMessage(std::string_view contentType) {
    // Without a separator `end` is npos and substr keeps the whole text. "Application/DNS-Message;
    // q=1" is cut at the semicolon to 23 characters and matches once lower-cased.
    const size_t end = contentType.find_first_of("; \t");
    const std::string_view type = contentType.substr(0, end);
    if (type.size() != kDnsMessageType.size()) return false;
    for (size_t i = 0; i < type.size(); ++i) {
        char c = type[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kDnsMessageType[i]) return false;
    }
    return true;
}

}  // namespace

HttpsTransport::HttpsTransport(std::vector<SocketAddress> addresses, TlsPeer peer, std::string authority, std::string path)
    : EncryptedTransport(TransportKind::Https, std::move(addresses), std::move(peer), "h2"),
      authority_(std::move(authority)),
      path_(std::move(path)) {}

ExchangeResult HttpsTransport::SetUpConnection(ExchangeResult r) {
    // HTTP/2 over TLS is agreed in the handshake (ALPN "h2"); a server that chose nothing or
    // another protocol would not understand its frames.
    if (channel().NegotiatedProtocol() != "h2") {
        r.failure = ExchangeFailure::NoHttp2;
        return r;
    }
    std::string problem;
    if (!http_.Start(channel(), problem)) {
        r.failure = ExchangeFailure::HttpFailed;
        r.errorText = problem;
    }
    return r;
}

ExchangeResult HttpsTransport::Converse(ExchangeResult r, std::span<const uint8_t> query, const StopSignal& stop) {
    // Tested before Post, so an overlong query is not posted and bytesSent is left as it was.
    if (query.size() > kMaxTcpReply) {
        r.failure = ExchangeFailure::QueryTooLong;
        return r;
    }
    HttpResponse response = http_.Post(authority_, path_, kDnsMessageType, query, kMaxTcpReply, stop);
    // Both counts are set before the outcome is looked at, so each failure below reports them too.
    r.bytesSent = query.size();
    r.bytesReceived = response.bodyReceived;
    switch (response.end) {
        case HttpEnd::Done: break;
        case HttpEnd::Stopped: r.failure = ExchangeFailure::Stopped; return r;
        case HttpEnd::Closed: r.failure = ExchangeFailure::ConnectionClosed; return r;
        case HttpEnd::SendFailed:
            r.failure = ExchangeFailure::SendFailed;
            r.errorText = response.text;
            return r;
        case HttpEnd::ReceiveFailed:
            r.failure = ExchangeFailure::ReceiveFailed;
            r.errorText = response.text;
            return r;
        case HttpEnd::Reset:
        case HttpEnd::ProtocolError:
            r.failure = ExchangeFailure::HttpFailed;
            r.errorText = response.text;
            return r;
        case HttpEnd::TooLong:
            r.failure = ExchangeFailure::ReplyTooLong;
            r.errorText = "the answer is longer than a DNS message can be";
            return r;
    }
    // The status is tested before the content type, since an error page is often HTML and would
    // otherwise be reported as NotDnsMessage instead of by its status.
    if (response.status != 200) {
        r.failure = ExchangeFailure::HttpStatus;
        r.httpStatus = response.status;
        return r;
    }
    if (!IsDnsMessage(response.contentType)) {
        r.failure = ExchangeFailure::NotDnsMessage;
        r.subject = response.contentType;
        return r;
    }
    if (!ReplyAnswersQuery(query, response.body)) {
        r.failure = ExchangeFailure::NotAnAnswer;
        return r;
    }
    r.reply = std::move(response.body);
    // Read from r.reply, because the move has taken the bytes out of response.body.
    r.bytesReceived = r.reply.size();
    return r;
}

void HttpsTransport::Closing() { http_.Close(); }

}  // namespace vexor
