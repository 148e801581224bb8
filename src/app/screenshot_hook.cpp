#include "app/screenshot_hook.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>

namespace vexor::app {

namespace {

QString Env(const char* name) { return QString::fromLocal8Bit(std::getenv(name)); }

}  // namespace

MainDialogOptions ScreenshotDialogOptions() {
    MainDialogOptions options;
    const QString resolv = Env("VEXOR_SCREENSHOT_RESOLV_CONF");
    if (!Env("VEXOR_SCREENSHOT").isEmpty() && !resolv.isEmpty()) {
        options.resolvConf = resolv.toStdString();
        options.stubResolvConf = resolv.toStdString();
        // The picture's servers are the test server on loopback: its name is known, and asking
        // the system for it would send a query off the machine.
        options.nameLookup = [](const SocketAddress&) { return std::optional<std::string>("ns1.vexor.test"); };
    }
    return options;
}

void InstallScreenshotHook(CMainDialog& dialog) {
    const QString path = Env("VEXOR_SCREENSHOT");
    if (path.isEmpty()) return;
    QString name = Env("VEXOR_SCREENSHOT_NAME");
    if (name.isEmpty()) name = QStringLiteral("www.vexor.test");
    QString types = Env("VEXOR_SCREENSHOT_TYPES");
    if (types.isEmpty()) types = QStringLiteral("1");

    QObject::connect(&dialog, &CMainDialog::queryFinished, &dialog, [&dialog, path] {
        // Let the last rows paint before the picture is taken.
        QTimer::singleShot(300, &dialog, [&dialog, path] {
            dialog.grab().save(path, "PNG");
            dialog.reject();
        });
    });
    QTimer::singleShot(500, &dialog, [&dialog, name, types] {
        dialog.nameEdit->setText(name);
        for (const QString& code : types.split(u',', Qt::SkipEmptyParts)) {
            for (int i = 0; i < dialog.impl.TypeRowCount(); ++i) {
                QTreeWidgetItem* row = dialog.impl.TypeRow(i);
                if (row->data(0, Qt::UserRole).toUInt() == code.trimmed().toUInt()) row->setCheckState(0, Qt::Checked);
            }
        }
        // Servers commonly refuse a message with several questions: ask one type at a time.
        dialog.onePerTypeCheck->setChecked(types.count(u',') > 0);
        dialog.queryButton->click();
    });
}

}  // namespace vexor::app
