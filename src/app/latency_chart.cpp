/*
 * Paints sections of server times as rows of name, bar and figures, through one drawing routine
 * used both for the screen and for an exported image. AddSection and Clear change the stored
 * sections and ask for a repaint; Draw only reads them. Rows are counted in one place and drawn in
 * another with the same line height, so NaturalHeight and Draw must change together or the last
 * rows are cut off.
 */
#include "app/latency_chart.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace vexor::app {

namespace {

constexpr int kMargin = 8;
constexpr int kGap = 4;

QString Milliseconds(double ms) { return QString::number(ms, 'f', 3); }

}  // namespace

CLatencyChart::CLatencyChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("latencyChart"));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void CLatencyChart::Clear() {
    sections_.clear();
    updateGeometry();
    update();
}

void CLatencyChart::AddSection(LatencySection section) {
    sections_.push_back(std::move(section));
    setMinimumHeight(NaturalHeight());
    updateGeometry();
    update();
}

// Each section takes a title row, a row per bar and an empty row. One section of three bars is 5
// rows, so with a line of 20 pixels the height is 2 * 8 + 5 * 20 = 116.
int CLatencyChart::NaturalHeight() const {
    const int line = fontMetrics().height() + kGap;
    int rows = 0;
    for (const LatencySection& s : sections_) rows += 1 + static_cast<int>(s.bars.size()) + 1;
    return 2 * kMargin + rows * line;
}

QSize CLatencyChart::sizeHint() const { return {480, std::max(NaturalHeight(), 120)}; }

QImage CLatencyChart::Render() const {
    // The height is that of all rows, not the widget's, so the image is complete whatever the
    // window shows.
    const QSize size(std::max(width(), 480), NaturalHeight());
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(palette().color(QPalette::Base));
    QPainter painter(&image);
    // A painter on an image does not take over the widget's font; without this Draw's rows could
    // differ from the height just counted.
    painter.setFont(font());
    Draw(painter, size.width());
    return image;
}

void CLatencyChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Draw(painter, width());
}

void CLatencyChart::Draw(QPainter& painter, int width) const {
    const QFontMetrics metrics(painter.font());
    const int line = metrics.height() + kGap;
    // Columns: the server's name, the bar, the figures.
    int labelWidth = 0;
    for (const LatencySection& s : sections_)
        for (const LatencyBar& b : s.bars) labelWidth = std::max(labelWidth, metrics.horizontalAdvance(b.server));
    labelWidth = std::min(labelWidth, width / 3);
    const int valueWidth = metrics.horizontalAdvance(QStringLiteral("0000.000 ms (0000.000 - 0000.000)"));
    const int barLeft = kMargin + labelWidth + kGap * 2;
    // At width 480 with names of 100 and figures of 200 pixels, the bar starts at 116 and gets 480
    // - 116 - 200 - 8 - 8 = 148. The floor of 20 keeps a bar in a narrow window, where the figures
    // then run past the edge.
    const int barRoom = std::max(20, width - barLeft - valueWidth - kMargin - kGap * 2);
    const QColor text = palette().color(QPalette::Text);
    const QColor bar = palette().color(QPalette::Highlight);
    const QColor muted = palette().color(QPalette::PlaceholderText);

    int y = kMargin;
    for (const LatencySection& section : sections_) {
        // Every section has its own scale, set by its slowest sample, so bar lengths compare only
        // within a section.
        double longest = 0;
        for (const LatencyBar& b : section.bars)
            if (b.answered) longest = std::max(longest, b.slowest);
        // Without an answer, or with times of 0, this keeps the divisions below from dividing by
        // zero.
        if (longest <= 0) longest = 1;
        painter.setPen(text);
        QFont bold = painter.font();
        bold.setBold(true);
        painter.save();
        painter.setFont(bold);
        painter.drawText(QRect(kMargin, y, width - 2 * kMargin, line), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         section.title);
        painter.restore();
        y += line;
        for (const LatencyBar& b : section.bars) {
            painter.setPen(text);
            painter.drawText(QRect(kMargin, y, labelWidth, line), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             metrics.elidedText(b.server, Qt::ElideMiddle, labelWidth));
            const int mid = y + line / 2;
            QString value;
            if (b.answered) {
                // A median of 30 against a longest of 120 fills a quarter of the room; a time near
                // 0 still gets one pixel.
                const int length = std::max(1, static_cast<int>(barRoom * (b.median / longest)));
                painter.fillRect(QRect(barLeft, y + 2, length, line - 4), bar);
                if (b.samples > 1) {
                    // The spread: from the fastest to the slowest sample.
                    const int from = barLeft + static_cast<int>(barRoom * (b.fastest / longest));
                    const int to = barLeft + static_cast<int>(barRoom * (b.slowest / longest));
                    painter.setPen(text);
                    painter.drawLine(from, mid, to, mid);
                    painter.drawLine(from, mid - 3, from, mid + 3);
                    painter.drawLine(to, mid - 3, to, mid + 3);
                    value = QStringLiteral("%1 ms (%2 - %3)").arg(Milliseconds(b.median), Milliseconds(b.fastest),
                                                                  Milliseconds(b.slowest));
                } else {
                    value = QStringLiteral("%1 ms").arg(Milliseconds(b.median));
                }
                painter.setPen(text);
            } else {
                value = b.status;
                painter.setPen(muted);
            }
            painter.drawText(QRect(barLeft + barRoom + kGap * 2, y, valueWidth, line),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, value);
            y += line;
        }
        y += line;
    }
}

}  // namespace vexor::app
