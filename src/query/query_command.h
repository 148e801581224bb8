#pragma once
#include <netinet/in.h>

#include <condition_variable>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "dnssec/chain_of_trust.h"
#include "net/socket_address.h"
#include "wire/message.h"
#include "output/output_log.h"
#include "query/comparison.h"
#include "query/exchange_result.h"
#include "query/trace_walk.h"
#include "servers/server_form.h"
#include "wire/tsig.h"

namespace vexor {

enum class ReverseLookup { No = 0, IPv4 = 1, IPv6 = 2 };

// One row of the server list as the query sees it, in list order.
struct QueryServerRow {
    bool ticked = false;
    bool hasEntry = true;      // a row without a server entry is counted but not asked
    SocketAddress address;     // the server's IPv4 or IPv6 address and port
    // Plain (the default): `address` is asked over UDP (and TCP). A tls:// or https:// server is
    // asked as this says, at its address or, for a host name, at the first address the system's
    // resolver gives (looked up on the command's thread); `address` is not used.
    ServerForm form;
};

struct QueryRequest {
    std::u16string name;                  // as typed; shown in the title row, sent in its IDNA form
    ReverseLookup reverse = ReverseLookup::No;
    int typeRowCount = 0;                 // rows in the type list (0 or less: "no type" warning)
    std::vector<uint16_t> tickedTypes;    // type codes of the ticked rows, in row order
    std::vector<QueryServerRow> servers;  // the server list, in list order
    bool recursion = true;
    bool clearOutput = false;
    bool onePerType = false;              // one message per type instead of one with every question
    bool tcpRetry = true;                 // a truncated UDP reply is followed by the same query over TCP
    bool tcpOnly = false;                 // every message goes over TCP, none over UDP
    uint16_t ednsPayload = 0;             // 0: no OPT record; else the UDP payload size it offers
    bool dnssecOk = false;                // the OPT record's DO flag (with ednsPayload only)
    // Encrypted servers: their certificate is always checked. The name it must carry (empty: the
    // host of the server's URL), and a file of PEM certificates to trust instead of the system's.
    std::string tlsName;
    std::string caFile;
    uint16_t klass = 1;                   // the questions' class: IN, CH, HS ...
    // Zone transfers: AXFR and IXFR go over TCP (or TLS), one message of their own each, and every
    // message of the answer is read and reported. An IXFR asks for the changes since this serial.
    uint32_t ixfrSerial = 0;
    // Signs every message with this key and checks the signatures of the replies (TSIG).
    std::optional<TsigKey> tsig;
    // AF_INET or AF_INET6: a server named by its host is asked only at addresses of that family.
    int family = 0;
    // Follows the name from the root servers down every delegation instead of asking the listed
    // servers (which are then not used), one walk per type.
    bool trace = false;
    std::string rootHintsPath;            // the root servers of a trace; empty: kDefaultRootHintsPath
    // Asks every ticked server at once instead of one after another until one answers, one
    // message per type, each server `repeat` times in a row; then compares their answers.
    bool compare = false;
    int repeat = 1;  // 1 to kMaxRepeat
    // Validates each answer's DNSSEC from a trust anchor and writes the verdict's row after its
    // report. The message then goes with EDNS, DO and CD set; the records validation needs come
    // from the server that answered (or, in a trace, from each zone's own servers).
    bool validate = false;
    std::string trustAnchorPath;          // DS or DNSKEY records; empty: kDefaultTrustAnchorPath
    std::optional<int64_t> validationTime;  // seconds since the epoch to check signatures at; none: now
};

inline constexpr int kMaxRepeat = 100;

// Why a query did not start; the caller shows the matching warning.
enum class QueryStartResult {
    Started,
    AbortRequested,  // a query was running: it was asked to stop
    EmptyName,       // "Please enter host name or IP address to query."
    NoType,          // "There is no specified query type. Please select query types you want to perform."
    BadName,         // the name has no IDNA form (ToAsciiName says why); nothing is sent
};

struct QueryOutcome {
    int firstLine = -1;          // the title row, to scroll to the top
    bool packetFailed = false;   // "Failed to create the query packet" was written
    bool answered = false;       // a server's reply was reported
    bool aborted = false;
    bool noServerTicked = false; // "There is no specified DNS server. Please select the servers you want to use."
    // Every exchange's result in the order they ran: one per server asked until one answered
    // (per message), and a second one for a server asked again over TCP after a truncated reply.
    std::vector<ExchangeResult> exchanges;
    // A trace's walks, one per type, in order.
    std::vector<TraceResult> traces;
    // Each answer's validation, in the order the verdicts were written.
    std::vector<ChainOfTrust> validations;
};

// A reply that was reported, for front ends that show it in another form too.
struct ReceivedReply {
    const SocketAddress& server;
    const char* transport;             // "udp", "tcp", "tls" or "https"
    std::span<const uint8_t> message;  // the received bytes
    uint32_t milliseconds;             // from sending to receiving
    const Message& parsed;             // the received bytes, read once
    // A message of a zone transfer's answer: the question's type (AXFR, IXFR; 0 otherwise), and
    // the index (counted over the whole answer) of this message's first answer record and of the
    // SOA that closes an answer of the whole zone (SIZE_MAX until it came).
    uint16_t transferType = 0;
    size_t firstRecordIndex = 0;
    size_t closingSoaIndex = static_cast<size_t>(-1);
};

// What the command needs from whoever runs it. Called on the command's own thread.
class QueryHooks {
public:
    virtual ~QueryHooks() = default;
    // The time-out in seconds, read anew for each server.
    virtual int TimeoutSeconds() = 0;
    // Prepares the log for a new query: clears it, or only scrolls the view to its left edge.
    virtual void ResetOutput(bool clear) = 0;
    // The message is built and servers are about to be asked: the button now means "Abort".
    virtual void QueryStarted() {}
    // An exchange or a look-up started (true) or ended (false): the busy cursor.
    virtual void WorkerBusy(bool /*busy*/) {}
    // A reply's report, where the log's rows would get it: true when the front end took it (it
    // shows the report its own way, vexor-query's printed columns, or not at all) and no report
    // rows are written; false, the default, writes them.
    virtual bool ReportReply(const Message& /*reply*/) { return false; }
    // A server's reply was reported (after its rows were written).
    virtual void ReplyReceived(const ReceivedReply& /*reply*/) {}
    // A comparison of every ticked server's answer to one question, after its rows were written.
    virtual void ComparisonMade(const Comparison& /*comparison*/) {}
    // An answer was validated (after its DNSSEC row was written).
    virtual void AnswerValidated(const ChainOfTrust& /*chain*/) {}
    // The query is over. The last call the command makes for this query.
    virtual void QueryFinished(const QueryOutcome& outcome) = 0;
};

class QueryCommandImpl;

// Runs one query at a time on a thread of its own: title row, message, one exchange per ticked
// server in list order until one answers, time-out and abort. Never blocks its caller.
class QueryCommand {
public:
    QueryCommand(OutputLog& log, QueryHooks& hooks);
    ~QueryCommand();  // aborts a running query and waits for its thread
    QueryCommand(const QueryCommand&) = delete;
    QueryCommand& operator=(const QueryCommand&) = delete;

    // Validates and starts a query; while one runs, asks it to stop instead.
    QueryStartResult Start(QueryRequest request);
    // Validates and runs a query on the calling thread, its QueryFinished included, and returns
    // when it is over; Abort() from another thread stops it. For a caller that has nothing else
    // to do meanwhile: no hand-off to the command's thread and back. `running` is called once an
    // Abort() would stop the query, before anything is written; it returns 0, or the system's
    // error number of what the caller could not set up (then the query ends with the row a
    // thread that could not be made gives).
    QueryStartResult RunHere(QueryRequest request, const std::function<int()>& running);
    void Abort();
    // Stops the query RunHere runs, as Abort() does, and is safe in a signal handler (no lock, no
    // allocation): the running exchange sees it at once; a wait on other threads' work (a
    // comparison, a host look-up) through a thread started only for that wait.
    void Interrupt() noexcept;
    bool Running() const;
    // Blocks until the running query (if any) has finished. Not for a user-interface thread.
    void Wait();

private:
    std::unique_ptr<QueryCommandImpl> impl_;
};

}  // namespace vexor
