#pragma once
// A DNS-over-TLS server run by the test itself, with certificates made at run time: the faults no
// real server shows on demand (a close during the handshake, a handshake that never ends, an
// expired certificate), and a count of connections and queries, so that a test sees what went
// over the wire.
#include <arpa/inet.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vexor::testing {

// A key and its certificate.
class TestCertificate {
public:
    TestCertificate() {
        gnutls_x509_privkey_init(&key_);
        gnutls_x509_crt_init(&crt_);
    }
    ~TestCertificate() {
        gnutls_x509_crt_deinit(crt_);
        gnutls_x509_privkey_deinit(key_);
    }
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    // A self-signed authority.
    static bool MakeAuthority(TestCertificate& c, const char* commonName) {
        if (!c.Begin(commonName, 1, 86400)) return false;
        gnutls_x509_crt_set_basic_constraints(c.crt_, 1, -1);
        gnutls_x509_crt_set_key_usage(c.crt_, GNUTLS_KEY_KEY_CERT_SIGN | GNUTLS_KEY_CRL_SIGN);
        return gnutls_x509_crt_sign2(c.crt_, c.crt_, c.key_, GNUTLS_DIG_SHA256, 0) >= 0;
    }
    // A server's, for dns.vexor.test, localhost and 127.0.0.1, signed by `authority`, valid
    // until `validFor` seconds from now (a negative one has expired).
    static bool MakeServer(TestCertificate& c, const TestCertificate& authority, long validFor) {
        if (!c.Begin("dns.vexor.test", 2, validFor)) return false;
        gnutls_x509_crt_set_basic_constraints(c.crt_, 0, -1);
        gnutls_x509_crt_set_key_usage(c.crt_, GNUTLS_KEY_DIGITAL_SIGNATURE);
        gnutls_x509_crt_set_key_purpose_oid(c.crt_, GNUTLS_KP_TLS_WWW_SERVER, 0);
        for (const char* name : {"dns.vexor.test", "localhost"})
            gnutls_x509_crt_set_subject_alt_name(c.crt_, GNUTLS_SAN_DNSNAME, name, std::strlen(name), GNUTLS_FSAN_APPEND);
        in_addr loopback{};
        inet_pton(AF_INET, "127.0.0.1", &loopback);
        gnutls_x509_crt_set_subject_alt_name(c.crt_, GNUTLS_SAN_IPADDRESS, &loopback, sizeof loopback, GNUTLS_FSAN_APPEND);
        return gnutls_x509_crt_sign2(c.crt_, authority.crt_, authority.key_, GNUTLS_DIG_SHA256, 0) >= 0;
    }

    std::string Pem() const {
        gnutls_datum_t out{};
        if (gnutls_x509_crt_export2(crt_, GNUTLS_X509_FMT_PEM, &out) < 0) return {};
        std::string pem(reinterpret_cast<const char*>(out.data), out.size);
        gnutls_free(out.data);
        return pem;
    }
    gnutls_x509_crt_t crt() { return crt_; }
    gnutls_x509_privkey_t key() { return key_; }

private:
    bool Begin(const char* commonName, unsigned serial, long validFor) {
        if (gnutls_x509_privkey_generate(key_, GNUTLS_PK_ECDSA, GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), 0) < 0)
            return false;
        const std::string dn = std::string("CN=") + commonName;
        const unsigned char serialBytes[] = {static_cast<unsigned char>(serial)};
        const time_t now = time(nullptr);
        return gnutls_x509_crt_set_version(crt_, 3) >= 0 && gnutls_x509_crt_set_dn(crt_, dn.c_str(), nullptr) >= 0 &&
               gnutls_x509_crt_set_serial(crt_, serialBytes, sizeof serialBytes) >= 0 &&
               gnutls_x509_crt_set_activation_time(crt_, now - 2 * 86400) >= 0 &&
               gnutls_x509_crt_set_expiration_time(crt_, now + validFor) >= 0 && gnutls_x509_crt_set_key(crt_, key_) >= 0;
    }

    gnutls_x509_privkey_t key_ = nullptr;
    gnutls_x509_crt_t crt_ = nullptr;
};

// The test's authorities, as PEM files in a folder of their own: the one that signs the
// servers' certificates and an unrelated one.
class TestAuthorities {
public:
    TestAuthorities() {
        char folder[] = "/tmp/vexor-tls-test-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        folder_ = folder;
        ok_ = TestCertificate::MakeAuthority(ca_, "Vexor test authority") &&
              TestCertificate::MakeAuthority(other_, "Vexor unrelated authority") && Write("ca.pem", ca_.Pem()) &&
              Write("other-ca.pem", other_.Pem());
    }
    ~TestAuthorities() {
        if (folder_.empty()) return;
        std::remove(CaFile().c_str());
        std::remove(OtherCaFile().c_str());
        rmdir(folder_.c_str());
    }
    bool Ok() const { return ok_; }
    std::string CaFile() const { return folder_ + "/ca.pem"; }
    std::string OtherCaFile() const { return folder_ + "/other-ca.pem"; }
    TestCertificate& Ca() { return ca_; }

private:
    bool Write(const char* name, const std::string& text) {
        FILE* f = std::fopen((folder_ + "/" + name).c_str(), "w");
        if (f == nullptr) return false;
        const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        return std::fclose(f) == 0 && ok && !text.empty();
    }

    std::string folder_;
    TestCertificate ca_;
    TestCertificate other_;
    bool ok_ = false;
};

enum class TlsBehaviour {
    Answer,                 // answers every query of every connection
    CloseAfterFirstAnswer,  // answers one query, then ends the connection (as a server idle too long)
    CloseAtHandshake,       // accepts and closes at once
    SilentAtHandshake,      // accepts and never says a word
    Transfer,               // answers with a zone transfer in two messages: SOA and A, then SOA
    TransferCut,            // the first message of that transfer, then ends the connection
};

// Listens on 127.0.0.1 (a free port) and serves one connection after another on its own thread.
// The reply to a query is its header (QR set, no records) and its question.
class TlsTestServer {
public:
    TlsTestServer(TestAuthorities& authorities, TlsBehaviour behaviour, long validFor = 86400)
        : behaviour_(behaviour), stop_(eventfd(0, EFD_CLOEXEC)) {
        if (!TestCertificate::MakeServer(certificate_, authorities.Ca(), validFor)) return;
        gnutls_certificate_allocate_credentials(&credentials_);
        gnutls_x509_crt_t chain[] = {certificate_.crt()};
        if (gnutls_certificate_set_x509_key(credentials_, chain, 1, certificate_.key()) < 0) return;
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 4) != 0) return;
        socklen_t length = sizeof address_;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address_), &length);
        ok_ = true;
        thread_ = std::thread([this] { Serve(); });
    }
    ~TlsTestServer() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(stop_, &one, sizeof one);
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
        if (credentials_ != nullptr) gnutls_certificate_free_credentials(credentials_);
        close(stop_);
    }
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    bool Ok() const { return ok_; }
    uint16_t Port() const { return ntohs(address_.sin_port); }
    sockaddr_in Address() const { return address_; }
    int Connections() const { return connections_; }
    // The queries that came in whole over an established session, by their length.
    std::vector<size_t> Queries() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return queries_;
    }

private:
    // Waits for `fd` (or the stop): false once stopped.
    bool Wait(int fd, short events) {
        pollfd fds[2] = {{fd, events, 0}, {stop_, POLLIN, 0}};
        while (poll(fds, 2, -1) < 0) {
        }
        return fds[1].revents == 0;
    }

    void Serve() {
        while (Wait(fd_, POLLIN)) {
            const int conn = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (conn < 0) continue;
            ++connections_;
            if (behaviour_ == TlsBehaviour::SilentAtHandshake) {
                Wait(stop_, POLLIN);  // until the test ends
            } else if (behaviour_ != TlsBehaviour::CloseAtHandshake) {
                ServeSession(conn);
            }
            close(conn);
        }
    }

    // Runs a GnuTLS call on the non-blocking socket until it is done; false on failure or stop.
    template <typename Call>
    bool Drive(gnutls_session_t session, int conn, Call call, ssize_t& rc) {
        while (true) {
            rc = call();
            if (rc != GNUTLS_E_AGAIN && rc != GNUTLS_E_INTERRUPTED) return rc >= 0;
            if (!Wait(conn, gnutls_record_get_direction(session) == 1 ? POLLOUT : POLLIN)) return false;
        }
    }

    bool ReadExactly(gnutls_session_t session, int conn, uint8_t* data, size_t size) {
        size_t got = 0;
        while (got < size) {
            ssize_t rc = 0;
            if (!Drive(session, conn, [&] { return gnutls_record_recv(session, data + got, size - got); }, rc) || rc == 0)
                return false;
            got += static_cast<size_t>(rc);
        }
        return true;
    }

    void ServeSession(int conn) {
        gnutls_session_t session = nullptr;
        gnutls_init(&session, GNUTLS_SERVER | GNUTLS_NONBLOCK | GNUTLS_NO_SIGNAL);
        gnutls_set_default_priority(session);
        gnutls_credentials_set(session, GNUTLS_CRD_CERTIFICATE, credentials_);
        gnutls_transport_set_int(session, conn);
        ssize_t rc = 0;
        if (Drive(session, conn, [&] { return static_cast<ssize_t>(gnutls_handshake(session)); }, rc)) {
            while (true) {
                uint8_t prefix[2];
                if (!ReadExactly(session, conn, prefix, 2)) break;
                std::vector<uint8_t> query(static_cast<size_t>(prefix[0] << 8 | prefix[1]));
                if (query.size() < 12 || !ReadExactly(session, conn, query.data(), query.size())) break;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    queries_.push_back(query.size());
                }
                std::vector<std::vector<uint8_t>> replies = {ReplyTo(query)};
                if (behaviour_ == TlsBehaviour::Transfer || behaviour_ == TlsBehaviour::TransferCut) {
                    replies = {TransferMessage(query, true)};
                    if (behaviour_ == TlsBehaviour::Transfer) replies.push_back(TransferMessage(query, false));
                }
                std::vector<uint8_t> framed;
                for (const std::vector<uint8_t>& reply : replies) {
                    framed.push_back(static_cast<uint8_t>(reply.size() >> 8));
                    framed.push_back(static_cast<uint8_t>(reply.size()));
                    framed.insert(framed.end(), reply.begin(), reply.end());
                }
                if (!Drive(session, conn, [&] { return gnutls_record_send(session, framed.data(), framed.size()); }, rc))
                    break;
                if (behaviour_ == TlsBehaviour::CloseAfterFirstAnswer || behaviour_ == TlsBehaviour::TransferCut) {
                    gnutls_bye(session, GNUTLS_SHUT_WR);
                    break;
                }
            }
        }
        gnutls_deinit(session);
    }

    // The query's header with QR set and no records beyond its first question.
    static std::vector<uint8_t> ReplyTo(const std::vector<uint8_t>& query) {
        size_t end = 12;
        while (end < query.size() && query[end] != 0) end += 1 + query[end];
        end += 5;  // the root label, type and class
        std::vector<uint8_t> reply(query.begin(), query.begin() + static_cast<long>(std::min(end, query.size())));
        reply[2] |= 0x80;
        reply[3] = 0x80;
        for (size_t i = 4; i < 12; ++i) reply[i] = 0;
        reply[5] = 1;
        return reply;
    }

    // A message of a transfer of the question's zone: the first holds its SOA (serial 1) and an
    // A record, the second the closing SOA.
    static std::vector<uint8_t> TransferMessage(const std::vector<uint8_t>& query, bool first) {
        std::vector<uint8_t> reply = ReplyTo(query);
        reply[7] = first ? 2 : 1;  // ANCOUNT
        const std::vector<uint8_t> soa = {0xC0, 12, 0, 6, 0, 1, 0, 0, 0x0E, 0x10, 0, 22, 0, 0, 0, 0, 0, 1,
                                          0,    0,  0, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0, 0, 0, 0};
        reply.insert(reply.end(), soa.begin(), soa.end());
        if (first) reply.insert(reply.end(), {0xC0, 12, 0, 1, 0, 1, 0, 0, 0x0E, 0x10, 0, 4, 192, 0, 2, 1});
        return reply;
    }

    TlsBehaviour behaviour_;
    int stop_;
    int fd_ = -1;
    bool ok_ = false;
    sockaddr_in address_{};
    TestCertificate certificate_;
    gnutls_certificate_credentials_t credentials_ = nullptr;
    std::thread thread_;
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<size_t> queries_;
};

}  // namespace vexor::testing
