#pragma once
#include <gnutls/gnutls.h>

#include <string>

namespace vexor {

// The certificates a server's certificate must chain to: the system's trust store, or the PEM
// certificates of a file a person named instead. Shared by the connections of one query and read
// once, by the first of them, on its exchange's thread (the exchanges of a query run one after
// another). Never compiled in: a test makes its own authority at run time.
class TlsTrust {
public:
    explicit TlsTrust(std::string caFile);  // empty: the system's store
    ~TlsTrust();
    TlsTrust(const TlsTrust&) = delete;
    TlsTrust& operator=(const TlsTrust&) = delete;

    // Reads the certificates on the first call; false (Problem() says why) when none could be
    // read. Later calls give the first answer.
    bool Load();
    const std::string& Problem() const { return problem_; }
    const std::string& CaFile() const { return caFile_; }
    gnutls_certificate_credentials_t Credentials() const { return credentials_; }

private:
    std::string caFile_;
    gnutls_certificate_credentials_t credentials_ = nullptr;
    bool loaded_ = false;
    bool globalInit_ = false;  // this object holds a count of the library's set-up
    bool ok_ = false;
    std::string problem_;
};

}  // namespace vexor
