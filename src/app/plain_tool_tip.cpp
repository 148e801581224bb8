#include "app/plain_tool_tip.h"

#include <QStringList>

namespace vexor::app {

QStringList ToolTipLines(const QString& text, int lineLength) {
    QStringList lines;
    if (lineLength < 1) lineLength = 1;
    qsizetype start = 0;
    while (text.size() - start > lineLength) {
        // The last space that keeps the line within its length, else a hard break.
        qsizetype cut = text.lastIndexOf(u' ', start + lineLength);
        qsizetype next;
        if (cut > start) {
            next = cut + 1;
        } else {
            cut = start + lineLength;
            // Never between the two halves of a surrogate pair.
            if (text[cut].isLowSurrogate()) --cut;
            next = cut;
        }
        lines << text.mid(start, cut - start);
        start = next;
    }
    lines << text.mid(start);
    return lines;
}

QString PlainToolTip(const QString& text, int lineLength) {
    QStringList lines = ToolTipLines(text, lineLength);
    for (QString& line : lines) line = line.toHtmlEscaped();
    return QStringLiteral("<p style='white-space:pre'>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
}

}  // namespace vexor::app
