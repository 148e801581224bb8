/*
 * Paints the rows of the output list from the kind, image, indent and text that the model gives
 * for each index. The colours per kind and the icons are taken once, at construction; only the
 * highlight colour and the font come with each paint. Horizontal layout is a chain: the row and
 * indent place the icon, the icon places the label, and the label places the cells that the text's
 * markup asks for. Painting goes back to front, so background, selection tint, icon, text and
 * heading rules must keep that order.
 */
#include "app/output_delegate.h"

#include <QApplication>
#include <QPainter>

#include "app/output_model.h"
#include "app/vexor_resources.h"
#include "output/log_kind.h"

namespace vexor::app {

// Both arrays are indexed by the row's kind, so their six entries must stay in the same order.
// Reading the Active group keeps the colours the same when the window loses focus.
OutputColors OutputColors::FromPalette(const QPalette& p) {
    OutputColors c;
    const QColor window = p.color(QPalette::Active, QPalette::Base);
    const QColor windowText = p.color(QPalette::Active, QPalette::WindowText);
    c.text = {windowText,
              p.color(QPalette::Active, QPalette::ButtonText),
              p.color(QPalette::Active, QPalette::Shadow),
              QColor(237, 64, 48),
              p.color(QPalette::Active, QPalette::Link),
              windowText};
    c.background = {window, p.color(QPalette::Active, QPalette::Button), window, window, window, window};
    return c;
}

COutputDelegate::COutputDelegate(const QPalette& palette, QObject* parent)
    : QStyledItemDelegate(parent), colors_(OutputColors::FromPalette(palette)) {
    // The resources must be registered before the ":/" paths are opened; otherwise the pixmaps
    // stay null and paint() skips them.
    InitVexorResources();
    static const char* const names[6] = {":/output_title.png",   ":/output_progress.png", ":/output_error.png",
                                         ":/output_heading.png", ":/output_data.png",     ":/output_indent.png"};
    for (int i = 0; i < 6; ++i) icons_[i] = QPixmap(QString::fromLatin1(names[i]));
}

QRect COutputDelegate::IconRect(const QRect& row, int indent) {
    const int left = row.left() + 2 + kIndentWidth * std::max(indent, 0);
    // Centred in the row: with a height of kIconSize + 3, the integer division leaves 1 pixel
    // above and 2 below.
    return QRect(left, row.top() + (row.height() - kIconSize) / 2, kIconSize, kIconSize);
}

QRect COutputDelegate::LabelRect(const QRect& row, int indent) {
    // QRect::right() is the last pixel inside, so + 1 steps past the icon and + 2 is the gap.
    const int left = IconRect(row, indent).right() + 1 + 2;
    // In a row too narrow for its indent the label keeps a width of one pixel instead of turning
    // negative.
    return QRect(QPoint(left, row.top()), QPoint(std::max(left, row.right()), row.bottom()));
}

std::vector<CellGeometry> COutputDelegate::CellRects(const QRect& label, std::u16string_view text) {
    std::vector<CellGeometry> out;
    const std::vector<MarkupCell> cells = LayoutMarkup(text);
    out.reserve(cells.size());
    // Pixel columns: a cell from a to b covers a .. b-1; the last cell stops 2 pixels short.
    const int labelEnd = label.left() + label.width();
    for (const MarkupCell& cell : cells) {
        const int left = label.left() + cell.left;
        // With a label at 20 and 100 wide, a cell from 10 to 50 covers pixels 30 to 69, while a
        // cell that runs to the end follows the label's width.
        const int right = cell.toEnd ? labelEnd - kLastCellGap : label.left() + cell.right;
        CellGeometry g;
        g.cell = QRect(left, label.top(), std::max(right - left, 0), label.height());
        g.draw = QRect(left + 1, label.top(), std::max(right - left - 1, 0), label.height());
        // fromUtf16 copies the characters, so the result does not depend on the caller's text
        // staying alive.
        g.text = QString::fromUtf16(cell.text.data(), static_cast<qsizetype>(cell.text.size()));
        g.align = cell.align;
        out.push_back(std::move(g));
    }
    return out;
}

QSize COutputDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const int h = std::max(option.fontMetrics.height(), kIconSize) + 3;
    return QSize(option.rect.width() > 0 ? option.rect.width() : 100, h);
}

void COutputDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    int kind = index.data(COutputModel::KindRole).toInt();
    // The kind indexes six-entry arrays below, so a value outside 0 to 5 is painted as a blank
    // row.
    if (kind < 0 || kind > 5) kind = LogBlank;
    const int image = index.data(COutputModel::ImageRole).toInt();
    const int indent = index.data(COutputModel::IndentRole).toInt();
    const QRect row = option.rect;

    painter->save();
    painter->fillRect(row, colors_.background[kind]);
    if (kind == LogBlank) {  // background only: no icon, text, selection or hover
        painter->restore();
        return;
    }

    // Selection and hover over the kind's background, the way a themed list shows them, so
    // that the kind's text colour stays readable.
    const bool selected = option.state & QStyle::State_Selected;
    const bool hot = option.state & QStyle::State_MouseOver;
    if (selected || hot) {
        QColor fill = option.palette.color(QPalette::Active, QPalette::Highlight);
        QColor edge = fill;
        // Alpha is out of 255: 35 for hover alone, 70 for selected, 90 for both.
        fill.setAlpha(selected ? (hot ? 90 : 70) : 35);
        edge.setAlpha(selected ? 200 : 110);
        painter->fillRect(row, fill);
        painter->setPen(edge);
        // drawRect with a one-pixel pen reaches one pixel beyond the rectangle's width and height,
        // hence the -1 to stay inside the row.
        painter->drawRect(row.adjusted(0, 0, -1, -1));
    }

    if (image >= 0 && image < 6 && !icons_[image].isNull()) {
        painter->drawPixmap(IconRect(row, indent).topLeft(), icons_[image]);
    }

    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        const QRect label = LabelRect(row, indent);
        const QFontMetrics& fm = option.fontMetrics;
        painter->setFont(option.font);
        const QColor textColor = colors_.text[kind];
        // The view points into text's own buffer, so text must live until the loop ends.
        const std::u16string_view view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
        for (const CellGeometry& cell : CellRects(label, view)) {
            const QRect inner = cell.draw.adjusted(kTextLeftMargin, 0, -kTextRightMargin, 0);
            if (inner.width() > 0) {
                const QString shown = fm.elidedText(cell.text, Qt::ElideRight, inner.width());
                const Qt::Alignment horizontal = cell.align == CellAlign::Center ? Qt::AlignHCenter
                                               : cell.align == CellAlign::Right  ? Qt::AlignRight
                                                                                 : Qt::AlignLeft;
                painter->setPen(textColor);
                // Plain drawText: no rich text, no mnemonics, tabs not expanded.
                painter->drawText(inner, int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), shown);
            }
            if (kind == LogHeading && cell.cell.width() > 1) {
                painter->setPen(QPen(textColor, 1));
                const int y = label.bottom();
                painter->drawLine(cell.draw.left(), y, cell.cell.right(), y);
            }
        }
    }
    painter->restore();
}

}  // namespace vexor::app
