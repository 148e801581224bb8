/*
 * Renders a DNSSEC verdict as JSON and splices it into an existing JSON document. ValidationAsJson
 * builds the tree zone by zone and dumps it to text; WithValidation works on the finished document
 * as a string, without parsing it, and inserts that text before the closing brace.
 */
#include "present/validation_json.h"

#include <nlohmann/json.hpp>

namespace vexor {

namespace {

const char* LinkStatusName(LinkStatus status) {
    switch (status) {
        case LinkStatus::Secure: return "secure";
        case LinkStatus::Bogus: return "bogus";
        case LinkStatus::Insecure: break;
    }
    // Reached for Insecure and for a value outside the enumerators.
    return "insecure";
}

}  // namespace

std::string ValidationAsJson(const ChainOfTrust& chain) {
    // Text from replies may hold any byte: replaced, never a broken document.
    using Json = nlohmann::json;
    Json zones = Json::array();
    for (const ChainZone& z : chain.zones) {
        Json ds = Json::array(), keys = Json::array(), signatures = Json::array();
        for (const ChainDs& d : z.ds) ds.push_back(d.text);
        for (const ChainKey& k : z.keys) keys.push_back(k.text);
        for (const ChainSignature& s : z.signatures) {
            Json sig{{"set", s.signedSet}, {"keytag", s.keyTag}, {"status", LinkStatusName(s.status)}};
            // An empty reason is left out for signatures and zones, while the outer object always
            // has its reason member.
            if (!s.reason.empty()) sig["reason"] = s.reason;
            signatures.push_back(std::move(sig));
        }
        Json zone{{"zone", z.zone}, {"status", LinkStatusName(z.status)}};
        if (!z.reason.empty()) zone["reason"] = z.reason;
        zone["ds"] = std::move(ds);
        zone["dnskey"] = std::move(keys);
        zone["rrsig"] = std::move(signatures);
        zones.push_back(std::move(zone));
    }
    Json out{{"status", std::string(DnssecStatusName(chain.status))}, {"reason", chain.reason}, {"chain", std::move(zones)}};
    // Without the replace handler, dump throws on invalid UTF-8. The -1 keeps the output on one
    // line.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string WithValidation(std::string document, const ChainOfTrust& chain) {
    while (!document.empty() && document.back() != '}') document.pop_back();
    // Anything after the last closing brace, such as a line feed, has been dropped by now. A text
    // with no such brace comes back empty.
    if (document.empty()) return document;
    document.pop_back();
    // Decides on the comma: {"a":1} needs one before the new member, whereas {} or a brace
    // followed by blanks and line feeds does not.
    const bool empty = document.find_last_not_of(" \n") != std::string::npos && document[document.find_last_not_of(" \n")] == '{';
    document += empty ? "\"dnssec\":" : ",\"dnssec\":";
    document += ValidationAsJson(chain);
    document += '}';
    return document;
}

}  // namespace vexor
