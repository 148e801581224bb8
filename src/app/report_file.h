#pragma once
#include <QByteArray>
#include <QString>

namespace vexor::app {

// Writes the bytes to the file in one go: into a new file beside it that replaces the old one
// only once it is complete, so a failed save leaves no half file. Returns an empty text when
// the file was written, else why not. Blocks: run it off the user-interface thread.
QString WriteReportFile(const QString& path, const QByteArray& bytes);

}  // namespace vexor::app
