#pragma once
#include <QString>

namespace vexor::app {

// A tool tip that shows the text exactly as it is. Tool tips take rich text, so the text is
// escaped and never read as mark-up; lines longer than `lineLength` characters are broken (at
// a space where there is one) so that a long record does not run off the screen.
QString PlainToolTip(const QString& text, int lineLength = 80);

// The lines PlainToolTip shows, before escaping.
QStringList ToolTipLines(const QString& text, int lineLength);

}  // namespace vexor::app
