#include "app/dialog_units.h"

#include <QDialog>
#include <QFontMetrics>

namespace vexor::app {

namespace {

// Rounds half away from zero, as the dialog manager's integer scaling does.
int MulDiv(int value, int mul, int div) {
    const long long p = static_cast<long long>(value) * mul;
    return static_cast<int>(p >= 0 ? (p + div / 2) / div : (p - div / 2) / div);
}

}  // namespace

DialogBaseUnits BaseUnitsFor(const QFont& font) {
    const QFontMetrics fm(font);
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int total = fm.horizontalAdvance(alphabet);
    DialogBaseUnits units;
    units.x = (total / 26 + 1) / 2;
    units.y = fm.height();
    if (units.x < 1) units.x = 1;
    if (units.y < 1) units.y = 1;
    return units;
}

int MapDialogX(const DialogBaseUnits& units, int x) { return MulDiv(x, units.x, 4); }
int MapDialogY(const DialogBaseUnits& units, int y) { return MulDiv(y, units.y, 8); }

QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int w, int h) {
    return QRect(MapDialogX(units, x), MapDialogY(units, y), MapDialogX(units, w), MapDialogY(units, h));
}

DialogBaseUnits SetUpModalFrame(QDialog& dialog, const QString& caption, int width, int height) {
    dialog.setWindowTitle(caption);
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
    const DialogBaseUnits units = BaseUnitsFor(dialog.font());
    dialog.setFixedSize(MapDialogRect(units, 0, 0, width, height).size());
    return units;
}

}  // namespace vexor::app
