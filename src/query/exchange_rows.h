#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/socket_address.h"
#include "output/output_log.h"
#include "query/exchange_result.h"
#include "wire/transfer_progress.h"
#include "wire/tsig.h"

namespace vexor {

// "%u.%03u sec": whole seconds and the remaining milliseconds.
std::u16string FormatElapsed(uint32_t milliseconds);

// The progress and error rows of one exchange, as the query command writes them. Each is a row
// of its own under the output lock, made visible.

// "Question: <name>. <CLASS> <TYPE>": a question of the message about to be sent, the name as
// sent (its Unicode form after it in brackets when it holds A-labels).
void WriteQuestionRow(OutputLog& log, std::u16string_view sentName, uint16_t klass, uint16_t type);

// "Sending query to <server> (<n> bytes)...": the exchange has its socket.
void WriteSendingRow(OutputLog& log, const SocketAddress& server, size_t querySize);
// The same with the server's text as given: an encrypted server's URL.
void WriteSendingRow(OutputLog& log, std::string_view serverText, size_t querySize);
// The servers the log's "Sending query to" rows name, each once, in the order first named, as
// UTF-8 (control characters as \DDD, as the plain-text columns show them).
std::vector<std::string> ServersAsked(const OutputLog& log);
// "<n> bytes received in <time>": the reply came; its report follows.
void WriteReceivedRow(OutputLog& log, const ExchangeResult& result);
// "<n> bytes after the end of the DNS message were left over": a reply (a datagram, or what a
// length prefix announced) longer than the message it holds; nothing when there are none.
void WriteLeftOverRow(OutputLog& log, size_t received, size_t messageEnd);
// The error row of a failed exchange; nothing for one that was stopped, timed out or aborted
// (the command's own row says so) or that had no thread.
void WriteFailureRow(OutputLog& log, const ExchangeResult& result);

// The error row of a reply whose transaction signature did not check out (anything but Verified
// and Unsigned); `error`: the server's TSIG error for Refused.
void WriteTsigRow(OutputLog& log, TsigCheck check, uint16_t error);

// The error row of a zone transfer that ended otherwise than complete (Refused, Failed, NoSoa,
// Malformed); `rcode`: the response code of the message that ended it.
void WriteTransferFailureRow(OutputLog& log, TransferProgress::Step step, unsigned rcode);
// The transfer's last row: "Transfer of <n> records in <m> messages, <b> bytes in <time>"; an
// IXFR answered with the whole zone says so before it.
void WriteTransferSummaryRow(OutputLog& log, const TransferProgress& progress, uint16_t type, uint32_t milliseconds);

}  // namespace vexor
