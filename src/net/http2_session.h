#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/stop_signal.h"
#include "net/tls_channel.h"

struct nghttp2_session;

namespace vexor {

enum class HttpEnd {
    Done,           // a whole response came (any status)
    Stopped,        // the stop was given first
    Closed,         // the connection ended (or the server said GOAWAY) before the response did
    SendFailed,     // the connection failed while sending (`text`)
    ReceiveFailed,  // the connection failed while receiving (`text`)
    Reset,          // the server reset the request's stream (`text`: its error code)
    ProtocolError,  // the server broke HTTP/2 (`text`)
    TooLong,        // the response's body is longer than allowed: the stream was cancelled
};

struct HttpResponse {
    HttpEnd end = HttpEnd::Done;
    unsigned status = 0;        // ":status"
    std::string contentType;    // as the server wrote it
    std::vector<uint8_t> body;  // whole, for Done
    size_t bodyReceived = 0;    // how many bytes of body came, kept or not
    std::string text;           // why it ended without a response
};

// An HTTP/2 client connection (nghttp2) over a TLS channel whose server chose "h2": requests go
// one after another as streams of the one connection. nghttp2 only turns frames into bytes and
// back; every byte moves through the channel's stoppable waits.
class Http2Session {
public:
    Http2Session() = default;
    ~Http2Session();
    Http2Session(const Http2Session&) = delete;
    Http2Session& operator=(const Http2Session&) = delete;

    // Starts the connection on an established channel (which must outlive the session): queues
    // the client's settings, which go out with the first request. False with `error` if nghttp2
    // could not.
    bool Start(TlsChannel& channel, std::string& error);
    // False once the server has ended the connection or said GOAWAY, or an exchange failed.
    bool Usable() const;

    // A POST of `body` to `path` with the body's media type, accepting the same type, and the
    // response read to its end: at most `maxBody` bytes of body are kept.
    HttpResponse Post(std::string_view authority, std::string_view path, std::string_view mediaType,
                      std::span<const uint8_t> body, size_t maxBody, const StopSignal& stop);

    // Says GOAWAY when that can go at once, and ends the session. Waits for nothing.
    void Close();

private:
    friend struct Http2Callbacks;  // nghttp2's callbacks, in the source
    struct Request;
    // Sends whatever nghttp2 has to send, as one write to the channel.
    bool Flush(const StopSignal& stop, HttpResponse& response);


    TlsChannel* channel_ = nullptr;
    nghttp2_session* session_ = nullptr;
    Request* current_ = nullptr;  // the request under way, during Post only
    bool broken_ = false;         // an exchange failed: the connection's state is unknown
};

}  // namespace vexor
