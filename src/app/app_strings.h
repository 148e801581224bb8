#pragma once
#include <QString>

namespace vexor::app {

// The program's own message texts, by their resource numbers.
inline QString MessageNoType() {  // 132
    return QStringLiteral("There is no specified query type. Please select query types you want to perform.");
}
inline QString MessageNoServer() {  // 133
    return QStringLiteral("There is no specified DNS server. Please select the servers you want to use.");
}
inline QString MessageEnterName() {  // 135
    return QStringLiteral("Please enter host name or IP address to query.");
}
inline QString MessageCannotSave(const QString& profilePath) {
    return QStringLiteral("The custom DNS servers cannot be saved: %1 cannot be written.").arg(profilePath);
}
// A typed name that has no IDNA form; `problem` is the conversion library's reason.
inline QString MessageBadName(const QString& name, const QString& problem) {
    return QStringLiteral("The name \"%1\" cannot be converted to an international domain name: %2.").arg(name, problem);
}
inline QString ApplicationTitle() { return QStringLiteral("Vexor"); }

}  // namespace vexor::app
