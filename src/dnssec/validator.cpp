/*
 * Walks the DNSSEC chain from a trust anchor down to the zone that answered, then judges the reply
 * with that zone's keys. ValidateReply builds one Validation, whose Run enters the anchor's zone,
 * asks for DS records one label at a time, and either enters a signed child with EnterZone or has
 * ProveNoDs account for a missing DS. CheckAnswer then checks the answer's signatures or the proof
 * of denial. Signatures are checked in CheckRrset, which also records them in chain_, while
 * Verdict stores the outcome there. A Validation serves one reply, as chain_ is not reset.
 */
#include "dnssec/validator.h"

#include <gnutls/gnutls.h>

#include <algorithm>
#include <optional>

#include "dnssec/denial_records.h"
#include "dnssec/dnskey_digest.h"
#include "dnssec/record_text.h"
#include "dnssec/signature_check.h"
#include "wire/type_codes.h"

namespace vexor {

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Owners are compared byte for byte, with no case folding, so the name given has to be in the same
// case as the records. An empty list means that the section has none.
std::vector<RrsetRecord> RecordsOf(const ValidationReply& reply, MessageSection section, std::span<const uint8_t> owner,
                                   uint16_t type) {
    std::vector<RrsetRecord> out;
    for (const ReplyRecord& r : reply.records)
        if (r.section == section && r.record.type == type &&
            std::equal(r.record.owner.begin(), r.record.owner.end(), owner.begin(), owner.end()))
            out.push_back(r.record);
    return out;
}

// The RRSIGs of a section over (owner, type).
std::vector<RrsetRecord> SignaturesOver(const ValidationReply& reply, MessageSection section, std::span<const uint8_t> owner,
                                        uint16_t type) {
    std::vector<RrsetRecord> out;
    for (const RrsetRecord& r : RecordsOf(reply, section, owner, kTypeRrsig))
        if (r.rdata.size() >= 2 && U16(r.rdata.data()) == type) out.push_back(r);
    return out;
}

// A signer name in lower case; empty when the RRSIG cannot be read.
WireName SignerOf(const RrsetRecord& rrsig) {
    RrsigFields fields;
    if (!ParseRrsig(rrsig.rdata, fields)) return {};
    WireName signer = fields.signer;
    // Folding the whole wire name leaves its structure alone: a label length is at most 63, below
    // 'A' (65), so no length byte is changed.
    for (uint8_t& b : signer)
        if (b >= 'A' && b <= 'Z') b = static_cast<uint8_t>(b + 32);
    return signer;
}

// The signature's time as the clock's, from 32 bits read in serial arithmetic near `now`.
int64_t SignatureTime(uint32_t field, int64_t now) {
    // The difference is taken modulo 2^32 and read as signed, which gives the nearest such time.
    // With now at 4294967396 (2^32 + 100) and a field of 50, the difference is -50 and the result
    // is 4294967346.
    return now + static_cast<int32_t>(field - static_cast<uint32_t>(now));
}

struct Checked {
    bool ok = false;
    std::string reason;  // when not: the whole reason, "RRSIG for ... expired ..."
    int labels = -1;     // when ok: the RRSIG's labels field (a wildcard's expansion has fewer)
};

struct ZoneState {
    WireName zone;
    std::vector<std::vector<uint8_t>> keys;  // the DNSKEY set's record data, once secure
};

// The state of one validation. chain_ gains an entry as a zone is reached, and signatures are
// attached to the last entry unless an index is given, so the order of adding entries and checking
// RRsets matters.
class Validation {
public:
    Validation(RecordFetcher& fetcher, const TrustAnchor& anchor, const WireName& qname, uint16_t qtype, int64_t now)
        : fetcher_(fetcher), anchor_(anchor), qname_(qname), qtype_(qtype), now_(now) {}

    // Returns chain_ at the first point where the walk cannot go on. The tests at the top come
    // before the first fetch, so an unusable anchor, a question outside its zone or another
    // response code costs no query.
    ChainOfTrust Run(const ValidationReply& reply) {
        chain_.question = RrsetName(qname_, qtype_);
        if (!anchor_.Usable()) return Verdict(DnssecStatus::Indeterminate, "no trust anchor: " + anchor_.problem);
        if (!NameIsBelowOrEqual(qname_, anchor_.zone))
            return Verdict(DnssecStatus::Indeterminate,
                           "the trust anchor is for " + WireNameText(anchor_.zone) + ", not above " + WireNameText(qname_));
        if (reply.rcode != 0 && reply.rcode != 3)
            return Verdict(DnssecStatus::Indeterminate, "the reply's response code is not NOERROR or NXDOMAIN");

        // The zone that signed the reply says how far down the chain must lead; unsigned, the
        // chain is followed to the name itself, to find where it ends.
        WireName target = qname_;
        // The signer is read before anything is verified, so it only sets how deep to walk;
        // CheckRrset later compares it with the zone that was really reached.
        if (const std::optional<WireName> signer = ReplySigner(reply)) target = *signer;
        // A DS lies in the parent's zone.
        if (qtype_ == kTypeDs && target == qname_ && NameLabelCount(target) > NameLabelCount(anchor_.zone))
            target = NameSuffix(target, NameLabelCount(target) - 1);

        ZoneState current;
        std::vector<std::vector<uint8_t>> anchorDs = anchor_.ds;
        // The anchor's zone goes through the same check as a child: its DNSKEY set is fetched and
        // must be signed by a key the anchor names. On false, chain_ already holds the verdict.
        if (!EnterZone(anchor_.zone, anchorDs, true, current)) return chain_;
        const int depth = NameLabelCount(target);
        for (int n = NameLabelCount(current.zone) + 1; n <= depth; ++n) {
            if (fetcher_.Stopped()) return Verdict(DnssecStatus::Indeterminate, "validation was stopped");
            const WireName name = NameSuffix(target, n);
            ValidationReply dsReply;
            std::string problem;
            if (!fetcher_.Fetch(name, kTypeDs, dsReply, problem))
                return Verdict(DnssecStatus::Indeterminate, "the DS records of " + WireNameText(name) + " could not be fetched: " + problem);
            std::vector<RrsetRecord> ds = RecordsOf(dsReply, MessageSection::Answer, name, kTypeDs);
            if (!ds.empty()) {
                // The DS set belongs to the parent, so current's keys check it, and before an
                // entry for the child is added: CheckRrset attaches the signatures to the last
                // entry, which is still the parent's.
                const Checked checked = CheckRrset(current, ds, dsReply, MessageSection::Answer);
                if (!checked.ok) {
                    ChainZone& zone = chain_.zones.emplace_back();
                    zone.zone = WireNameText(name);
                    zone.status = LinkStatus::Bogus;
                    zone.reason = checked.reason;
                    for (const RrsetRecord& d : ds) zone.ds.push_back(DsEntry(d, LinkStatus::Bogus, checked.reason));
                    return Verdict(DnssecStatus::Bogus, checked.reason);
                }
                std::vector<std::vector<uint8_t>> dsData;
                for (const RrsetRecord& d : ds) dsData.push_back(d.rdata);
                ZoneState child;
                // The verified DS data decides which of the child's keys may sign its DNSKEY set.
                // After this the child is current, and its keys check the next DS.
                if (!EnterZone(name, dsData, false, child)) return chain_;
                current = std::move(child);
                continue;
            }
            switch (ProveNoDs(current, name, dsReply)) {
                // This continue belongs to the for loop: the name is not a zone of its own, so the
                // same keys serve one label further down.
                case NoDs::NotACut: continue;
                // A proven delegation without DS ends the signed chain, so the reply's own records
                // are not checked and the verdict is Insecure, not Bogus.
                case NoDs::Insecure: {
                    ChainZone& zone = chain_.zones.emplace_back();
                    zone.zone = WireNameText(name);
                    zone.status = LinkStatus::Insecure;
                    zone.reason = "no DS";
                    return Verdict(DnssecStatus::Insecure, "no DS for " + WireNameText(name));
                }
                case NoDs::Bogus: return Verdict(DnssecStatus::Bogus, reason_);
            }
        }
        CheckAnswer(current, reply);
        return chain_;
    }

private:
    enum class NoDs { NotACut, Insecure, Bogus };

    // A later call overwrites an earlier verdict. Run returns the copy, while methods that report
    // by bool ignore it and rely on chain_.
    ChainOfTrust Verdict(DnssecStatus status, std::string reason) {
        chain_.status = status;
        chain_.reason = std::move(reason);
        return chain_;
    }

    // The signer of the signatures over the answer (or, for a negative reply, over its denial),
    // when it lies between the anchor and the name.
    std::optional<WireName> ReplySigner(const ValidationReply& reply) const {
        for (const MessageSection section : {MessageSection::Answer, MessageSection::Authority}) {
            for (const ReplyRecord& r : reply.records) {
                if (r.section != section || r.record.type != kTypeRrsig) continue;
                const WireName signer = SignerOf(r.record);
                // A signer that cannot be read, is not at or above the question, or is not within
                // the anchor's zone is passed over, since walking towards it would leave the path
                // from the anchor to the name.
                if (signer.empty() || !NameIsBelowOrEqual(qname_, signer) || !NameIsBelowOrEqual(signer, anchor_.zone)) continue;
                return signer;
            }
        }
        return std::nullopt;
    }

    ChainDs DsEntry(const RrsetRecord& ds, LinkStatus status, std::string reason) const {
        ChainDs entry;
        if (ds.rdata.size() >= 4) {
            entry.keyTag = U16(ds.rdata.data());
            entry.algorithm = ds.rdata[2];
            entry.digestType = ds.rdata[3];
        }
        entry.text = RecordText(ds);
        entry.status = status;
        entry.reason = std::move(reason);
        return entry;
    }

    // Checks a zone's DNSKEY set against the DS records that lead to it (or the anchor) and adds
    // the zone to the chain. False, with the verdict set, when the chain does not go on securely.
    bool EnterZone(const WireName& name, const std::vector<std::vector<uint8_t>>& dsData, bool isAnchor, ZoneState& state) {
        ChainZone& zone = chain_.zones.emplace_back();
        const size_t index = chain_.zones.size() - 1;
        zone.zone = WireNameText(name);
        std::vector<RrsetRecord> ds;
        for (const std::vector<uint8_t>& d : dsData) ds.push_back(RrsetRecord{name, kTypeDs, 1, 0, d});
        // For a child this is an empty list, so DS records alone can vouch for its keys. Binding
        // the temporary to a const reference keeps it alive until the method ends.
        const std::vector<std::vector<uint8_t>>& anchorKeys = isAnchor ? anchor_.dnskeys : std::vector<std::vector<uint8_t>>();
        bool anySupported = !anchorKeys.empty();
        for (const RrsetRecord& d : ds) {
            const bool supported = d.rdata.size() > 4 && DsDigestSupported(d.rdata[3]) && SignatureAlgorithmSupported(d.rdata[2]);
            anySupported = anySupported || supported;
            // An empty reason marks a DS that can be checked and is still undecided. The loops
            // further down rely on this and leave entries that have a reason as they are.
            zone.ds.push_back(DsEntry(d, LinkStatus::Insecure, supported ? "" : "an algorithm or digest not checked"));
            zone.ds.back().anchor = isAnchor;
        }
        // With no DS that can be checked, the zone counts as Insecure, not Bogus, and its keys are
        // not fetched. An anchor given as DNSKEY records counts as supported from the start.
        if (!anySupported) {
            zone.status = LinkStatus::Insecure;
            zone.reason = "no DS of a supported algorithm and digest";
            Verdict(DnssecStatus::Insecure, "no DS of a supported algorithm for " + zone.zone);
            return false;
        }

        ValidationReply keyReply;
        std::string problem;
        if (fetcher_.Stopped()) {
            Verdict(DnssecStatus::Indeterminate, "validation was stopped");
            return false;
        }
        if (!fetcher_.Fetch(name, kTypeDnskey, keyReply, problem)) {
            Verdict(DnssecStatus::Indeterminate, "the DNSKEY records of " + zone.zone + " could not be fetched: " + problem);
            return false;
        }
        const std::vector<RrsetRecord> keys = RecordsOf(keyReply, MessageSection::Answer, name, kTypeDnskey);
        auto fail = [&](const std::string& reason) {
            chain_.zones[index].status = LinkStatus::Bogus;
            chain_.zones[index].reason = reason;
            Verdict(DnssecStatus::Bogus, reason);
            return false;
        };
        if (keys.empty()) return fail("no DNSKEY records for " + zone.zone);

        // The keys the parent vouches for: named by a DS, or the anchor itself.
        std::vector<std::vector<uint8_t>> entry;
        std::vector<bool> dsMatched(ds.size(), false);
        for (const RrsetRecord& key : keys) {
            ChainKey& k = chain_.zones[index].keys.emplace_back();
            if (key.rdata.size() >= 4) {
                k.flags = U16(key.rdata.data());
                k.algorithm = key.rdata[3];
            }
            k.keyTag = DnskeyKeyTag(key.rdata);
            k.text = RecordText(key);
            // A DNSKEY anchor must equal the fetched record data byte for byte, flags included:
            // the same key with other flags is not found.
            k.anchor = std::find(anchorKeys.begin(), anchorKeys.end(), key.rdata) != anchorKeys.end();
            bool vouched = k.anchor;
            for (size_t i = 0; i < ds.size(); ++i) {
                if (MatchDs(name, ds[i].rdata, key.rdata) == DsMatch::Match) {
                    dsMatched[i] = true;
                    vouched = true;
                }
            }
            if (vouched) entry.push_back(key.rdata);
        }
        if (entry.empty()) {
            for (ChainDs& d : chain_.zones[index].ds)
                if (d.reason.empty()) d.status = LinkStatus::Bogus, d.reason = "matches no DNSKEY";
            return fail(isAnchor && ds.empty() ? "no DNSKEY of " + zone.zone + " is the trust anchor"
                                               : "no DS for " + zone.zone + " matches a DNSKEY");
        }
        // Only the keys vouched for may sign the DNSKEY set. Once the set holds, its other keys
        // count as well: if the DS names a key with flags 257 and the set also has one with flags
        // 256, both go into state.keys below and either may sign the zone's data.
        ZoneState signing{name, entry};
        const Checked checked = CheckRrset(signing, keys, keyReply, MessageSection::Answer, index);
        for (size_t i = 0; i < ds.size(); ++i) {
            ChainDs& d = chain_.zones[index].ds[i];
            if (!d.reason.empty()) continue;
            if (!dsMatched[i]) d.reason = "matches no DNSKEY";
            else if (checked.ok) d.status = LinkStatus::Secure;
            else d.status = LinkStatus::Bogus, d.reason = checked.reason;
        }
        if (!checked.ok) return fail(checked.reason);
        chain_.zones[index].status = LinkStatus::Secure;
        state.zone = name;
        state.keys.clear();
        for (const RrsetRecord& key : keys) state.keys.push_back(key.rdata);
        return true;
    }

    // Checks the signatures over an RRset made by the zone's keys and adds them to the zone's
    // entry of the chain (`zoneIndex`, else the last). Holds when one of them verifies.
    Checked CheckRrset(const ZoneState& zone, const std::vector<RrsetRecord>& rrset, const ValidationReply& reply,
                       MessageSection section, size_t zoneIndex = SIZE_MAX) {
        Checked result;
        const std::string setName = RrsetName(rrset.front().owner, rrset.front().type);
        ChainZone& entry = chain_.zones[zoneIndex == SIZE_MAX ? chain_.zones.size() - 1 : zoneIndex];
        const std::vector<RrsetRecord> rrsigs = SignaturesOver(reply, section, rrset.front().owner, rrset.front().type);
        if (rrsigs.empty()) {
            result.reason = "no RRSIG for " + setName;
            return result;
        }
        for (const RrsetRecord& rrsig : rrsigs) {
            RrsigFields fields;
            if (!ParseRrsig(rrsig.rdata, fields)) continue;
            ChainSignature& sig = entry.signatures.emplace_back();
            sig.signedSet = setName;
            sig.keyTag = fields.keyTag;
            sig.algorithm = fields.algorithm;
            sig.text = RecordText(rrsig);
            std::string why;
            // A good signature by another zone proves nothing for this one, so the signer is
            // compared before a key is tried.
            if (SignerOf(rrsig) != zone.zone) {
                why = "signed by " + WireNameText(SignerOf(rrsig)) + ", not by " + WireNameText(zone.zone);
            } else if (!SignatureAlgorithmSupported(fields.algorithm)) {
                why = "of an algorithm not checked";
            } else {
                // This status stands if no key of the zone has the signature's tag and algorithm.
                SignatureStatus best = SignatureStatus::KeyMismatch;
                for (const std::vector<uint8_t>& key : zone.keys) {
                    // A key tag is a 16-bit checksum, so two keys can share one. A failure
                    // therefore moves on to the next candidate, and best ends as the result of the
                    // last one tried.
                    if (DnskeyKeyTag(key) != fields.keyTag || key.size() < 4 || key[3] != fields.algorithm) continue;
                    best = VerifyRrsig(rrsig.rdata, rrset, key, static_cast<uint32_t>(now_));
                    if (best == SignatureStatus::Valid) break;
                }
                if (best == SignatureStatus::Valid) {
                    sig.status = LinkStatus::Secure;
                    result.ok = true;
                    result.labels = fields.labels;
                    // One good signature is enough, but the loop goes on so that the remaining
                    // ones are recorded in the chain too.
                    continue;
                }
                why = StatusReason(best, fields);
            }
            sig.status = LinkStatus::Bogus;
            sig.reason = why;
            // The first failure is the one reported. It is dropped after the loop if another
            // signature verified.
            if (result.reason.empty()) result.reason = "RRSIG for " + setName + " " + why;
        }
        if (result.ok) result.reason.clear();
        else if (result.reason.empty()) result.reason = "no RRSIG for " + setName + " can be read";
        return result;
    }

    std::string StatusReason(SignatureStatus status, const RrsigFields& fields) const {
        switch (status) {
            case SignatureStatus::Expired: return "expired " + UtcTimeText(SignatureTime(fields.expiration, now_));
            case SignatureStatus::NotYetValid: return "not valid before " + UtcTimeText(SignatureTime(fields.inception, now_));
            case SignatureStatus::BadSignature: return "does not verify";
            case SignatureStatus::KeyMismatch:
                return "made by key " + std::to_string(fields.keyTag) + ", which is not in the zone's DNSKEY set";
            default: return std::string(SignatureStatusText(status));
        }
    }

    // ---- denial of existence

    // Whether an NSEC or NSEC3 record is signed by the zone; when not, the first reason stays.
    bool Signed(const ZoneState& zone, const RrsetRecord& record, const ValidationReply& reply) {
        // The record is checked as an RRset of one. Since an earlier reason is kept, callers clear
        // reason_ before they begin a new proof.
        const Checked checked = CheckRrset(zone, {record}, reply, MessageSection::Authority);
        if (!checked.ok && reason_.empty()) reason_ = checked.reason;
        return checked.ok;
    }

    // The closest encloser proof (RFC 5155 §7.2.1): the nearest ancestor of `name` in the zone
    // with an NSEC3 of its own, and the NSEC3 that covers the next name below it toward `name`.
    struct Encloser {
        WireName closest;
        const Nsec3Record* closestRecord = nullptr;
        const Nsec3Record* nextCloser = nullptr;
    };
    std::optional<Encloser> ClosestEncloser(const ZoneState& zone, const std::vector<Nsec3Record>& nsec3s, const WireName& name) {
        const int depth = NameLabelCount(name);
        // For a.b.example.test. in the zone example.test., k goes from 3 to 2: b.example.test.,
        // then example.test. The deepest match wins; if that is example.test., the next closer
        // name is b.example.test. and needs a covering NSEC3. Signatures are not looked at here,
        // so callers run Signed on both records.
        for (int k = depth - 1; k >= NameLabelCount(zone.zone); --k) {
            const WireName candidate = NameSuffix(name, k);
            const Nsec3Record* match = Nsec3Matching(nsec3s, candidate);
            if (match == nullptr) continue;
            const Nsec3Record* covering = Nsec3Covering(nsec3s, NameSuffix(name, k + 1));
            if (covering == nullptr) return std::nullopt;
            return Encloser{candidate, match, covering};
        }
        return std::nullopt;
    }

    // Whether the reply proves that `name`, a child of the zone's, has no DS: it is no zone cut,
    // or a delegation without DS.
    NoDs ProveNoDs(const ZoneState& zone, const WireName& name, const ValidationReply& reply) {
        std::vector<NsecRecord> nsecs;
        std::vector<Nsec3Record> nsec3s;
        ReadDenialRecords(zone.zone, reply, nsecs, nsec3s);
        reason_.clear();
        auto byBitmap = [&](std::span<const uint8_t> bitmap, const RrsetRecord& record) {
            if (!Signed(zone, record, reply)) return NoDs::Bogus;
            if (TypeBitmapHas(bitmap, kTypeDs)) {
                reason_ = "the denial of DS for " + WireNameText(name) + " lists DS";
                return NoDs::Bogus;
            }
            // NS without SOA marks the parent's side of a delegation, here one without DS.
            // Otherwise the name is taken as no cut and the walk stays in this zone.
            return TypeBitmapHas(bitmap, kTypeNs) && !TypeBitmapHas(bitmap, kTypeSoa) ? NoDs::Insecure : NoDs::NotACut;
        };
        // An exact match is tried before a covering record, and NSEC before NSEC3. The first that
        // is found decides: if its signature fails, no other proof is tried.
        if (const NsecRecord* at = NsecAt(nsecs, name)) return byBitmap(at->bitmap, *at->record);
        if (const NsecRecord* covering = NsecCovering(nsecs, name)) return Signed(zone, *covering->record, reply) ? NoDs::NotACut : NoDs::Bogus;
        if (const Nsec3Record* match = Nsec3Matching(nsec3s, name)) return byBitmap(match->bitmap, *match->record);
        if (const std::optional<Encloser> e = ClosestEncloser(zone, nsec3s, name)) {
            if (!Signed(zone, *e->closestRecord->record, reply) || !Signed(zone, *e->nextCloser->record, reply)) return NoDs::Bogus;
            // Opt-out: an unsigned delegation may lie in the span; without it, no name does.
            return e->nextCloser->OptOut() ? NoDs::Insecure : NoDs::NotACut;
        }
        if (reason_.empty()) reason_ = "no proof that " + WireNameText(name) + " has no DS";
        return NoDs::Bogus;
    }

    // ---- the answer

    void CheckAnswer(const ZoneState& zone, const ValidationReply& reply) {
        bool positive = false;
        // A CNAME at the name counts as an answer whatever type was asked, so an alias goes to
        // CheckPositive instead of needing a denial.
        for (const ReplyRecord& r : reply.records)
            if (r.section == MessageSection::Answer && r.record.owner == qname_ &&
                (r.record.type == qtype_ || r.record.type == kTypeCname))
                positive = true;
        if (positive) {
            CheckPositive(zone, reply);
            return;
        }
        std::vector<NsecRecord> nsecs;
        std::vector<Nsec3Record> nsec3s;
        ReadDenialRecords(zone.zone, reply, nsecs, nsec3s);
        reason_.clear();
        const bool nxdomain = reply.rcode == 3;
        // NXDOMAIN needs proof that neither the name nor a matching wildcard exists; a reply
        // without an answer but with code 0 needs proof that the type is absent.
        const bool proven = nxdomain ? ProveNoName(zone, reply, nsecs, nsec3s) : ProveNoData(zone, reply, nsecs, nsec3s);
        if (!proven) {
            if (reason_.empty())
                reason_ = "no proof that " + (nxdomain ? WireNameText(qname_) : chain_.question) + " does not exist";
            Verdict(DnssecStatus::Bogus, reason_);
            return;
        }
        Verdict(DnssecStatus::Secure, "");
    }

    void CheckPositive(const ZoneState& zone, const ValidationReply& reply) {
        // Each RRset of the answer in the zone, in the order received.
        std::vector<std::pair<WireName, uint16_t>> sets;
        for (const ReplyRecord& r : reply.records) {
            if (r.section != MessageSection::Answer || r.record.type == kTypeRrsig) continue;
            if (!NameIsBelowOrEqual(r.record.owner, zone.zone)) continue;
            const std::pair<WireName, uint16_t> key{r.record.owner, r.record.type};
            // An RRset is signed as a whole, so its records share one entry: two A records of one
            // owner are checked together, once.
            if (std::find(sets.begin(), sets.end(), key) == sets.end()) sets.push_back(key);
        }
        std::vector<NsecRecord> nsecs;
        std::vector<Nsec3Record> nsec3s;
        ReadDenialRecords(zone.zone, reply, nsecs, nsec3s);
        for (const auto& [owner, type] : sets) {
            // An alias's target in another zone (signed by it) belongs to a chain not walked here.
            if (owner != qname_ && SignedByAnotherZone(reply, owner, type, zone)) continue;
            // A CNAME made from a DNAME is not signed; the DNAME is (RFC 6672 §5.3.1).
            if (type == kTypeCname && SynthesizedFromDname(reply, owner)) continue;
            const Checked checked = CheckRrset(zone, RecordsOf(reply, MessageSection::Answer, owner, type), reply,
                                               MessageSection::Answer);
            if (!checked.ok) {
                Verdict(DnssecStatus::Bogus, checked.reason);
                return;
            }
            // The labels field leaves out the "*" of the signed owner. For a.b.example.test. (4
            // labels) answered from *.example.test. it is 2, and 2 < 4 shows the expansion.
            if (checked.labels >= 0 && checked.labels < NameLabelCount(owner)) {
                // A wildcard's expansion: the name itself must be proven not to exist.
                reason_.clear();
                // Without this proof, a wildcard's signed records could stand in for a name that
                // has records of its own.
                if (!ProveExpansion(zone, reply, nsecs, nsec3s, owner, checked.labels)) {
                    Verdict(DnssecStatus::Bogus, reason_.empty() ? "no proof that " + WireNameText(owner) +
                                                                       " does not exist for its wildcard answer"
                                                                 : reason_);
                    return;
                }
            }
        }
        Verdict(DnssecStatus::Secure, "");
    }

    static bool SynthesizedFromDname(const ValidationReply& reply, const WireName& owner) {
        for (const ReplyRecord& r : reply.records)
            if (r.section == MessageSection::Answer && r.record.type == kTypeDname && owner != r.record.owner &&
                NameIsBelowOrEqual(owner, r.record.owner))
                return true;
        return false;
    }

    static bool SignedByAnotherZone(const ValidationReply& reply, std::span<const uint8_t> owner, uint16_t type,
                                    const ZoneState& zone) {
        const std::vector<RrsetRecord> rrsigs = SignaturesOver(reply, MessageSection::Answer, owner, type);
        // An unsigned set gives false, where none_of alone would be true for an empty list;
        // CheckPositive then lets CheckRrset report the missing RRSIG.
        return !rrsigs.empty() && std::none_of(rrsigs.begin(), rrsigs.end(),
                                               [&](const RrsetRecord& rrsig) { return SignerOf(rrsig) == zone.zone; });
    }

    bool ProveExpansion(const ZoneState& zone, const ValidationReply& reply, const std::vector<NsecRecord>& nsecs,
                        const std::vector<Nsec3Record>& nsec3s, const WireName& owner, int labels) {
        if (const NsecRecord* covering = NsecCovering(nsecs, owner)) return Signed(zone, *covering->record, reply);
        // NSEC3: the closest encloser is the wildcard's parent; its next closer name is covered.
        const WireName nextCloser = NameSuffix(owner, labels + 1);
        // With a.b.example.test. and labels 2, the next closer name is b.example.test. No NSEC3 is
        // asked for example.test. itself, as the wildcard's signature already shows that this
        // parent exists.
        if (const Nsec3Record* covering = Nsec3Covering(nsec3s, nextCloser)) return Signed(zone, *covering->record, reply);
        return false;
    }

    bool ProveNoData(const ZoneState& zone, const ValidationReply& reply, const std::vector<NsecRecord>& nsecs,
                     const std::vector<Nsec3Record>& nsec3s) {
        auto types = [&](std::span<const uint8_t> bitmap, const RrsetRecord& record) {
            if (!Signed(zone, record, reply)) return false;
            // A CNAME bit refutes the denial as well, because an alias at the name would have been
            // the answer.
            if (TypeBitmapHas(bitmap, qtype_) || TypeBitmapHas(bitmap, kTypeCname)) {
                reason_ = "the denial of " + chain_.question + " lists the type";
                return false;
            }
            return true;
        };
        if (const NsecRecord* at = NsecAt(nsecs, qname_)) return types(at->bitmap, *at->record);
        if (const Nsec3Record* match = Nsec3Matching(nsec3s, qname_)) return types(match->bitmap, *match->record);
        // A wildcard that matches the name but lacks the type (RFC 4035 §3.1.3.4, RFC 5155 §7.2.5).
        if (const NsecRecord* covering = NsecCovering(nsecs, qname_)) {
            if (!Signed(zone, *covering->record, reply)) return false;
            // The nearest ancestor comes first: for a.b.example.test. in example.test.,
            // *.b.example.test. and then *.example.test. The first wildcard with an NSEC of its
            // own decides the result.
            for (int k = NameLabelCount(qname_) - 1; k >= NameLabelCount(zone.zone); --k)
                if (const NsecRecord* wild = NsecAt(nsecs, WildcardOf(NameSuffix(qname_, k)))) return types(wild->bitmap, *wild->record);
            return false;
        }
        if (const std::optional<Encloser> e = ClosestEncloser(zone, nsec3s, qname_)) {
            if (!Signed(zone, *e->closestRecord->record, reply) || !Signed(zone, *e->nextCloser->record, reply)) return false;
            if (const Nsec3Record* wild = Nsec3Matching(nsec3s, WildcardOf(e->closest))) return types(wild->bitmap, *wild->record);
            // A DS question answered under an opt-out span.
            return qtype_ == kTypeDs && e->nextCloser->OptOut();
        }
        return false;
    }

    bool ProveNoName(const ZoneState& zone, const ValidationReply& reply, const std::vector<NsecRecord>& nsecs,
                     const std::vector<Nsec3Record>& nsec3s) {
        if (const NsecRecord* covering = NsecCovering(nsecs, qname_)) {
            if (!Signed(zone, *covering->record, reply)) return false;
            // The closest encloser: the longest ancestor of the name shared with the NSEC's ends.
            const int depth = NameLabelCount(qname_);
            int common = NameLabelCount(zone.zone);
            // For a.b.example.test. covered by an NSEC from b.example.test. to c.example.test., k
            // is 3 and b.example.test. is the NSEC's own owner, so common is 3 and the wildcard to
            // rule out is *.b.example.test. If no deeper ancestor is shared, the zone's own name
            // remains.
            for (int k = depth - 1; k > common; --k) {
                const WireName ancestor = NameSuffix(qname_, k);
                if (NameIsBelowOrEqual(covering->record->owner, ancestor) || NameIsBelowOrEqual(covering->next, ancestor)) {
                    common = k;
                    break;
                }
            }
            const WireName wildcard = WildcardOf(NameSuffix(qname_, common));
            // A wildcard at the closest encloser contradicts NXDOMAIN, since the name would then
            // have matched it.
            if (NsecAt(nsecs, wildcard) != nullptr) {
                reason_ = "the wildcard " + WireNameText(wildcard) + " exists, yet the reply says no such name";
                return false;
            }
            const NsecRecord* noWildcard = NsecCovering(nsecs, wildcard);
            if (noWildcard == nullptr) {
                reason_ = "no proof that " + WireNameText(wildcard) + " does not exist";
                return false;
            }
            return Signed(zone, *noWildcard->record, reply);
        }
        const std::optional<Encloser> e = ClosestEncloser(zone, nsec3s, qname_);
        if (!e) return false;
        if (!Signed(zone, *e->closestRecord->record, reply) || !Signed(zone, *e->nextCloser->record, reply)) return false;
        const WireName wildcard = WildcardOf(e->closest);
        // Three facts are needed, each from a signed record: the closest encloser exists, the next
        // closer name does not, and neither does the wildcard below the encloser. One NSEC3 may
        // serve for more than one of them.
        const Nsec3Record* noWildcard = Nsec3Covering(nsec3s, wildcard);
        if (noWildcard == nullptr) {
            reason_ = "no proof that " + WireNameText(wildcard) + " does not exist";
            return false;
        }
        return Signed(zone, *noWildcard->record, reply);
    }

    RecordFetcher& fetcher_;
    const TrustAnchor& anchor_;
    WireName qname_;
    uint16_t qtype_;
    // Kept at 64 bits so that SignatureTime can give full times; VerifyRrsig gets the low 32 bits.
    int64_t now_;
    ChainOfTrust chain_;
    std::string reason_;  // why a denial did not hold
};

}  // namespace

bool ReadValidationReply(const Message& message, ValidationReply& out) {
    out.rcode = message.HasHeader() ? message.Header().Rcode() : 0;
    out.records.clear();
    for (const ResourceRecord& record : message.Records()) {
        if (record.type == 41) continue;  // OPT
        // Added before it is read, so after a false result the list ends in a record that may be
        // incomplete and out is not to be used.
        ReplyRecord& r = out.records.emplace_back();
        r.section = record.section;
        if (!ReadRrsetRecord(message, record, r.record)) return false;
    }
    return true;
}

ChainOfTrust ValidateReply(RecordFetcher& fetcher, const TrustAnchor& anchor, const WireName& qname, uint16_t qtype,
                           const ValidationReply& reply, int64_t now) {
    // vexor-query defers the crypto library's set-up until something needs it: this does.
    static const bool initialised = gnutls_global_init() >= 0;
    (void)initialised;
    WireName lower = qname;
    for (uint8_t& b : lower)
        if (b >= 'A' && b <= 'Z') b = static_cast<uint8_t>(b + 32);
    return Validation(fetcher, anchor, lower, qtype, now).Run(reply);
}

}  // namespace vexor
