// Codec speed: building the query and reporting the reply of four realistic exchanges, against
// two C DNS libraries decoding and printing the same replies. Ends with a table of the ratios.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "wire/query_builder.h"
#include "present/message_json.h"
#include "present/report_columns.h"
#include "present/response_report.h"
#include "wire/message.h"
#include "output/output_log.h"
#include "peer_decoders.h"
#include "sample_replies.h"

namespace vexor::bench {
namespace {

// Reports written into one log before it is cleared: the log grows as it does in use, and memory
// stays bounded however many iterations run.
constexpr int kReportsPerLog = 64;

std::vector<std::string> g_notes;      // problems seen while benchmarking, printed under the table
std::map<std::string, size_t> g_rows;  // rows each reply's report wrote

void Note(const std::string& text) {
    if (std::find(g_notes.begin(), g_notes.end(), text) == g_notes.end()) g_notes.push_back(text);
}

void BM_BuildQuery(benchmark::State& state, const SampleReply* reply) {
    if (!BuildQuery(reply->queryName, reply->queryTypes, true, 0x1234)) {
        state.SkipWithError("BuildQuery built no message");
        return;
    }
    for (auto _ : state) {
        auto query = BuildQuery(reply->queryName, reply->queryTypes, true, 0x1234);
        benchmark::DoNotOptimize(query);
    }
}

// Each reply is read into a message, then reported from it, with the message and the report's
// scratch kept from one reply to the next as a program that reports many replies keeps them.
void BM_ReportResponse(benchmark::State& state, const SampleReply* reply) {
    const uint8_t* wire = reply->wire.data();
    const size_t length = reply->wire.size();
    auto log = std::make_unique<OutputLog>();
    Message message;
    ReportScratch scratch;
    ParseMessage(wire, length, message);
    ReportResponse(*log, message, scratch);
    const size_t rows = log->Size();
    g_rows[reply->key] = rows;
    if (rows != reply->expectedRows) {
        Note(reply->key + ": the report wrote " + std::to_string(rows) + " rows where " +
             std::to_string(reply->expectedRows) + " were expected");
    }
    for (size_t i = 0; i < rows; ++i) {
        log->WithRow(i, [&](const OutputRowView& row) {
            if (row.kind == LogError) Note(reply->key + ": the report of a sound reply has an error row");
        });
    }
    log->Clear();
    int reports = 0;
    for (auto _ : state) {
        // Cleared with the clock running: a clear is a few stores (the storage is kept), where
        // pausing the clock reads it twice, through a system call on some virtual machines, and
        // cost more than a small report each time.
        if (reports == kReportsPerLog) {
            log->Clear();
            reports = 0;
        }
        ParseMessage(wire, length, message);
        ReportResponse(*log, message, scratch);
        ++reports;
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(length) * state.iterations());
}

// The printed columns, as vexor-query writes them to a pipe or a file (no colour): the reply read
// into a message, then its report written in UTF-8 into one buffer, kept from reply to reply.
void BM_Columns(benchmark::State& state, const SampleReply* reply) {
    const uint8_t* wire = reply->wire.data();
    const size_t length = reply->wire.size();
    Message message;
    ColumnsScratch scratch;
    std::string text;
    ParseMessage(wire, length, message);
    AppendReportColumns(text, message, false, scratch);
    size_t lines = 0;
    for (const char c : text) lines += c == '\n';
    if (lines != reply->expectedRows)
        Note(reply->key + ": the columns have " + std::to_string(lines) + " lines where " +
             std::to_string(reply->expectedRows) + " rows were expected");
    for (auto _ : state) {
        text.clear();
        ParseMessage(wire, length, message);
        AppendReportColumns(text, message, false, scratch);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(length) * state.iterations());
}

// The JSON document of --json: the reply read into a message, then written as one document.
void BM_Json(benchmark::State& state, const SampleReply* reply) {
    const uint8_t* wire = reply->wire.data();
    const size_t length = reply->wire.size();
    Message message;
    ReplySource source{"127.0.0.77", 53, "udp", 1};
    for (auto _ : state) {
        ParseMessage(wire, length, message);
        std::string json = ReplyAsJson(message, source);
        benchmark::DoNotOptimize(json.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(length) * state.iterations());
}

void BM_Ldns(benchmark::State& state, const SampleReply* reply) {
    if (LdnsDecodeAndPrint(reply->wire.data(), reply->wire.size()) == 0) {
        state.SkipWithError("ldns could not decode the reply");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(LdnsDecodeAndPrint(reply->wire.data(), reply->wire.size()));
    state.SetBytesProcessed(static_cast<int64_t>(reply->wire.size()) * state.iterations());
}

void BM_Knot(benchmark::State& state, const SampleReply* reply) {
    std::vector<uint8_t> wire = reply->wire;  // the packet reads it in place
    KnotPrinter printer;
    if (printer.DecodeAndPrint(wire.data(), wire.size()) == 0) {
        state.SkipWithError("libknot could not decode the reply");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(printer.DecodeAndPrint(wire.data(), wire.size()));
    state.SetBytesProcessed(static_cast<int64_t>(wire.size()) * state.iterations());
}

// The console output as usual, and the CPU time per iteration (ns) of every benchmark kept for
// the table. With repetitions the median stands for the benchmark.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") median_[name] = run.GetAdjustedCPUTime();
            } else {
                last_[name] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // CPU ns per iteration, or a negative value when the benchmark did not run.
    double Nanoseconds(const std::string& name) const {
        if (auto it = median_.find(name); it != median_.end()) return it->second;
        if (auto it = last_.find(name); it != last_.end()) return it->second;
        return -1;
    }

private:
    std::map<std::string, double> median_, last_;
};

std::string Cell(double value, const char* format) {
    if (value < 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void PrintTable(const TableReporter& reporter, const std::vector<SampleReply>& replies) {
    std::printf("\nCodec, CPU time per reply in ns (lower is better)\n"
                "  ours: BuildQuery; ParseMessage + ReportResponse into an OutputLog, rows formatted and stored\n"
                "  ldns: ldns_wire2pkt + ldns_pkt2str;  knot: knot_pkt_parse + knot_rrset_txt_dump per record\n"
                "  (the peers keep no text: ldns's is freed, knot's buffer is reused; ours stays in the log)\n"
                "  ratio: peer time / our time; goal: ours at least that many times faster than the faster peer\n\n");
    std::printf("%-26s %5s %4s %10s %14s %9s %9s %9s %9s %9s %5s %4s\n", "reply", "bytes", "rows", "BuildQuery",
                "ReportResponse", "rows/s", "ldns", "knot", "ldns/ours", "knot/ours", "goal", "met");
    bool allMet = true;
    for (const SampleReply& r : replies) {
        const double build = reporter.Nanoseconds("BuildQuery/" + r.key);
        const double ours = reporter.Nanoseconds("ReportResponse/" + r.key);
        const double ldns = reporter.Nanoseconds("ldns/" + r.key);
        const double knot = reporter.Nanoseconds("knot/" + r.key);
        const double goal = r.key == "referral" ? 5.0 : 3.0;
        const size_t rows = g_rows.count(r.key) != 0 ? g_rows[r.key] : r.expectedRows;
        const double rowsPerSecond = ours > 0 ? static_cast<double>(rows) * 1e9 / ours : -1;
        const double ldnsRatio = ours > 0 && ldns > 0 ? ldns / ours : -1;
        const double knotRatio = ours > 0 && knot > 0 ? knot / ours : -1;
        const double best = std::max(ldnsRatio, knotRatio) < 0 ? -1
                            : ldnsRatio < 0                   ? knotRatio
                            : knotRatio < 0                   ? ldnsRatio
                                                              : std::min(ldnsRatio, knotRatio);
        const char* met = best < 0 ? "n/a" : best >= goal ? "yes" : "NO";
        if (best < goal) allMet = false;
        std::printf("%-26s %5zu %4zu %10s %14s %9s %9s %9s %9s %9s %5s %4s\n", r.title.c_str(), r.wire.size(),
                    rows, Cell(build, "%.0f").c_str(), Cell(ours, "%.0f").c_str(),
                    Cell(rowsPerSecond / 1e6, "%.1fM").c_str(), Cell(ldns, "%.0f").c_str(), Cell(knot, "%.0f").c_str(),
                    Cell(ldnsRatio, "%.1fx").c_str(), Cell(knotRatio, "%.1fx").c_str(), Cell(goal, ">=%.0fx").c_str(),
                    met);
    }

    std::printf("\nPrinted text, CPU time per reply in ns (lower is better)\n"
                "  columns: ParseMessage + AppendReportColumns (the bytes vexor-query prints);"
                "  json: ParseMessage + ReplyAsJson (--json)\n"
                "  goal: at least 3x faster than knot for the columns, 2x for JSON\n\n");
    std::printf("%-26s %9s %9s %9s %9s %12s %10s %4s %10s %4s\n", "reply", "columns", "json", "ldns", "knot",
                "ldns/columns", "knot/cols", "met", "knot/json", "met");
    for (const SampleReply& r : replies) {
        const double columns = reporter.Nanoseconds("Columns/" + r.key);
        const double json = reporter.Nanoseconds("Json/" + r.key);
        const double ldns = reporter.Nanoseconds("ldns/" + r.key);
        const double knot = reporter.Nanoseconds("knot/" + r.key);
        const double ldnsColumns = columns > 0 && ldns > 0 ? ldns / columns : -1;
        const double knotColumns = columns > 0 && knot > 0 ? knot / columns : -1;
        const double knotJson = json > 0 && knot > 0 ? knot / json : -1;
        if (knotColumns < 3.0 || knotJson < 2.0) allMet = false;
        std::printf("%-26s %9s %9s %9s %9s %12s %10s %4s %10s %4s\n", r.title.c_str(), Cell(columns, "%.0f").c_str(),
                    Cell(json, "%.0f").c_str(), Cell(ldns, "%.0f").c_str(), Cell(knot, "%.0f").c_str(),
                    Cell(ldnsColumns, "%.1fx").c_str(), Cell(knotColumns, "%.1fx").c_str(),
                    knotColumns < 0 ? "n/a" : knotColumns >= 3.0 ? "yes" : "NO", Cell(knotJson, "%.1fx").c_str(),
                    knotJson < 0 ? "n/a" : knotJson >= 2.0 ? "yes" : "NO");
    }
    std::printf("\n%s\n", allMet ? "Every codec goal is met." : "Some codec goals are NOT met (or could not be measured).");
    for (const std::string& note : g_notes) std::printf("note: %s\n", note.c_str());
}

}  // namespace
}  // namespace vexor::bench

int main(int argc, char** argv) {
    using namespace vexor::bench;
    // Keep freed pages in the heap, as a running program's heap has them: otherwise every cleared
    // log hands its pages back to the kernel and the next reports pay page faults to get them
    // again, a cost of this benchmark's clearing, not of the codec, and one the peers (which
    // store nothing) never pay.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const std::vector<SampleReply> replies = SampleReplies();
    for (const SampleReply& r : replies) {
        benchmark::RegisterBenchmark(("BuildQuery/" + r.key).c_str(), BM_BuildQuery, &r)->Unit(benchmark::kNanosecond);
        benchmark::RegisterBenchmark(("ReportResponse/" + r.key).c_str(), BM_ReportResponse, &r)
            ->Unit(benchmark::kNanosecond);
        benchmark::RegisterBenchmark(("Columns/" + r.key).c_str(), BM_Columns, &r)->Unit(benchmark::kNanosecond);
        benchmark::RegisterBenchmark(("Json/" + r.key).c_str(), BM_Json, &r)->Unit(benchmark::kNanosecond);
        benchmark::RegisterBenchmark(("ldns/" + r.key).c_str(), BM_Ldns, &r)->Unit(benchmark::kNanosecond);
        benchmark::RegisterBenchmark(("knot/" + r.key).c_str(), BM_Knot, &r)->Unit(benchmark::kNanosecond);
    }
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    PrintTable(reporter, replies);
    benchmark::Shutdown();
    return 0;
}
