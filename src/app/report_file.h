#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

namespace vexor::app {

// Writes the bytes to the file in one go: into a new file beside it that replaces the old one
// only once it is complete, so a failed save leaves no half file. Returns an empty text when
// the file was written, else why not. Blocks: run it off the user-interface thread.
QString WriteReportFile(const QString& path, const QByteArray& bytes);

// WriteReportFile off the owner's thread. Back on it, a failure is shown in a warning box that
// says "The WHAT could not be saved to PATH." and why, then done(error) runs (error empty: saved).
void WriteFileInBackground(QWidget* owner, const QString& path, QByteArray bytes, const QString& what,
                           std::function<void(const QString& error)> done);

}  // namespace vexor::app
