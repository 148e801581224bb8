#include "net/tls_trust.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "net/socket.h"

namespace vexor {

namespace {

// A trust file larger than this is no list of certificates (the system's whole store is 0.2 MiB).
constexpr off_t kMaxTrustFile = 16 << 20;

// The whole file, or false with the system's reason.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out, std::string& problem) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = SystemErrorText(errno);
        return false;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (!ok) problem = SystemErrorText(errno);
    else if (!S_ISREG(st.st_mode)) problem = "not a file";
    else if (st.st_size > kMaxTrustFile) problem = "too large for a list of certificates";
    ok = ok && problem.empty();
    while (ok) {
        unsigned char buffer[16384];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = SystemErrorText(errno);
            ok = false;
        } else if (n == 0) {
            break;
        } else if (out.size() + static_cast<size_t>(n) > static_cast<size_t>(kMaxTrustFile)) {
            problem = "too large for a list of certificates";
            ok = false;
        } else {
            out.insert(out.end(), buffer, buffer + n);
        }
    }
    close(fd);
    return ok;
}

}  // namespace

TlsTrust::TlsTrust(std::string caFile) : caFile_(std::move(caFile)) {}

TlsTrust::~TlsTrust() {
    if (credentials_ != nullptr) gnutls_certificate_free_credentials(credentials_);
    if (globalInit_) gnutls_global_deinit();
}

bool TlsTrust::Load() {
    if (loaded_) return ok_;
    loaded_ = true;
    // The library is set up once per process (a program may have deferred that until now); later
    // calls only count.
    int rc = gnutls_global_init();
    if (rc < 0) {
        problem_ = gnutls_strerror(rc);
        return false;
    }
    globalInit_ = true;
    rc = gnutls_certificate_allocate_credentials(&credentials_);
    if (rc < 0) {
        credentials_ = nullptr;
        problem_ = gnutls_strerror(rc);
        return false;
    }
    // The number of certificates read, or an error.
    if (caFile_.empty()) {
        rc = gnutls_certificate_set_x509_system_trust(credentials_);
    } else {
        // Read here rather than by the library, so that a missing file says so in the system's words.
        std::vector<unsigned char> pem;
        if (!ReadWholeFile(caFile_, pem, problem_)) return false;
        const gnutls_datum_t data{pem.data(), static_cast<unsigned>(pem.size())};
        rc = gnutls_certificate_set_x509_trust_mem(credentials_, &data, GNUTLS_X509_FMT_PEM);
    }
    if (rc < 0) problem_ = gnutls_strerror(rc);
    else if (rc == 0) problem_ = "no certificate in it";
    ok_ = rc > 0;
    return ok_;
}

}  // namespace vexor
