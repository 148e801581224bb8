/*
 * Sends one POST at a time as an HTTP/2 client over a TLS channel and gathers the reply. nghttp2
 * works in memory only: Flush carries the bytes it wants sent to the channel, and Post feeds it
 * what the channel receives. While nghttp2 handles those bytes it calls the static callbacks,
 * which find the request in progress through current_ and record status, body and stream end
 * there. Start must succeed before Post can send anything, and a request that ends in any way but
 * Done leaves the session unusable until the next Start.
 */
#include "net/http2_session.h"

#include <nghttp2/nghttp2.h>

#include <algorithm>
#include <cstring>

namespace vexor {

namespace {
// Longer content types are cut: the row shows what kind of answer came, not all of it.
constexpr size_t kMaxContentType = 128;
constexpr size_t kReceiveChunk = 16384;

bool IsName(const uint8_t* name, size_t length, std::string_view expected) {
    return length == expected.size() && std::memcmp(name, expected.data(), length) == 0;
}

// Holds pointers into both views, not copies. With NGHTTP2_NV_FLAG_NONE nghttp2 copies the text
// when the request is submitted, so the views must live until then. The casts only fit its
// non-const fields.
nghttp2_nv Header(std::string_view name, std::string_view value) {
    return {reinterpret_cast<uint8_t*>(const_cast<char*>(name.data())),
            reinterpret_cast<uint8_t*>(const_cast<char*>(value.data())), name.size(), value.size(),
            NGHTTP2_NV_FLAG_NONE};
}
}  // namespace

// Lives on Post's stack for one call; the callbacks reach it through current_.
struct Http2Session::Request {
    // Stream ids are positive, so -1 matches no frame. A failed submit leaves its negative error
    // code here.
    int32_t stream = -1;
    std::span<const uint8_t> body;
    size_t bodySent = 0;
    size_t maxBody = 0;
    HttpResponse response;
    bool closed = false;     // the stream is over
    bool cancelled = false;  // by us, for a body too long
    uint32_t errorCode = NGHTTP2_NO_ERROR;
};

struct Http2Callbacks {
    // Null for frames of the connection itself (stream 0), for late frames of an earlier request
    // and between requests; the receiving callbacks then ignore the event.
    static Http2Session::Request* Current(void* self, int32_t stream) {
        Http2Session::Request* r = static_cast<Http2Session*>(self)->current_;
        return r != nullptr && r->stream == stream ? r : nullptr;
    }

    // Runs once for each header field. A later value replaces an earlier one, so an interim 103
    // followed by 200 ends as 200.
    static int OnHeader(nghttp2_session*, const nghttp2_frame* frame, const uint8_t* name, size_t nameLength,
                        const uint8_t* value, size_t valueLength, uint8_t, void* self) {
        Http2Session::Request* r = Current(self, frame->hd.stream_id);
        if (r == nullptr || frame->hd.type != NGHTTP2_HEADERS) return 0;
        if (IsName(name, nameLength, ":status")) {
            // nghttp2 has checked it is three digits.
            unsigned status = 0;
            // "404" builds up as 4, 40, 404.
            for (size_t i = 0; i < valueLength; ++i) status = status * 10 + static_cast<unsigned>(value[i] - '0');
            r->response.status = status;
        } else if (IsName(name, nameLength, "content-type")) {
            r->response.contentType.assign(reinterpret_cast<const char*>(value), std::min(valueLength, kMaxContentType));
        }
        return 0;
    }

    static int OnData(nghttp2_session* session, uint8_t, int32_t stream, const uint8_t* data, size_t length,
                      void* self) {
        Http2Session::Request* r = Current(self, stream);
        if (r == nullptr) return 0;
        // Counted before the checks below, so it includes bytes that are not kept.
        r->response.bodyReceived += length;
        if (r->cancelled) return 0;
        // With maxBody 100 and 90 bytes held, 10 more are kept, but 11 cancel the stream. The
        // reset is only queued here: the next Flush sends it, and nghttp2 then reports the stream
        // closed, which ends Post's loop.
        if (r->response.body.size() + length > r->maxBody) {
            r->cancelled = true;
            return nghttp2_submit_rst_stream(session, NGHTTP2_FLAG_NONE, stream, NGHTTP2_CANCEL);
        }
        r->response.body.insert(r->response.body.end(), data, data + length);
        return 0;
    }

    static int OnStreamClose(nghttp2_session*, int32_t stream, uint32_t errorCode, void* self) {
        Http2Session::Request* r = Current(self, stream);
        if (r == nullptr) return 0;
        r->closed = true;
        r->errorCode = errorCode;
        return 0;
    }

    // Called from within Flush whenever nghttp2 can send more of the body. If 20000 bytes are
    // asked for in pieces of 16384, the first call gives 16384 and the second 3616 with the EOF
    // flag, which ends our side of the stream. An empty body sets EOF at once.
    static ssize_t ReadBody(nghttp2_session*, int32_t stream, uint8_t* out, size_t length, uint32_t* flags,
                            nghttp2_data_source*, void* self) {
        Http2Session::Request* r = Current(self, stream);
        // This error resets the one stream and leaves the session running.
        if (r == nullptr) return NGHTTP2_ERR_TEMPORAL_CALLBACK_FAILURE;
        const size_t n = std::min(length, r->body.size() - r->bodySent);
        std::memcpy(out, r->body.data() + r->bodySent, n);
        r->bodySent += n;
        if (r->bodySent == r->body.size()) *flags |= NGHTTP2_DATA_FLAG_EOF;
        return static_cast<ssize_t>(n);
    }
};

Http2Session::~Http2Session() { Close(); }

// The channel is kept by pointer, so it must outlive the session or the next Close.
bool Http2Session::Start(TlsChannel& channel, std::string& error) {
    Close();
    channel_ = &channel;
    broken_ = false;
    nghttp2_session_callbacks* callbacks = nullptr;
    int rc = nghttp2_session_callbacks_new(&callbacks);
    if (rc == 0) {
        nghttp2_session_callbacks_set_on_header_callback(callbacks, &Http2Callbacks::OnHeader);
        nghttp2_session_callbacks_set_on_data_chunk_recv_callback(callbacks, &Http2Callbacks::OnData);
        nghttp2_session_callbacks_set_on_stream_close_callback(callbacks, &Http2Callbacks::OnStreamClose);
        rc = nghttp2_session_client_new(&session_, callbacks, this);
        // The session has its own copy of the callbacks, so the table can go, whether or not the
        // session was created.
        nghttp2_session_callbacks_del(callbacks);
    }
    if (rc == 0) {
        // No pushed streams: a DNS answer comes as the response to its request.
        const nghttp2_settings_entry settings[] = {{NGHTTP2_SETTINGS_ENABLE_PUSH, 0}};
        // Only queued: the settings leave with the first Flush, ahead of the first request.
        rc = nghttp2_submit_settings(session_, NGHTTP2_FLAG_NONE, settings, std::size(settings));
    }
    if (rc != 0) {
        error = nghttp2_strerror(rc);
        Close();
        return false;
    }
    return true;
}

// Knows only what has been read so far: a GOAWAY still waiting in the socket does not show here.
bool Http2Session::Usable() const {
    return session_ != nullptr && !broken_ && nghttp2_session_want_read(session_) != 0;
}

// Drains nghttp2 into one buffer before sending, because each piece it hands out is valid only
// until the next call. On false, response.end says why.
bool Http2Session::Flush(const StopSignal& stop, HttpResponse& response) {
    std::vector<uint8_t> out;
    while (true) {
        const uint8_t* data = nullptr;
        const ssize_t n = nghttp2_session_mem_send(session_, &data);
        if (n < 0) {
            response.end = HttpEnd::ProtocolError;
            response.text = nghttp2_strerror(static_cast<int>(n));
            return false;
        }
        if (n == 0) break;
        out.insert(out.end(), data, data + n);
    }
    if (out.empty()) return true;
    const IoResult sent = channel_->SendAll(out, stop);
    if (sent.end == IoEnd::Done) return true;
    response.end = sent.end == IoEnd::Stopped ? HttpEnd::Stopped : HttpEnd::SendFailed;
    if (sent.end == IoEnd::Failed) response.text = channel_->ErrorText(sent.error);
    return false;
}

HttpResponse Http2Session::Post(std::string_view authority, std::string_view path, std::string_view mediaType,
                                std::span<const uint8_t> body, size_t maxBody, const StopSignal& stop) {
    Request request;
    request.body = body;
    request.maxBody = maxBody;
    HttpResponse& response = request.response;
    if (!Usable()) {
        response.end = HttpEnd::Closed;
        return response;
    }
    // Named so that the text outlives the view Header takes of it.
    const std::string length = std::to_string(body.size());
    const nghttp2_nv headers[] = {
        Header(":method", "POST"),         Header(":scheme", "https"),       Header(":authority", authority),
        Header(":path", path),             Header("accept", mediaType),      Header("content-type", mediaType),
        Header("content-length", length),
    };
    nghttp2_data_provider provider{};
    provider.read_callback = &Http2Callbacks::ReadBody;
    // Must be set before the first Flush, where ReadBody looks for the request.
    current_ = &request;
    request.stream = nghttp2_submit_request(session_, nullptr, headers, std::size(headers), &provider, nullptr);
    if (request.stream < 0) {
        response.end = HttpEnd::ProtocolError;
        response.text = nghttp2_strerror(request.stream);
    }

    uint8_t chunk[kReceiveChunk];
    while (request.stream >= 0) {
        // Sending comes first in each turn: the request must leave before its answer is awaited,
        // and received frames may have queued replies such as acknowledgements or our own reset.
        if (!Flush(stop, response)) break;
        if (request.closed) {
            // Tested before the error code, since our own reset closes the stream with CANCEL and
            // would otherwise pass for a reset by the server.
            if (request.cancelled) {
                response.end = HttpEnd::TooLong;
            } else if (request.errorCode != NGHTTP2_NO_ERROR) {
                response.end = HttpEnd::Reset;
                response.text = nghttp2_http2_strerror(request.errorCode);
            }
            break;
        }
        // A GOAWAY that leaves our stream out, or a session nghttp2 has ended.
        if (nghttp2_session_want_read(session_) == 0 && nghttp2_session_want_write(session_) == 0) {
            response.end = HttpEnd::Closed;
            break;
        }
        const IoResult got = channel_->ReceiveSome(chunk, stop);
        if (got.end != IoEnd::Done) {
            response.end = got.end == IoEnd::Stopped  ? HttpEnd::Stopped
                           : got.end == IoEnd::Closed ? HttpEnd::Closed
                                                      : HttpEnd::ReceiveFailed;
            if (got.end == IoEnd::Failed) response.text = channel_->ErrorText(got.error);
            break;
        }
        // The callbacks run inside this call, so the request is up to date when it returns. None
        // of them pauses nghttp2, so the whole chunk is consumed unless there is an error.
        const ssize_t used = nghttp2_session_mem_recv(session_, chunk, got.bytes);
        if (used < 0) {
            response.end = HttpEnd::ProtocolError;
            response.text = nghttp2_strerror(static_cast<int>(used));
            break;
        }
    }
    // The request is about to go out of scope; no callback may find it after this.
    current_ = nullptr;
    // Success sets no end of its own and relies on the initial Done. After a failure the partial
    // body is dropped, but status and content type stay.
    if (response.end != HttpEnd::Done) {
        broken_ = true;
        response.body.clear();
    }
    // response is a reference into request, so without the move the body would be copied.
    return std::move(response);
}

// Can be called repeatedly: without a session it does nothing. The channel must still exist here,
// also when the destructor calls.
void Http2Session::Close() {
    if (session_ == nullptr) return;
    if (!broken_ && channel_ != nullptr && channel_->Active()) {
        // GOAWAY, if the socket takes it at once: a stop given already makes every wait end.
        nghttp2_session_terminate_session(session_, NGHTTP2_NO_ERROR);
        StopSignal stopped;
        stopped.Stop();
        HttpResponse ignored;
        // The outcome is ignored, as the session is deleted either way.
        if (stopped.Valid()) Flush(stopped, ignored);
    }
    nghttp2_session_del(session_);
    session_ = nullptr;
    channel_ = nullptr;
    current_ = nullptr;
}

}  // namespace vexor
