// The walk from the root, against servers played by the test: each reply is made from the
// question the walk sent, so that every kind of delegation (and every fault of one) can be shown.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codec_test_support.h"
#include "query/root_hints.h"
#include "query/trace_names.h"
#include "query/trace_walk.h"
#include "wire/message.h"
#include "wire/wire_writer.h"

namespace vexor::testing {
namespace {

// Record type numbers as they go out in questions and records. MakeMessage gives type A an address
// as its data and writes the data of the other types as a domain name.
constexpr uint16_t A = 1, NS = 2, CNAME = 5, AAAA = 28, DNAME = 39;

// One record of a scripted reply. Class and TTL are not kept here, since MakeMessage gives each
// record the same ones.
struct Rec {
    std::string owner;
    uint16_t type;
    std::string data;  // a name, or an IPv4 address for A
};

// What a scripted server says. The defaults make a NOERROR reply without AA and with empty
// sections, which is what the "neither" fault sends. With `silent` set the other fields are
// ignored, as no message is built.
struct Reply {
    bool silent = false;
    unsigned rcode = 0;
    bool aa = false;
    std::vector<Rec> answer, authority, additional;
};

Reply Silent() {
    Reply r;
    r.silent = true;
    return r;
}

// Builds a delegation: one NS record per server in authority, and its address as glue in
// additional. AA stays clear. An empty address leaves the glue out, so
// {"ns.hosting.example.test.", ""} gives an NS record and nothing else, and the walk has to find
// the address itself.
Reply Referral(const std::string& zone, std::vector<std::pair<std::string, std::string>> servers) {
    Reply r;
    for (auto& [name, address] : servers) {
        r.authority.push_back({zone, NS, name});
        if (!address.empty()) r.additional.push_back({name, A, address});
    }
    return r;
}

// Builds an authoritative reply. With no records it serves the negative cases too: Answer({}) is a
// name without data of that type, Answer({}, 3) is NXDOMAIN, and Answer({}, 5) is a refusal.
Reply Answer(std::vector<Rec> answer, unsigned rcode = 0) {
    Reply r;
    r.aa = true;
    r.rcode = rcode;
    r.answer = std::move(answer);
    return r;
}

// Turns a scripted reply into wire bytes, so that the walk parses it like one from the network.
// The id and the question come from the query itself, which makes the reply match what was asked.
std::vector<uint8_t> MakeMessage(const Message& query, const Reply& reply) {
    std::vector<uint8_t> out;
    WireWriter w(out);
    w.U16(query.Header().id);
    // QR is set, AA follows the script, and the rcode fills the low bits: Answer({}, 3) gives
    // 0x8403. An rcode here has to stay below 16 or it would spill into the flag bits above it.
    w.U16(static_cast<uint16_t>(0x8000 | (reply.aa ? 0x0400 : 0) | reply.rcode));
    w.U16(1);
    w.U16(static_cast<uint16_t>(reply.answer.size()));
    w.U16(static_cast<uint16_t>(reply.authority.size()));
    w.U16(static_cast<uint16_t>(reply.additional.size()));
    const Question& q = query.Questions()[0];
    w.Name(MessageName(query, q.name));
    w.U16(q.type);
    w.U16(q.klass);
    // The sections must be written in the same order as their counts above, because the counts
    // alone tell a parser where one section ends and the next begins.
    for (const auto* section : {&reply.answer, &reply.authority, &reply.additional}) {
        for (const Rec& rec : *section) {
            w.Name(rec.owner);
            w.U16(rec.type);
            w.U16(1);
            w.U32(60);
            if (rec.type == A) {
                // inet_pton leaves the address in network byte order, so its four bytes can be
                // copied out as they are.
                in_addr a{};
                inet_pton(AF_INET, rec.data.c_str(), &a);
                w.U16(4);
                w.Bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&a), 4));
            } else {
                // The length goes before the data, so the name is first encoded into a buffer of
                // its own to learn its size.
                std::vector<uint8_t> name;
                WireWriter n(name);
                n.Name(rec.data);
                w.U16(static_cast<uint16_t>(name.size()));
                w.Bytes(name);
            }
        }
    }
    EXPECT_FALSE(w.Failed());
    return out;
}

// Servers by address: each answers the question (name, type) as the test's function says.
using Script = std::function<Reply(const std::string& address, const std::string& name, uint16_t type)>;

// Plays the network for TraceFromRoot. Each question is parsed back from the bytes the walk made,
// noted in `asked`, and passed to the script; the script's reply returns as a message or as a
// timeout. Everything happens within the call, so `asked` holds the questions in the exact order
// of the walk.
class ScriptedIo : public TraceIo {
public:
    explicit ScriptedIo(Script script) : script_(std::move(script)) {}

    ExchangeResult Ask(const SocketAddress& server, std::span<const uint8_t> bytes) override {
        ExchangeResult r;
        r.server = server;
        Message query;
        EXPECT_TRUE(ParseMessage(bytes.data(), bytes.size(), query));
        // Every question goes out without recursion and with EDNS.
        EXPECT_FALSE(query.Header().Rd());
        EXPECT_TRUE(query.Opt().present);
        const std::string address = ServerAddressText(server);
        const std::string name = MessageName(query, query.Questions()[0].name);
        // Noted before the script runs, so a script that reads the size of `asked` counts the
        // current question as well. The test of the step limit relies on this.
        asked.push_back(address + " " + name);
        const Reply reply = script_(address, name, query.Questions()[0].type);
        // The reply to the question that reaches the limit is still delivered; the walk learns of
        // the abort when it next calls AbortRequested.
        if (abortAfter > 0 && static_cast<int>(asked.size()) >= abortAfter) aborted = true;
        if (reply.silent) {
            r.failure = ExchangeFailure::TimedOut;
            return r;
        }
        r.reply = MakeMessage(query, reply);
        return r;
    }
    bool AbortRequested() override { return aborted; }
    void StepDone(const TraceStep& step, const Message*) override { shown.push_back(step.problem); }

    std::vector<std::string> asked;
    std::vector<std::string> shown;
    // The number of questions after which an abort is requested; 0 means no abort.
    int abortAfter = 0;
    bool aborted = false;

private:
    Script script_;
};

// A single root server with a known address, so a walk with these hints starts at 127.0.0.41.
RootHints Hints() { return ParseRootHints(". NS a.root.lab.\na.root.lab. A 127.0.0.41\n"); }

// The kinds of the steps in order, so that a test can compare the whole course of a walk in one
// line.
std::vector<std::string> Kinds(const TraceResult& r) {
    std::vector<std::string> kinds;
    for (const TraceStep& s : r.steps) kinds.push_back(TraceStepKindName(s.kind));
    return kinds;
}

using Kinds_ = std::vector<std::string>;

// A small world: the root at .41 delegates test. (glue .42); test. delegates example.test. (glue
// .44), glueless.test. and otherless.test. (their server ns.hosting.example.test. has no glue);
// example.test. holds www, ns.hosting, an alias into glueless.test. and a DNAME there.
Reply World(const std::string& address, const std::string& name, uint16_t type) {
    if (address == "127.0.0.41") {
        // InZone also holds for the zone's own name. A name outside test. gets NXDOMAIN from the
        // root.
        if (InZone(name, "test.")) return Referral("test.", {{"ns.nic.test.", "127.0.0.42"}});
        return Answer({}, 3);
    }
    if (address == "127.0.0.42") {
        if (InZone(name, "example.test.")) return Referral("example.test.", {{"ns1.example.test.", "127.0.0.44"}});
        // Both this zone and otherless.test. name a server that lies in example.test., so its
        // address comes from a separate walk that ends at 127.0.0.44.
        if (InZone(name, "glueless.test.")) return Referral("glueless.test.", {{"ns.hosting.example.test.", ""}});
        if (InZone(name, "otherless.test.")) return Referral("otherless.test.", {{"ns.hosting.example.test.", ""}});
        return Answer({}, 3);
    }
    if (address == "127.0.0.44") {
        if (name == "www.example.test.") return Answer({{name, A, "192.0.2.1"}});
        if (name == "ns.hosting.example.test." && type == A) return Answer({{name, A, "127.0.0.45"}});
        if (name == "alias.example.test.") return Answer({{name, CNAME, "www.glueless.test."}});
        // The DNAME comes alone, without the CNAME a server would normally add, so the walk has to
        // work out the new name itself.
        if (InZone(name, "d.example.test.") && type == A) return Answer({{"d.example.test.", DNAME, "glueless.test."}});
        return Answer({});
    }
    if (address == "127.0.0.45") {
        if (name == "www.glueless.test." || name == "other.glueless.test.") return Answer({{name, A, "192.0.2.9"}});
        if (name == "chain.glueless.test.") return Answer({{name, CNAME, "www.otherless.test."}});
        if (name == "www.otherless.test.") return Answer({{name, A, "192.0.2.10"}});
        return Answer({}, 3);
    }
    // An address outside this small world times out, so a walk that strays shows up as a silent
    // server.
    return Silent();
}

TEST(TraceWalk, FollowsDelegationsWithGlueToTheAnswer) {
    ScriptedIo io(World);
    // Mixed case and no final dot on purpose: World compares whole names in lower case with a
    // final dot, so the answer is reached only if the walk puts the name in that form before it
    // asks.
    const TraceResult r = TraceFromRoot(io, Hints(), "WWW.Example.Test", A, {});
    EXPECT_EQ(Kinds(r), (Kinds_{"referral", "referral", "answer"}));
    EXPECT_EQ(r.zones, (Kinds_{".", "test.", "example.test."}));
    EXPECT_EQ(r.answerStep, 2);
    EXPECT_EQ(r.steps[0].childZone, "test.");
    EXPECT_EQ(r.steps[1].childServers, (Kinds_{"ns1.example.test."}));
    EXPECT_EQ(r.steps[2].serverName, "ns1.example.test.");
    EXPECT_TRUE(r.silent.empty());
}

TEST(TraceWalk, GluelessServerIsFoundByItsOwnWalkOnceAndAliasesLeadToNewWalks) {
    ScriptedIo io(World);
    // alias.example.test -> www.glueless.test (glueless); chain.glueless.test -> www.otherless.test,
    // whose zone has the same server: its address is not looked for again.
    const TraceResult r = TraceFromRoot(io, Hints(), "alias.example.test.", A, {});
    // An assertion that ends the test, because a step of -1 turned into an index would read far
    // outside the list.
    ASSERT_GE(r.answerStep, 0);
    EXPECT_EQ(r.steps[static_cast<size_t>(r.answerStep)].name, "www.glueless.test.");
    EXPECT_EQ(r.steps[static_cast<size_t>(r.answerStep)].serverName, "ns.hosting.example.test.");
    int resolving = 0;
    for (const TraceStep& s : r.steps)
        if (s.resolving == "ns.hosting.example.test.") ++resolving;
    EXPECT_EQ(resolving, 3);  // root, test., example.test.
    // Two walks show here, the alias's and its target's, each starting from the root. The walk for
    // the server's address adds no zones, although its steps are in the list.
    EXPECT_EQ(r.zones, (Kinds_{".", "test.", "example.test.", ".", "test.", "glueless.test."}));

    // A fresh script object, so that `asked` holds the questions of this walk alone.
    ScriptedIo twice(World);
    const TraceResult sub = TraceFromRoot(twice, Hints(), "chain.glueless.test.", A, {});
    int walksForServer = 0;
    // A walk for the server's address begins with a question to the root, so counting those
    // questions counts the walks. Both glueless.test. and otherless.test. need this server, yet
    // one walk must do.
    for (const std::string& a : twice.asked)
        if (a == "127.0.0.41 ns.hosting.example.test.") ++walksForServer;
    EXPECT_EQ(walksForServer, 1);
    EXPECT_EQ(Kinds(sub).back(), "answer");
    EXPECT_EQ(sub.zones.back(), "otherless.test.");
}

TEST(TraceWalk, DnameWithoutCnameLeadsToTheSynthesisedTarget) {
    ScriptedIo io(World);
    const TraceResult r = TraceFromRoot(io, Hints(), "other.d.example.test.", A, {});
    ASSERT_GE(r.answerStep, 0);
    EXPECT_EQ(r.steps[static_cast<size_t>(r.answerStep)].name, "other.glueless.test.");
}

TEST(TraceWalk, LameAndSilentServersAreSkippedAndNamed) {
    ScriptedIo io([](const std::string& address, const std::string& name, uint16_t type) {
        if (address == "127.0.0.41")
            return Referral("test.", {{"ns1.nic.test.", "127.0.0.51"}, {"ns2.nic.test.", "127.0.0.52"},
                                      {"ns3.nic.test.", "127.0.0.53"}, {"ns4.nic.test.", "127.0.0.42"}});
        if (address == "127.0.0.51") return Answer({}, 5);  // REFUSED
        if (address == "127.0.0.52") return Silent();    // never answers
        if (address == "127.0.0.53") return Answer({}, 2);  // SERVFAIL
        return World(address, name, type);
    });
    const TraceResult r = TraceFromRoot(io, Hints(), "www.example.test.", A, {});
    // The three failures stand between the referral to test. and the one from it. They cost steps
    // but do not change the zone, so test. appears once among the zones below.
    EXPECT_EQ(Kinds(r), (Kinds_{"referral", "no answer", "no answer", "no answer", "referral", "answer"}));
    EXPECT_EQ(r.silent, (Kinds_{"ns1.nic.test. (127.0.0.51): REFUSED", "ns2.nic.test. (127.0.0.52): timed out",
                                "ns3.nic.test. (127.0.0.53): SERVFAIL"}));
    EXPECT_EQ(r.zones, (Kinds_{".", "test.", "example.test."}));
}

// One way for a walk to fail. `what` becomes the test's name through CaseName, and `problem` is
// compared with the step's text word for word.
struct BadCase {
    const char* what;
    Script script;
    const char* problem;  // of the last step, which ends the walk
};

class TraceWalkStops : public ::testing::TestWithParam<BadCase> {};

TEST_P(TraceWalkStops, WithAnErrorStep) {
    ScriptedIo io(GetParam().script);
    // The name lies several labels below example.test., so a referral to that zone still leads
    // toward it, while one to elsewhere.test. does not.
    const TraceResult r = TraceFromRoot(io, Hints(), "a.b.c.www.example.test.", A, {});
    ASSERT_FALSE(r.steps.empty());
    EXPECT_EQ(r.answerStep, -1);
    EXPECT_EQ(Kinds(r).back(), "error");
    EXPECT_EQ(r.steps.back().problem, GetParam().problem);
}

// Gives each fault the same start: the root delegates test. properly, and every other address
// replies with `test`. The fault therefore appears at the first server below the root.
Reply RootThen(const std::string& address, const std::string& name, const std::function<Reply()>& test) {
    if (address == "127.0.0.41") return Referral("test.", {{"ns.nic.test.", "127.0.0.42"}});
    (void)name;
    return test();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TraceWalkStops,
    ::testing::Values(
        BadCase{"loop", [](auto& a, auto& n, uint16_t) {
                    return RootThen(a, n, [] { return Referral("test.", {{"ns.nic.test.", "127.0.0.42"}}); });
                }, "referral loop: test. refers to itself"},
        BadCase{"up", [](auto& a, auto& n, uint16_t) {
                    return RootThen(a, n, [] { return Referral(".", {{"a.root.lab.", "127.0.0.41"}}); });
                }, "the referral goes up, from test. to ."},
        BadCase{"sideways", [](auto& a, auto& n, uint16_t) {
                    return RootThen(a, n, [] { return Referral("other.", {{"ns.other.", "127.0.0.42"}}); });
                }, "the referral goes sideways, from test. to other."},
        BadCase{"not toward the name", [](auto& a, auto& n, uint16_t) {
                    // This zone does lie below test., unlike the one in the case before, but the
                    // name asked for is not in it. Checking only that a referral goes down would
                    // let it through.
                    return RootThen(a, n, [] { return Referral("elsewhere.test.", {{"ns.nic.test.", "127.0.0.42"}}); });
                }, "the referral goes sideways, from test. to elsewhere.test."},
        BadCase{"neither", [](auto& a, auto& n, uint16_t) { return RootThen(a, n, [] { return Reply{}; }); },
                "the reply is neither an answer nor a referral"},
        BadCase{"formerr", [](auto& a, auto& n, uint16_t) { return RootThen(a, n, [] { return Answer({}, 1); }); },
                "the server answered FORMERR"},
        BadCase{"every server lame", [](auto& a, auto& n, uint16_t) { return RootThen(a, n, [] { return Answer({}, 5); }); },
                "no server of test. answered"},
        // A glueless server whose name lies in the zone it serves: no address can be found.
        BadCase{"glueless loop", [](const std::string& a, const std::string& n, uint16_t) {
                    if (a == "127.0.0.41") return Referral("test.", {{"ns.nic.test.", "127.0.0.42"}});
                    (void)n;
                    // Finding ns.example.test. means walking to example.test., which again needs
                    // ns.example.test. The walk has to notice this and give up on the server
                    // instead of going round.
                    return Referral("example.test.", {{"ns.example.test.", ""}});
                }, "no server of example.test. answered"}),
    [](const auto& info) { return CaseName(info.param.what); });

TEST(TraceWalk, MoreThanThirtyStepsEndTheWalk) {
    // Every server refers the walk one label further down the name, which has 40 labels.
    std::string name = "test.";
    // The labels are put in front, so the name ends in l1.l0.test. Its text is 155 characters
    // long, within the limit for a domain name.
    for (int i = 0; i < 40; ++i) name = "l" + std::to_string(i) + "." + name;
    // The script refers to `io` while `io` is still being built. That works because the script
    // first runs inside Ask, when the object is complete.
    ScriptedIo io([&](const std::string&, const std::string& asked, uint16_t) {
        // The next zone: one more label of the name than the zone asked about.
        const size_t zoneLabels = io.asked.size();
        // Cuts labels from the front until as many remain as questions were asked. The first
        // question gives test., the second l0.test., the third l1.l0.test., so each referral goes
        // down and toward the name.
        std::string zone = asked;
        size_t labels = 0;
        // A dot closes each label, and these names hold no escaped dots, so the dots count the
        // labels.
        for (char c : zone) labels += c == '.';
        while (labels > zoneLabels) {
            zone = zone.substr(zone.find('.') + 1);
            --labels;
        }
        return Referral(zone, {{"ns." + zone, "127.0.0.42"}});
    });
    const TraceResult r = TraceFromRoot(io, Hints(), name, A, {});
    // Each step here takes one question, so the limit shows in the number of questions too. The
    // name has labels left at that point, so it is the limit that ends the walk.
    EXPECT_EQ(static_cast<int>(io.asked.size()), kMaxTraceSteps);
    EXPECT_EQ(r.steps.back().problem, "more than 30 steps");
}

TEST(TraceWalk, GlueFromOutsideTheReferringZoneIsNotTaken) {
    // test.'s server offers an address for ns.elsewhere. (not its to give): the walk finds it itself.
    ScriptedIo io([](const std::string& address, const std::string& name, uint16_t type) {
        if (address == "127.0.0.41") {
            // The root answers for elsewhere. itself, which gives the walk a proper way to the
            // address of ns.elsewhere., the server at 127.0.0.44.
            if (InZone(name, "elsewhere.")) return Answer({{name, A, "127.0.0.44"}});
            return Referral("test.", {{"ns.nic.test.", "127.0.0.42"}});
        }
        if (address == "127.0.0.42") {
            // The server is listed without glue, and the foreign address is then added by hand to
            // the additional section.
            Reply r = Referral("example.test.", {{"ns.elsewhere.", ""}});
            r.additional.push_back({"ns.elsewhere.", A, "127.0.0.99"});
            return r;
        }
        return World(address, name, type);
    });
    const TraceResult r = TraceFromRoot(io, Hints(), "www.example.test.", A, {});
    EXPECT_EQ(Kinds(r).back(), "answer");
    // Both checks are needed: the offered address must not be used, and the answer must come from
    // the address the walk found for itself.
    EXPECT_EQ(std::count(io.asked.begin(), io.asked.end(), "127.0.0.99 www.example.test."), 0);
    EXPECT_EQ(io.asked.back(), "127.0.0.44 www.example.test.");
}

TEST(TraceWalk, ServerThatDidNotAnswerIsAskedLastInTheTracesLaterWalks) {
    // The first root server refuses: the walk for the alias's target asks the other first.
    const RootHints hints = ParseRootHints(". NS a.root.lab.\n. NS b.root.lab.\na.root.lab. A 127.0.0.40\n"
                                           "b.root.lab. A 127.0.0.41\n");
    ScriptedIo io([](const std::string& address, const std::string& name, uint16_t type) {
        if (address == "127.0.0.40") return Answer({}, 5);
        return World(address, name, type);
    });
    const TraceResult r = TraceFromRoot(io, hints, "alias.example.test.", A, {});
    EXPECT_EQ(std::count(io.asked.begin(), io.asked.end(), "127.0.0.40 alias.example.test."), 1);
    // Counts every question to the refusing server, whatever the name. One in all means that no
    // later walk went back to it, since the other root server answered.
    EXPECT_EQ(std::count_if(io.asked.begin(), io.asked.end(), [](auto& a) { return a.starts_with("127.0.0.40"); }), 1);
    EXPECT_EQ(r.silent, (Kinds_{"a.root.lab. (127.0.0.40): REFUSED"}));
    EXPECT_GE(r.answerStep, 0);
}

TEST(TraceWalk, AbortEndsTheWalkAtOnce) {
    ScriptedIo io(World);
    // The root's reply is a good referral, so without the abort the walk would go on to
    // 127.0.0.42.
    io.abortAfter = 1;
    const TraceResult r = TraceFromRoot(io, Hints(), "www.example.test.", A, {});
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(io.asked.size(), 1u);
    EXPECT_EQ(r.answerStep, -1);
}

TEST(RootHints, ReadsZoneFileForm) {
    // The forms a hints file may use: TTL and class may be left out, and a line that starts with a
    // blank belongs to the owner above it, so ::1 goes to a.root.lab. The last two lines must add
    // no server: c.root.lab. is not named by an NS record of the root, and the other NS record is
    // for example.
    const RootHints h = ParseRootHints(
        "; a comment\n"
        "$TTL 3600\n"
        ".                        3600000      NS    A.ROOT.LAB.\n"
        "A.ROOT.LAB.      3600000      A     127.0.0.41 ; trailing\n"
        "                 3600000 IN   AAAA  ::1\n"
        ". IN NS b.root.lab.\n"
        "b.root.lab. A 300.1.1.1\n"
        "c.root.lab. A 127.0.0.43\n"
        "example. NS not.a.root.\n");
    ASSERT_EQ(h.servers.size(), 2u);
    // An address that does not parse is no reason to reject the hints, as long as the root has
    // servers.
    EXPECT_TRUE(h.problem.empty());
    EXPECT_EQ(h.servers[0].name, "a.root.lab.");
    ASSERT_EQ(h.servers[0].addresses.size(), 2u);
    EXPECT_EQ(ServerAddressText(h.servers[0].addresses[0]), "127.0.0.41");
    EXPECT_EQ(ServerAddressText(h.servers[0].addresses[1]), "::1");
    EXPECT_EQ(h.servers[1].name, "b.root.lab.");
    EXPECT_TRUE(h.servers[1].addresses.empty());  // its address does not parse: found by a walk
}

TEST(RootHints, SaysWhyThereAreNoServers) {
    // An address alone makes no root server; an NS record for the root has to name it.
    EXPECT_FALSE(ParseRootHints("a.root.lab. A 127.0.0.41\n").problem.empty());
    EXPECT_FALSE(ReadRootHints("/nonexistent/root.hints").problem.empty());
}

TEST(TraceNames, ZonesByLabel) {
    EXPECT_TRUE(InZone("www.example.test.", "example.test."));
    EXPECT_TRUE(InZone("example.test.", "example.test."));
    EXPECT_TRUE(InZone("x.", "."));
    // The text ends in example.test., but no label starts there, so a plain comparison of endings
    // would be wrong.
    EXPECT_FALSE(InZone("wwwexample.test.", "example.test."));
    EXPECT_FALSE(InZone("www\\.example.test.", "example.test."));
    EXPECT_FALSE(InZone("test.", "example.test."));
    EXPECT_EQ(CanonicalName("WWW.Example.TEST"), "www.example.test.");
    EXPECT_EQ(CanonicalName(""), ".");
    // The final dot is escaped and so part of the label; the name still lacks its closing dot and
    // gets one.
    EXPECT_EQ(CanonicalName("a\\."), "a\\..");
    EXPECT_EQ(DnameTarget("x.d.example.test.", "d.example.test.", "glueless.test."), "x.glueless.test.");
}

}  // namespace
}  // namespace vexor::testing
