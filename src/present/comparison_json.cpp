/*
 * Writes a comparison as one compact JSON document: the question, then the servers, then the
 * groups. Answer records are parsed from the raw reply each time they are needed, so the reply
 * that stands for a group is parsed once for its server and again for the group.
 */
#include "present/comparison_json.h"

#include "present/record_json.h"
#include "text/text_encoding.h"
#include "wire/record_types.h"
#include "wire/type_names.h"

namespace vexor {

namespace {

// The answer records of a reply; a record whose data cannot be read ends the list.
Json AnswerRecords(const std::vector<uint8_t>& reply) {
    Message message;
    ParseMessage(reply.data(), reply.size(), message);
    Json records = Json::array();
    for (const ResourceRecord& record : message.Records(MessageSection::Answer)) {
        Json r = Json::object();
        // The unfinished object is dropped and the records before it are kept.
        if (!RecordJson(message, record, r)) break;
        records.push_back(std::move(r));
    }
    return records;
}

}  // namespace

std::string ComparisonAsJson(const Comparison& c) {
    Json doc = Json::object();
    Json question = Json::object();
    question["QNAME"] = Utf16ToUtf8(c.name);
    question["QTYPE"] = c.type;
    question["QTYPEname"] = JsonTypeName(c.type);
    question["QCLASS"] = c.klass;
    doc["question"] = std::move(question);

    Json servers = Json::array();
    for (const ComparedServer& s : c.servers) {
        Json server = Json::object();
        server["server"] = s.server;
        server["port"] = s.port;
        server["transport"] = TransportName(s.transport);
        server["status"] = ServerStatusName(s.status);
        if (!s.error.empty()) server["error"] = s.error;
        if (s.status == ServerStatus::Answered) {
            server["RCODE"] = s.rcode;
            server["RCODEname"] = ResponseCodeMnemonic(s.rcode);
        }
        // The median is left out when there are no samples, while "samples" is still written, as
        // an empty array.
        if (!s.samples.empty()) server["milliseconds"] = MedianOf(s.samples);
        server["samples"] = s.samples;
        if (s.status == ServerStatus::Answered) server["answerRRs"] = AnswerRecords(s.reply);
        // A negative group means the server is in none. The number counts from 0, whereas the log
        // rows show it plus one.
        if (s.group >= 0) server["group"] = s.group;
        servers.push_back(std::move(server));
    }
    doc["servers"] = std::move(servers);

    Json groups = Json::array();
    for (const std::vector<size_t>& g : c.groups) {
        Json group = Json::object();
        Json members = Json::array();
        for (size_t index : g) members.push_back(c.servers[index].server);
        group["servers"] = std::move(members);
        // The first member's reply stands for the whole group, so a group must hold at least one
        // index into c.servers.
        group["answerRRs"] = AnswerRecords(c.servers[g[0]].reply);
        groups.push_back(std::move(group));
    }
    doc["groups"] = std::move(groups);
    // The replace handler matters because the default one throws on text that is not valid UTF-8.
    return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace vexor
