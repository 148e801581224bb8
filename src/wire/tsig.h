#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexor {

// Transaction signatures (RFC 8945): a shared key signs a request and the server signs its
// replies with the same key, every message of a zone transfer, or at least every 100th.

enum class TsigAlgorithm : uint8_t { HmacMd5, HmacSha1, HmacSha224, HmacSha256, HmacSha384, HmacSha512 };

struct TsigKey {
    std::string name;  // lower case, without the final dot
    TsigAlgorithm algorithm = TsigAlgorithm::HmacSha256;
    std::vector<uint8_t> secret;
};

// The algorithm's name as keys and records name it ("hmac-sha256"; "hmac-md5.sig-alg.reg.int").
std::string_view TsigAlgorithmName(TsigAlgorithm algorithm);
// Reads an algorithm's name in any case, with or without its final dot ("hmac-md5" too).
std::optional<TsigAlgorithm> ParseTsigAlgorithm(std::string_view text);

// A key as the command line gives it: [ALGORITHM:]NAME:BASE64SECRET (HMAC-SHA256 by default).
// Nothing, with `error` saying why, for anything else.
std::optional<TsigKey> ParseTsigKeySpec(std::string_view text, std::string& error);
// The first key of a key file as key-generating tools write it:
//   key "name" { algorithm hmac-sha256; secret "BASE64"; };
// (comments as #, // and /* */). Nothing, with `error`, when it holds no whole key.
std::optional<TsigKey> ParseTsigKeyFile(std::string_view text, std::string& error);

// Decodes base64 (blanks ignored); nothing for text that is not base64.
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text);

// The seconds since 1970 the signer puts in its record.
uint64_t TsigNow();

// Signs a request: appends the TSIG record (the last of the additional section) and counts it
// in ARCOUNT. `mac` receives the request's MAC, which the reply's signature covers. False, with
// the message unchanged, when the message is too short or would pass 65,535 bytes, or the
// cryptographic library fails.
bool SignTsig(std::vector<uint8_t>& message, const TsigKey& key, uint64_t timeSigned, uint16_t fudge,
              std::vector<uint8_t>& mac);

// What the check of one reply found.
enum class TsigCheck {
    Verified,      // signed, and the signature is right
    Unsigned,      // no TSIG record, where one may be left out (between signed messages of a transfer)
    Missing,       // no TSIG record where one is needed (the first reply, the last, the 100th in a row)
    BadSignature,  // the MAC does not match
    KeyMismatch,   // signed with another key or algorithm
    Refused,       // the server's TSIG error (error()): BADSIG, BADKEY, BADTIME ...
    BadTime,       // the time signed is further from now than the fudge allows
    Malformed,     // the TSIG record cannot be read, or is not the last record
};

// Checks the replies to one signed request, in the order they came (RFC 8945 §5.3.1: each
// signed reply covers the previous MAC and every unsigned message since it).
class TsigVerifier {
public:
    TsigVerifier(TsigKey key, std::vector<uint8_t> requestMac);
    // The next reply's bytes. `now`: the seconds since 1970.
    TsigCheck Check(std::span<const uint8_t> message, uint64_t now);
    // Whether the stream may end here: the last message checked was signed.
    bool EndsSigned() const { return unsignedRun_ == 0 && checked_ > 0; }
    // The TSIG error of a Refused check (16 BADSIG, 17 BADKEY, 18 BADTIME ...).
    uint16_t Error() const { return error_; }

private:
    TsigKey key_;
    std::vector<uint8_t> priorMac_;
    std::vector<uint8_t> pending_;  // unsigned messages since the last signed one, in order
    unsigned unsignedRun_ = 0;
    unsigned checked_ = 0;
    uint16_t error_ = 0;
};

// A name of its error code: "BADSIG", "BADKEY", "BADTIME", "BADMODE", "BADNAME", "BADALG",
// "BADTRUNC", else the number.
std::string TsigErrorName(uint16_t error);

}  // namespace vexor
