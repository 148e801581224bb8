#include "app/screenshot_hook.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

#include "app/dump_list_ctrl.h"
#include "app/output_model.h"
#include "app/query_type_model.h"
#include "app/query_type_view.h"

namespace vexor::app {

namespace {

QString Env(const char* name) { return QString::fromLocal8Bit(std::getenv(name)); }

// The dialog's control of that name (its object name).
template <typename W>
W* Control(CMainDialog& dialog, const char* name) {
    return dialog.findChild<W*>(QLatin1String(name));
}

// The window fills the screen's free area, a few report rows are selected and the list's context
// menu is open over them; then the whole screen is saved, since the menu is a window of its own.
void SaveMaximisedWithMenu(CMainDialog& dialog, const QString& path) {
    dialog.showMaximized();
    QTimer::singleShot(300, &dialog, [&dialog, path] {
        // Without a window manager nobody acts on the request: take the free area ourselves.
        const QRect area = dialog.screen()->availableGeometry();
        if (dialog.frameGeometry() != area) dialog.setGeometry(area);
        QTimer::singleShot(300, &dialog, [&dialog, path] {
            auto* list = Control<CDumpListCtrl>(dialog, "outputList");
            list->Flush();
            // A few rows from the first report's answer.
            const int rows = list->OutputModel()->rowCount();
            const int from = std::min(14, std::max(rows - 4, 0)), to = std::min(from + 2, rows - 1);
            if (to >= from && rows > 0) {
                list->selectionModel()->select(QItemSelection(list->OutputModel()->index(from, 0),
                                                              list->OutputModel()->index(to, 0)),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
            list->setFocus();
            QMenu* menu = list->CreateContextMenu();
            const QRect row = list->visualRect(list->OutputModel()->index(to, 0));
            menu->popup(list->viewport()->mapToGlobal(QPoint(row.left() + 600, row.center().y())));
            QTimer::singleShot(500, &dialog, [&dialog, path, menu] {
                dialog.screen()->grabWindow(0).save(path, "PNG");
                menu->close();
                menu->deleteLater();
                dialog.reject();
            });
        });
    });
}

}  // namespace

MainDialogOptions ScreenshotDialogOptions() {
    MainDialogOptions options;
    const QString resolv = Env("VEXOR_SCREENSHOT_RESOLV_CONF");
    if (!Env("VEXOR_SCREENSHOT").isEmpty() && !resolv.isEmpty()) {
        options.resolvConf = resolv.toStdString();
        options.stubResolvConf = resolv.toStdString();
        // The picture's servers are the test server on loopback: its name is known, and asking
        // the system for it would send a query off the machine.
        options.nameLookup = [](const SocketAddress& address) {
            return NumericAddressText(address) == "127.0.0.77" ? std::optional<std::string>("ns1.vexor.test") : std::nullopt;
        };
        // A profile of the picture's own: the window opens at its first size whatever the user's
        // profile remembers, and the picture's maximised size is not remembered for the user.
        const QString profile = Env("VEXOR_SCREENSHOT_PROFILE");
        if (!profile.isEmpty()) options.profilePath = profile.toStdString();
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

    const bool withMenu = !Env("VEXOR_SCREENSHOT_MENU").isEmpty();
    // With a trust anchor, the answer is validated and the chain-of-trust window shown too.
    const QString anchor = Env("VEXOR_SCREENSHOT_TRUST_ANCHOR");
    const bool compare = !Env("VEXOR_SCREENSHOT_COMPARE").isEmpty() || !anchor.isEmpty();

    QObject::connect(&dialog, &CMainDialog::queryFinished, &dialog, [&dialog, path, withMenu, compare] {
        if (withMenu) {
            SaveMaximisedWithMenu(dialog, path);
            return;
        }
        if (compare) {
            // The latency chart and the chain of trust are windows of their own beside the
            // dialog: the whole screen.
            QTimer::singleShot(500, &dialog, [&dialog, path] {
                dialog.screen()->grabWindow(0).save(path, "PNG");
                dialog.reject();
            });
            return;
        }
        // Let the last rows paint before the picture is taken.
        QTimer::singleShot(300, &dialog, [&dialog, path] {
            dialog.grab().save(path, "PNG");
            dialog.reject();
        });
    });
    QTimer::singleShot(500, &dialog, [&dialog, name, types, compare, anchor] {
        Control<QLineEdit>(dialog, "nameEdit")->setText(name);
        CQueryTypeModel* picker = Control<CQueryTypeView>(dialog, "typeList")->TypeModel();
        for (const QString& code : types.split(u',', Qt::SkipEmptyParts))
            picker->SetTicked(code.trimmed().toUShort(), true);
        // Servers commonly refuse a message with several questions: ask one type at a time. With
        // one type the option stays as the profile has it.
        if (types.count(u',') > 0) Control<QCheckBox>(dialog, "onePerTypeCheck")->setChecked(true);
        if (compare && anchor.isEmpty()) Control<QCheckBox>(dialog, "compareCheck")->setChecked(true);
        if (!anchor.isEmpty()) {
            Control<QCheckBox>(dialog, "validateCheck")->setChecked(true);
            Control<QLineEdit>(dialog, "trustAnchorEdit")->setText(anchor);
        }
        // A picture of a trace: from the root servers of this hints file (the test hierarchy's).
        const QString hints = Env("VEXOR_SCREENSHOT_TRACE_HINTS");
        if (!hints.isEmpty()) {
            Control<QCheckBox>(dialog, "traceCheck")->setChecked(true);
            Control<QLineEdit>(dialog, "rootHintsEdit")->setText(hints);
        }
        Control<QPushButton>(dialog, "queryButton")->click();
    });
}

}  // namespace vexor::app
