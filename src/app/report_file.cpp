#include "app/report_file.h"

#include <QFutureWatcher>
#include <QMessageBox>
#include <QSaveFile>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include "app/app_strings.h"

namespace vexor::app {

QString WriteReportFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return why;
    }
    if (!file.commit()) return file.errorString();
    return {};
}

void WriteFileInBackground(QWidget* owner, const QString& path, QByteArray bytes, const QString& what,
                           std::function<void(const QString& error)> done) {
    auto* watcher = new QFutureWatcher<QString>(owner);
    QObject::connect(watcher, &QFutureWatcher<QString>::finished, owner, [owner, watcher, path, what, done] {
        const QString error = watcher->result();
        watcher->deleteLater();
        if (!error.isEmpty()) {
            QMessageBox box(QMessageBox::Warning, ApplicationTitle(),
                            QStringLiteral("The %1 could not be saved to %2.\n%3").arg(what, path, error),
                            QMessageBox::Ok, owner->window());
            box.setTextFormat(Qt::PlainText);
            box.exec();
        }
        done(error);
    });
    watcher->setFuture(QtConcurrent::run([path, bytes = std::move(bytes)] { return WriteReportFile(path, bytes); }));
}

}  // namespace vexor::app
