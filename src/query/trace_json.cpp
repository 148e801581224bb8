#include "query/trace_json.h"

#include <nlohmann/json.hpp>

#include "present/message_json.h"

namespace vexor {

namespace {

using Json = nlohmann::ordered_json;

// The reply documents' object for a step's reply, read back: one writer of messages.
Json MessageObject(const TraceStep& step) {
    ReplySource source;
    source.server = ServerAddressText(step.exchange.server);
    source.port = SocketPort(step.exchange.server);
    source.transport = TransportName(step.exchange.transport);
    source.milliseconds = step.exchange.milliseconds;
    return Json::parse(ReplyAsJson(step.exchange.reply, source), nullptr, false);
}

}  // namespace

std::string TraceAsJson(const TraceResult& trace, uint16_t klass) {
    Json doc = Json::object();
    doc["question"] = Json::parse(QuestionAsJson(trace.name, trace.type, klass), nullptr, false);
    Json steps = Json::array();
    for (const TraceStep& step : trace.steps) {
        Json s = Json::object();
        s["name"] = step.name;
        s["zone"] = step.zone;
        if (step.asked) {
            s["server"] = ServerAddressText(step.exchange.server);
            s["serverName"] = step.serverName;
            s["transport"] = TransportName(step.exchange.transport);
            s["milliseconds"] = static_cast<double>(static_cast<int64_t>(step.milliseconds * 1000 + 0.5)) / 1000;
        } else if (!step.serverName.empty()) {
            s["serverName"] = step.serverName;
        }
        s["kind"] = TraceStepKindName(step.kind);
        if (step.kind == TraceStepKind::Referral) s["referral"] = {{"zone", step.childZone}, {"servers", step.childServers}};
        if (!step.problem.empty()) s["problem"] = step.problem;
        if (!step.resolving.empty()) s["resolving"] = step.resolving;
        if (step.asked && step.exchange.Answered()) s["message"] = MessageObject(step);
        steps.push_back(std::move(s));
    }
    doc["steps"] = std::move(steps);
    doc["answer"] = trace.answerStep >= 0 ? MessageObject(trace.steps[static_cast<size_t>(trace.answerStep)]) : Json();
    doc["zones"] = trace.zones;
    doc["milliseconds"] = static_cast<double>(static_cast<int64_t>(trace.milliseconds * 1000 + 0.5)) / 1000;
    doc["notAnswering"] = trace.silent;
    return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace vexor
