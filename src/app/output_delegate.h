#pragma once
#include <QColor>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QStyledItemDelegate>

#include <array>
#include <string_view>
#include <vector>

#include "output/markup_layout.h"

namespace vexor::app {

// One text/background colour pair per row kind, taken from the palette once.
struct OutputColors {
    std::array<QColor, 6> text;
    std::array<QColor, 6> background;
    static OutputColors FromPalette(const QPalette& palette);
};

// Where one cell of a row goes: `cell` spans the whole cell (for the heading underline), `draw`
// is the rectangle its text is drawn in (the cell less 1 pixel on the left).
struct CellGeometry {
    QRect cell;
    QRect draw;
    QString text;
    CellAlign align = CellAlign::Left;
};

// Draws output rows: background by kind, selection, icon, and the text laid out in cells by
// the row's mark-up. Reply text is only ever drawn as plain text.
class COutputDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kIconSize = 16;
    static constexpr int kIndentWidth = 16;
    static constexpr int kTextLeftMargin = 3;
    static constexpr int kTextRightMargin = 3;
    static constexpr int kLastCellGap = 2;

    explicit COutputDelegate(const QPalette& palette, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Rows are never edited.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

    const OutputColors& Colors() const { return colors_; }

    // The icon's and the label's rectangles within a row's rectangle, for an indent level.
    static QRect IconRect(const QRect& row, int indent);
    static QRect LabelRect(const QRect& row, int indent);
    // The cells of a row text laid out in a label rectangle.
    static std::vector<CellGeometry> CellRects(const QRect& label, std::u16string_view text);

private:
    OutputColors colors_;
    std::array<QPixmap, 6> icons_;
};

}  // namespace vexor::app
