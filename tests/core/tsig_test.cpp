// Transaction signatures: keys as they are given, the signed request, and the checks of a
// stream of signed replies as RFC 8945 §5.3.1 lays them out. The replies are signed here the way
// a server does, written from the RFC; the real server's signatures are checked end to end.
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire/tsig.h"

namespace vexor {
namespace {

// These ten bytes are what c2VjcmV0LWtleQ== decodes to, so the parsing tests and the signing tests
// share one secret.
const std::vector<uint8_t> kSecret = {'s', 'e', 'c', 'r', 'e', 't', '-', 'k', 'e', 'y'};

// The name is in the form the parser gives: lower case, no final dot. It matches ServerSigner's
// default keyName, so a verifier built on this key accepts that signer unless a test changes one
// side.
TsigKey Key() { return TsigKey{"xfr-key.example", TsigAlgorithm::HmacSha256, kSecret}; }

TEST(TsigKeys, CommandLineAndKeyFileForms) {
    std::string error;
    // With a single colon there is no algorithm part, and HMAC-SHA256 is taken. The name given
    // here has capitals and a final dot to show that both are normalised before the key is stored.
    const auto plain = ParseTsigKeySpec("Xfr-Key.Example.:c2VjcmV0LWtleQ==", error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(plain->name, "xfr-key.example");
    EXPECT_EQ(plain->algorithm, TsigAlgorithm::HmacSha256);
    EXPECT_EQ(plain->secret, kSecret);
    const auto sha512 = ParseTsigKeySpec("hmac-sha512:k:c2VjcmV0LWtleQ==", error);
    ASSERT_TRUE(sha512);
    EXPECT_EQ(sha512->algorithm, TsigAlgorithm::HmacSha512);
    const auto md5 = ParseTsigKeySpec("hmac-md5:k:c2VjcmV0LWtleQ==", error);
    ASSERT_TRUE(md5);
    // HMAC-MD5 goes by a longer domain name in TSIG records than the short word a user types, so
    // this name must not be built from the typed one.
    EXPECT_EQ(TsigAlgorithmName(md5->algorithm), "hmac-md5.sig-alg.reg.int");

    // Each row pairs a text with its exact message. Two colons make the first part an algorithm,
    // which is why hmac-sha3 is looked up and refused by name. An empty secret counts as bad
    // base64, and an empty label, in the middle or as the whole name, as a bad key name.
    const std::pair<const char*, const char*> bad[] = {
        {"nosecret", "give NAME:SECRET or ALGORITHM:NAME:SECRET"},
        {"hmac-sha3:k:c2VjcmV0LWtleQ==", "unknown algorithm 'hmac-sha3'"},
        {"k:not base64!", "the secret is not base64"},
        {"k:", "the secret is not base64"},
        {"a..b:c2VjcmV0LWtleQ==", "bad key name"},
        {":c2VjcmV0LWtleQ==", "bad key name"},
    };
    for (const auto& [text, why] : bad) {
        // Neighbouring rows expect the same message, so text left over from the row before could
        // otherwise pass for this row's error.
        error.clear();
        EXPECT_FALSE(ParseTsigKeySpec(text, error)) << text;
        EXPECT_EQ(error, why) << text;
    }

    // The text mixes the three comment styles a key file may hold, and breaks the quoted secret
    // across two lines. The break falls between base64 groups and has to be skipped, not taken as
    // the end of the secret.
    const char file[] =
        "/* made by a key tool */\n"
        "# another comment\n"
        "key \"xfr-key.example\" {\n"
        "\talgorithm hmac-sha256; // the default\n"
        "\tsecret \"c2VjcmV0\nLWtleQ==\";\n"
        "};\n";
    const auto fromFile = ParseTsigKeyFile(file, error);
    ASSERT_TRUE(fromFile) << error;
    EXPECT_EQ(fromFile->name, "xfr-key.example");
    EXPECT_EQ(fromFile->secret, kSecret);
    // A key statement that is found but incomplete gets a different message from a file that has
    // no key statement at all, as the next case shows.
    EXPECT_FALSE(ParseTsigKeyFile("key \"k\" { algorithm hmac-sha256; };", error));
    EXPECT_EQ(error, "the key has no algorithm or no secret");
    EXPECT_FALSE(ParseTsigKeyFile("options { };", error));
    EXPECT_EQ(error, "no key statement");
}

TEST(TsigKeys, Base64) {
    // Four characters give three bytes; each '=' at the end takes one away, so TWE= gives two and
    // TQ== one. Spaces are skipped even between the padding signs.
    EXPECT_EQ(DecodeBase64("TWFu"), (std::vector<uint8_t>{'M', 'a', 'n'}));
    EXPECT_EQ(DecodeBase64("TWE="), (std::vector<uint8_t>{'M', 'a'}));
    EXPECT_EQ(DecodeBase64(" T Q = = "), (std::vector<uint8_t>{'M'}));
    // Padding is required and its place is fixed: three characters without it, a '=' followed by
    // more data, and a third '=' are all refused, with no partial result.
    EXPECT_FALSE(DecodeBase64("TWE"));
    EXPECT_FALSE(DecodeBase64("T=Fu"));
    EXPECT_FALSE(DecodeBase64("TW==="));
}

// ---- a server's signer, from RFC 8945 §4.3 and §5.3.1

std::vector<uint8_t> Wire(const std::string& name) {
    // Each label is written as a length byte and its characters, and a zero ends the name:
    // "xfr-key.example" becomes 7, xfr-key, 7, example, 0, which is 17 bytes. An empty name gives
    // just the zero. Case is kept as given, so callers pass lower-case names, the form a MAC is
    // computed over.
    std::vector<uint8_t> out;
    size_t start = 0;
    while (start < name.size()) {
        size_t dot = name.find('.', start);
        // The last label has no dot after it; taking the end of the string as its dot also puts
        // start past the end, which stops the loop.
        if (dot == std::string::npos) dot = name.size();
        out.push_back(static_cast<uint8_t>(dot - start));
        out.insert(out.end(), name.begin() + static_cast<long>(start), name.begin() + static_cast<long>(dot));
        start = dot + 1;
    }
    out.push_back(0);
    return out;
}

void Put16(std::vector<uint8_t>& v, uint16_t x) {
    // High byte first, the order DNS uses on the wire.
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x));
}
void Put48(std::vector<uint8_t>& v, uint64_t x) {
    // Six bytes, high byte first, with shifts 40, 32, 24, 16, 8 and 0: the time 5000 (0x1388)
    // becomes 0, 0, 0, 0, 0x13, 0x88.
    for (int shift = 40; shift >= 0; shift -= 8) v.push_back(static_cast<uint8_t>(x >> shift));
}

std::vector<uint8_t> Mac(const std::vector<uint8_t>& secret, const std::vector<uint8_t>& data) {
    // HMAC-SHA256 gives 32 bytes and gnutls writes them straight into this buffer, so the size
    // must follow the algorithm if that is changed.
    std::vector<uint8_t> mac(32);
    gnutls_global_init();
    gnutls_hmac_fast(GNUTLS_MAC_SHA256, secret.data(), secret.size(), data.data(), data.size(), mac.data());
    return mac;
}

// A reply the server sends: ID 0x1234 and one question, a name of four `fill` bytes.
std::vector<uint8_t> Reply(uint8_t fill) {
    // The tests rely on these offsets: the header is bytes 0 to 11 with ARCOUNT's low byte at 11,
    // the label length is at 12 and the fill bytes are at 13 to 16. The question ends with type
    // 252 (AXFR) and class 1.
    return {0x12, 0x34, 0x84, 0, 0, 1, 0, 0, 0, 0, 0, 0, 4, fill, fill, fill, fill, 0, 0, 252, 0, 1};
}

// Plays the server's side of one stream, carrying the chain of MACs from call to call. Sign and
// Unsigned must be called in the order the messages reach the verifier, and each stream needs a
// new signer whose prior is the request's MAC. Tests set members with designated initialisers,
// which must follow the order of declaration.
struct ServerSigner {
    std::vector<uint8_t> secret = kSecret;
    std::string keyName = "xfr-key.example";
    std::vector<uint8_t> prior = {};     // the request's MAC, then each signed reply's
    std::vector<uint8_t> unsignedSince = {};  // messages sent unsigned since the last signed one
    bool first = true;
    uint16_t error = 0;

    // Builds the bytes to be signed, computes the MAC, appends the TSIG record and moves the chain
    // on. The message is taken by value, so the caller's copy stays unsigned.
    std::vector<uint8_t> Sign(std::vector<uint8_t> message, uint64_t time) {
        std::vector<uint8_t> data;
        // The earlier MAC goes in with its length in front, 0x00 0x20 for 32 bytes. This ties a
        // reply to the request and to the signed replies before it.
        Put16(data, static_cast<uint16_t>(prior.size()));
        data.insert(data.end(), prior.begin(), prior.end());
        // Messages sent without a signature are covered here, whole and in the order they were
        // sent, ahead of the current one.
        data.insert(data.end(), unsignedSince.begin(), unsignedSince.end());
        data.insert(data.end(), message.begin(), message.end());
        const std::vector<uint8_t> name = Wire(keyName), algorithm = Wire("hmac-sha256");
        // The first reply's MAC covers the record's full variables: name, class ANY, TTL 0,
        // algorithm, time, fudge, error and other-data length. Later replies cover just the time
        // and the fudge, so the two blocks under this condition must stay in step.
        if (first) {
            data.insert(data.end(), name.begin(), name.end());
            Put16(data, 255);
            data.insert(data.end(), {0, 0, 0, 0});
            data.insert(data.end(), algorithm.begin(), algorithm.end());
        }
        Put48(data, time);
        Put16(data, 300);
        if (first) {
            Put16(data, error);
            Put16(data, 0);
        }
        const std::vector<uint8_t> mac = Mac(secret, data);
        std::vector<uint8_t> rr = name;
        Put16(rr, 250);
        Put16(rr, 255);
        rr.insert(rr.end(), {0, 0, 0, 0});
        std::vector<uint8_t> rdata = algorithm;
        Put48(rdata, time);
        Put16(rdata, 300);
        Put16(rdata, static_cast<uint16_t>(mac.size()));
        rdata.insert(rdata.end(), mac.begin(), mac.end());
        // The original ID, equal to the first two bytes that Reply writes.
        Put16(rdata, 0x1234);
        Put16(rdata, error);
        Put16(rdata, 0);
        Put16(rr, static_cast<uint16_t>(rdata.size()));
        rr.insert(rr.end(), rdata.begin(), rdata.end());
        message.insert(message.end(), rr.begin(), rr.end());
        // Raised after the MAC is computed, because the MAC covers the message as it was before
        // the record was added. A verifier has to undo this step before it computes its own MAC.
        message[11] = static_cast<uint8_t>(message[11] + 1);  // ARCOUNT
        // The next reply starts from this MAC, and the unsigned messages it has just covered must
        // not be counted twice.
        prior = mac;
        unsignedSince.clear();
        first = false;
        return message;
    }
    std::vector<uint8_t> Unsigned(const std::vector<uint8_t>& message) {
        // The message goes out unchanged, but its bytes are kept so that the next Sign covers
        // them.
        unsignedSince.insert(unsignedSince.end(), message.begin(), message.end());
        return message;
    }
};

// The request gets the record last and counted; its MAC is what the replies start from.
TEST(Tsig, SignedRequest) {
    std::vector<uint8_t> request = {0xAB, 0xCD, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // SignTsig appends to the request in place, so the unsigned bytes are kept for computing the
    // expected MAC.
    const std::vector<uint8_t> bare = request;
    std::vector<uint8_t> mac;
    ASSERT_TRUE(SignTsig(request, Key(), 1000, 300, mac));
    EXPECT_EQ(request[11], 1);
    // What the server computes over the request and the record's variables.
    std::vector<uint8_t> data = bare;
    const std::vector<uint8_t> name = Wire("xfr-key.example"), algorithm = Wire("hmac-sha256");
    // No earlier MAC comes before the request, unlike in ServerSigner::Sign, since a request
    // starts the chain.
    data.insert(data.end(), name.begin(), name.end());
    Put16(data, 255);
    data.insert(data.end(), {0, 0, 0, 0});
    data.insert(data.end(), algorithm.begin(), algorithm.end());
    Put48(data, 1000);
    Put16(data, 300);
    Put16(data, 0);
    Put16(data, 0);
    EXPECT_EQ(mac, Mac(kSecret, data));
    // The record: the key's name, TSIG, ANY, TTL 0, then algorithm, time, fudge, the MAC, the ID.
    std::vector<uint8_t> rr = name;
    Put16(rr, 250);
    Put16(rr, 255);
    rr.insert(rr.end(), {0, 0, 0, 0});
    // The data's length: 10 for time, fudge and MAC size, 32 for the MAC, 6 for original ID, error
    // and other-data length. With the 13 bytes of the algorithm name that makes 61.
    Put16(rr, static_cast<uint16_t>(algorithm.size() + 10 + 32 + 6));
    rr.insert(rr.end(), algorithm.begin(), algorithm.end());
    Put48(rr, 1000);
    Put16(rr, 300);
    Put16(rr, 32);
    rr.insert(rr.end(), mac.begin(), mac.end());
    Put16(rr, 0xABCD);
    Put16(rr, 0);
    Put16(rr, 0);
    // The request is a bare 12-byte header, so the record starts at offset 12.
    EXPECT_EQ(std::vector<uint8_t>(request.begin() + 12, request.end()), rr);
}

TEST(Tsig, StreamOfReplies) {
    // No real request is needed: the chain works as long as signer and verifier start from the
    // same bytes.
    const std::vector<uint8_t> requestMac(32, 7);
    const uint64_t now = 5000;
    {
        SCOPED_TRACE("signed, unsigned, signed");
        ServerSigner server{.prior = requestMac};
        TsigVerifier check(Key(), requestMac);
        EXPECT_EQ(check.Check(server.Sign(Reply(1), now), now), TsigCheck::Verified);
        EXPECT_EQ(check.Check(server.Unsigned(Reply(2)), now), TsigCheck::Unsigned);
        // An unsigned message is accepted for the time being, but a stream that stops here has a
        // tail no MAC covers.
        EXPECT_FALSE(check.EndsSigned());
        EXPECT_EQ(check.Check(server.Sign(Reply(3), now + 1), now), TsigCheck::Verified);
        EXPECT_TRUE(check.EndsSigned());
    }
    {
        SCOPED_TRACE("the first reply must be signed");
        TsigVerifier check(Key(), requestMac);
        EXPECT_EQ(check.Check(Reply(1), now), TsigCheck::Missing);
    }
    {
        SCOPED_TRACE("at most 99 unsigned in a row");
        ServerSigner server{.prior = requestMac};
        TsigVerifier check(Key(), requestMac);
        EXPECT_EQ(check.Check(server.Sign(Reply(1), now), now), TsigCheck::Verified);
        for (int i = 0; i < 99; ++i) ASSERT_EQ(check.Check(server.Unsigned(Reply(2)), now), TsigCheck::Unsigned);
        // The hundredth message in a row without a signature. It bypasses the signer, whose state
        // no longer matters.
        EXPECT_EQ(check.Check(Reply(2), now), TsigCheck::Missing);
    }
    {
        SCOPED_TRACE("a changed byte, in a signed or an unsigned message");
        ServerSigner server{.prior = requestMac};
        TsigVerifier check(Key(), requestMac);
        std::vector<uint8_t> first = server.Sign(Reply(1), now);
        // Byte 14 is the second fill byte, changed from 1 to 0 after signing.
        first[14] ^= 1;
        EXPECT_EQ(check.Check(first, now), TsigCheck::BadSignature);

        ServerSigner later{.prior = requestMac};
        TsigVerifier check2(Key(), requestMac);
        EXPECT_EQ(check2.Check(later.Sign(Reply(1), now), now), TsigCheck::Verified);
        std::vector<uint8_t> middle = later.Unsigned(Reply(2));
        // Only the copy on its way to the verifier changes, from 2 to 3; the signer keeps the
        // original. The change cannot show in the unsigned message itself, so the failure comes at
        // the next signed one.
        middle[13] ^= 1;
        EXPECT_EQ(check2.Check(middle, now), TsigCheck::Unsigned);
        EXPECT_EQ(check2.Check(later.Sign(Reply(3), now), now), TsigCheck::BadSignature);
    }
    {
        SCOPED_TRACE("another secret, another key, a server's error, the time");
        ServerSigner other{.secret = {1, 2, 3}, .prior = requestMac};
        EXPECT_EQ(TsigVerifier(Key(), requestMac).Check(other.Sign(Reply(1), now), now), TsigCheck::BadSignature);
        ServerSigner renamed{.keyName = "other.example", .prior = requestMac};
        EXPECT_EQ(TsigVerifier(Key(), requestMac).Check(renamed.Sign(Reply(1), now), now), TsigCheck::KeyMismatch);
        // The MAC is good and covers the error code, so the verifier reports the server's refusal,
        // not a bad signature of its own finding.
        ServerSigner refusing{.prior = requestMac, .error = 16};
        TsigVerifier check(Key(), requestMac);
        EXPECT_EQ(check.Check(refusing.Sign(Reply(1), now), now), TsigCheck::Refused);
        EXPECT_EQ(check.Error(), 16);
        EXPECT_EQ(TsigErrorName(check.Error()), "BADSIG");
        ServerSigner late{.prior = requestMac};
        // The fudge is 300 seconds and the clock is 301 past the time signed, one second too many.
        // The MAC itself matches.
        EXPECT_EQ(TsigVerifier(Key(), requestMac).Check(late.Sign(Reply(1), now), now + 301), TsigCheck::BadTime);
        // This signer starts from another request's MAC, so a reply that is well signed for one
        // request fails for a different one.
        ServerSigner wrongRequest{.prior = std::vector<uint8_t>(32, 8)};
        EXPECT_EQ(TsigVerifier(Key(), requestMac).Check(wrongRequest.Sign(Reply(1), now), now), TsigCheck::BadSignature);
    }
    {
        SCOPED_TRACE("a record that cannot be read");
        ServerSigner server{.prior = requestMac};
        std::vector<uint8_t> cut = server.Sign(Reply(1), now);
        // Three bytes less cuts into the error field, while the record's length still claims all
        // 61.
        cut.resize(cut.size() - 3);
        EXPECT_EQ(TsigVerifier(Key(), requestMac).Check(cut, now), TsigCheck::Malformed);
    }
}

}  // namespace
}  // namespace vexor
