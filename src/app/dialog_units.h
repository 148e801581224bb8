#pragma once
#include <QFont>
#include <QRect>
#include <QString>

class QDialog;

namespace vexor::app {

// The dialog base units of a font: the average width of "A".."Z","a".."z" and the font height.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

DialogBaseUnits BaseUnitsFor(const QFont& font);

// Converts a rectangle in dialog units to pixels (x*baseX/4, y*baseY/8, rounded).
QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int w, int h);
int MapDialogX(const DialogBaseUnits& units, int x);
int MapDialogY(const DialogBaseUnits& units, int y);

// Gives a modal dialog its caption, a frame with a close box but no sizing, and the fixed size
// of its template (in dialog units of the dialog's font); returns those units for the controls.
DialogBaseUnits SetUpModalFrame(QDialog& dialog, const QString& caption, int width, int height);

}  // namespace vexor::app
