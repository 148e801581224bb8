#include "app/chain_picture.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "app/plain_tool_tip.h"
#include "present/dnssec_values.h"

namespace vexor::app {

namespace {

constexpr int kMargin = 10;
constexpr int kGap = 8;        // between items of a row
constexpr int kPad = 5;        // inside an item
constexpr int kBandHeight = 14;  // room for arrows between rows
constexpr int kMarkRadius = 4;   // a signature's mark on its arrow
constexpr int kMinWidth = 360;

// The picture has colours of its own, so that a saved image reads the same in any theme.
const QColor kBackground(0xff, 0xff, 0xff);
const QColor kText(0x20, 0x20, 0x20);

QColor Tint(LinkStatus status) {
    switch (status) {
        case LinkStatus::Secure: return {0xe8, 0xf5, 0xe9};
        case LinkStatus::Bogus: return {0xff, 0xeb, 0xee};
        case LinkStatus::Insecure: break;
    }
    return {0xf2, 0xf2, 0xf2};
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString AlgorithmText(uint8_t algorithm) {
    if (const char16_t* name = DnssecAlgorithmName(algorithm)) return QString::fromUtf16(name);
    return QStringLiteral("algorithm %1").arg(algorithm);
}

QString DigestText(uint8_t digest) {
    switch (digest) {
        case 1: return QStringLiteral("SHA-1");
        case 2: return QStringLiteral("SHA-256");
        case 4: return QStringLiteral("SHA-384");
        default: return QStringLiteral("digest %1").arg(digest);
    }
}

QString StatusWord(LinkStatus status) {
    switch (status) {
        case LinkStatus::Secure: return QStringLiteral("secure");
        case LinkStatus::Bogus: return QStringLiteral("bogus");
        case LinkStatus::Insecure: break;
    }
    return QStringLiteral("insecure");
}

// A record's tool tip: the record, then why its link fails or is not secure.
QString TipOf(const std::string& text, const std::string& reason) {
    QString tip = Q(text);
    if (!reason.empty()) tip += QLatin1Char('\n') + Q(reason);
    return tip;
}

// Lays items (already sized) left to right from `left`, wrapping at `right`; returns the bottom.
int FlowRow(std::vector<ChainElement*>& items, int left, int right, int top) {
    int x = left;
    int y = top;
    int rowHeight = 0;
    for (ChainElement* item : items) {
        const int w = std::min(item->rect.width(), right - left);
        if (x > left && x + w > right) {
            x = left;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        item->rect = QRect(x, y, w, item->rect.height());
        x += w + kGap;
        rowHeight = std::max(rowHeight, item->rect.height());
    }
    return items.empty() ? top : y + rowHeight;
}

ChainElement Item(ChainElement::Kind kind, const QFontMetrics& metrics, const QString& label, int lines, QString tip,
                  LinkStatus status) {
    ChainElement e;
    e.kind = kind;
    e.label = label;
    e.tip = std::move(tip);
    e.status = status;
    int width = 0;
    for (const QString& line : label.split(QLatin1Char('\n'))) width = std::max(width, metrics.horizontalAdvance(line));
    // A pixel or two over the rounded advance, or the text's fractional width would be elided.
    e.rect = QRect(0, 0, width + 2 + 2 * kPad, lines * metrics.height() + 2 * kPad);
    return e;
}

QPoint BottomCentre(const QRect& r) { return {r.center().x(), r.bottom() + 1}; }
QPoint TopCentre(const QRect& r) { return {r.center().x(), r.top()}; }

void DrawArrow(QPainter& painter, QPointF from, QPointF to) {
    painter.drawLine(from, to);
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    constexpr double kHead = 7;
    constexpr double kSpread = 0.45;
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(to.x() - kHead * std::cos(angle - kSpread), to.y() - kHead * std::sin(angle - kSpread));
    head.lineTo(to.x() - kHead * std::cos(angle + kSpread), to.y() - kHead * std::sin(angle + kSpread));
    head.closeSubpath();
    painter.fillPath(head, painter.pen().color());
}

}  // namespace

QColor LinkColour(LinkStatus status) {
    switch (status) {
        case LinkStatus::Secure: return {0x2e, 0x7d, 0x32};
        case LinkStatus::Bogus: return {0xc6, 0x28, 0x28};
        case LinkStatus::Insecure: break;
    }
    return {0x8a, 0x8a, 0x8a};
}

CChainPicture::CChainPicture(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chainPicture"));
    setMouseTracking(false);
}

void CChainPicture::Clear() {
    chains_.clear();
    setMinimumHeight(0);
    updateGeometry();
    update();
}

void CChainPicture::AddChain(ChainOfTrust chain) {
    chains_.push_back(std::move(chain));
    setMinimumHeight(LayoutAt(std::max(width(), kMinWidth)).height);
    updateGeometry();
    update();
}

ChainLayout CChainPicture::LayoutAt(int width) const {
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    const int right = std::max(width, kMinWidth) - kMargin;
    ChainLayout out;
    int y = kMargin;
    for (const ChainOfTrust& chain : chains_) {
        QString title = Q(chain.question) + QStringLiteral(": ") + QString(QLatin1StringView(DnssecStatusTitle(chain.status)));
        if (!chain.reason.empty()) title += QStringLiteral(" (") + Q(chain.reason) + QLatin1Char(')');
        const LinkStatus titleStatus = chain.status == DnssecStatus::Secure ? LinkStatus::Secure
                                       : chain.status == DnssecStatus::Insecure ? LinkStatus::Insecure
                                                                                : LinkStatus::Bogus;
        out.titles.push_back({QRect(kMargin, y, right - kMargin, line), title, titleStatus});
        y += line + kGap;

        for (const ChainZone& zone : chain.zones) {
            // The DS records (the parent's, or the anchor) stand above the zone's box.
            std::vector<ChainElement> ds;
            for (const ChainDs& d : zone.ds) {
                const QString label = (d.anchor ? QStringLiteral("Anchor DS %1") : QStringLiteral("DS %1")).arg(d.keyTag) +
                                      QLatin1Char(' ') + AlgorithmText(d.algorithm) + QLatin1Char(' ') + DigestText(d.digestType);
                ds.push_back(Item(ChainElement::Kind::Ds, metrics, label, 1, TipOf(d.text, d.reason), d.status));
            }
            std::vector<ChainElement*> dsRow;
            for (ChainElement& e : ds) dsRow.push_back(&e);
            const int dsBottom = FlowRow(dsRow, kMargin + 2 * kPad, right - kPad, y);
            const int boxTop = ds.empty() ? y : dsBottom + kBandHeight;

            // The box: the zone's name and status, its keys, then the RRsets its keys sign.
            QString header = Q(zone.zone) + QStringLiteral("  ") + StatusWord(zone.status);
            if (!zone.reason.empty()) header += QStringLiteral(": ") + Q(zone.reason);
            ChainElement box;
            box.kind = ChainElement::Kind::Zone;
            box.label = header;
            box.status = zone.status;
            box.tip = Q(zone.zone);

            std::vector<ChainElement> keys;
            for (const ChainKey& k : zone.keys) {
                const QString role = (k.flags & 1) != 0 ? QStringLiteral("KSK") : QStringLiteral("ZSK");
                QString label = role + QStringLiteral(" %1 (flags %2)").arg(k.keyTag).arg(k.flags);
                if (k.anchor) label += QStringLiteral(" anchor");
                label += QLatin1Char('\n') + AlgorithmText(k.algorithm);
                keys.push_back(Item(ChainElement::Kind::Key, metrics, label, 2, Q(k.text), LinkStatus::Insecure));
            }
            std::vector<ChainElement*> keyRow;
            for (ChainElement& e : keys) keyRow.push_back(&e);
            const int keysTop = boxTop + kPad + line + kGap;
            const int keysBottom = FlowRow(keyRow, kMargin + 2 * kPad, right - kPad, keysTop);

            // One item per signed RRset, its signatures' records in its tool tip.
            std::vector<ChainElement> sets;
            for (const ChainSignature& s : zone.signatures) {
                const QString name = Q(s.signedSet);
                auto found = std::find_if(sets.begin(), sets.end(), [&](const ChainElement& e) { return e.label == name; });
                if (found == sets.end()) {
                    sets.push_back(Item(ChainElement::Kind::SignedSet, metrics, name, 1, name, s.status));
                    found = sets.end() - 1;
                } else if (s.status == LinkStatus::Bogus || (s.status == LinkStatus::Secure && found->status != LinkStatus::Bogus)) {
                    found->status = s.status;
                }
            }
            std::vector<ChainElement*> setRow;
            for (ChainElement& e : sets) setRow.push_back(&e);
            const int setsTop = (keys.empty() ? keysTop : keysBottom) + 2 * kBandHeight;
            const int setsBottom = FlowRow(setRow, kMargin + 2 * kPad, right - kPad, setsTop);
            const int boxBottom = (sets.empty() ? setsTop : setsBottom) + kPad;
            box.rect = QRect(kMargin, boxTop, right - kMargin, boxBottom - boxTop);

            // A key is as good as the DS (or anchor) that names it; the others as their zone.
            for (size_t k = 0; k < keys.size(); ++k) {
                const ChainKey& key = zone.keys[k];
                bool secure = key.anchor && zone.status != LinkStatus::Bogus;
                bool bogus = false;
                for (const ChainDs& d : zone.ds) {
                    if (d.keyTag != key.keyTag || d.algorithm != key.algorithm) continue;
                    secure = secure || d.status == LinkStatus::Secure;
                    bogus = bogus || d.status == LinkStatus::Bogus;
                }
                keys[k].status = secure ? LinkStatus::Secure
                                 : bogus ? LinkStatus::Bogus
                                 : zone.status == LinkStatus::Secure ? LinkStatus::Secure
                                                                      : LinkStatus::Insecure;
            }

            out.elements.push_back(box);
            for (size_t i = 0; i < ds.size(); ++i) {
                const ChainDs& d = zone.ds[i];
                for (size_t k = 0; k < keys.size(); ++k)
                    if (zone.keys[k].keyTag == d.keyTag && zone.keys[k].algorithm == d.algorithm)
                        out.arrows.push_back({BottomCentre(ds[i].rect), TopCentre(keys[k].rect), d.status});
            }
            for (const ChainSignature& s : zone.signatures) {
                const QString name = Q(s.signedSet);
                const auto set = std::find_if(sets.begin(), sets.end(), [&](const ChainElement& e) { return e.label == name; });
                for (size_t k = 0; k < keys.size(); ++k) {
                    if (zone.keys[k].keyTag != s.keyTag || zone.keys[k].algorithm != s.algorithm) continue;
                    const QPoint from = BottomCentre(keys[k].rect);
                    const QPoint to = TopCentre(set->rect);
                    out.arrows.push_back({from, to, s.status});
                    // The signature itself: a mark on its arrow, the RRSIG record its tool tip.
                    ChainElement mark;
                    mark.kind = ChainElement::Kind::Signature;
                    const QPoint middle = (from + to) / 2;
                    mark.rect = QRect(middle.x() - kMarkRadius, middle.y() - kMarkRadius, 2 * kMarkRadius + 1, 2 * kMarkRadius + 1);
                    mark.tip = TipOf(s.text, s.reason);
                    mark.status = s.status;
                    out.elements.push_back(mark);
                }
                // A signature whose key is not in the set has no arrow: the set tells of it.
                set->tip += QLatin1Char('\n') + TipOf(s.text, s.reason);
            }
            for (ChainElement& e : ds) out.elements.push_back(std::move(e));
            for (ChainElement& e : keys) out.elements.push_back(std::move(e));
            for (ChainElement& e : sets) out.elements.push_back(std::move(e));
            y = boxBottom + kBandHeight;
        }
        y += kGap;
    }
    out.height = y + kMargin;
    return out;
}

QString CChainPicture::ToolTipAt(QPoint point) const {
    const ChainLayout layout = Layout();
    // The marks lie on arrows inside boxes: the smallest element under the point wins.
    const ChainElement* best = nullptr;
    for (const ChainElement& e : layout.elements) {
        const QRect hit = e.kind == ChainElement::Kind::Signature ? e.rect.adjusted(-3, -3, 3, 3) : e.rect;
        if (!hit.contains(point)) continue;
        if (!best || e.rect.width() * e.rect.height() < best->rect.width() * best->rect.height()) best = &e;
    }
    return best ? best->tip : QString();
}

bool CChainPicture::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = ToolTipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), PlainToolTip(tip), this);
        return true;
    }
    return QWidget::event(event);
}

QSize CChainPicture::sizeHint() const { return {640, std::max(LayoutAt(640).height, 200)}; }

void CChainPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    Draw(painter, Layout());
}

int CChainPicture::RenderWidth() const { return std::max(width(), 640); }

QImage CChainPicture::Render() const {
    const ChainLayout layout = LayoutAt(RenderWidth());
    QImage image(QSize(RenderWidth(), layout.height), QImage::Format_ARGB32_Premultiplied);
    // The screen's resolution, so that the text takes the room the layout measured for it.
    image.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    image.fill(kBackground);
    QPainter painter(&image);
    painter.setFont(font());
    Draw(painter, layout);
    return image;
}

QByteArray CChainPicture::RenderSvg() const {
    const ChainLayout layout = LayoutAt(RenderWidth());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(RenderWidth(), layout.height));
    svg.setViewBox(QRect(0, 0, RenderWidth(), layout.height));
    svg.setTitle(QStringLiteral("Chain of trust"));
    svg.setResolution(logicalDpiX());
    QPainter painter(&svg);
    painter.setFont(font());
    painter.fillRect(QRect(0, 0, RenderWidth(), layout.height), kBackground);
    Draw(painter, layout);
    painter.end();
    return bytes;
}

void CChainPicture::Draw(QPainter& painter, const ChainLayout& layout) const {
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    QFont bold = painter.font();
    bold.setBold(true);
    const QFont plain = painter.font();

    for (const ChainLayout::Title& t : layout.titles) {
        painter.setFont(bold);
        painter.setPen(LinkColour(t.status));
        painter.drawText(t.rect, flags, painter.fontMetrics().elidedText(t.text, Qt::ElideRight, t.rect.width()));
    }
    const QFontMetrics metrics(plain);
    // Boxes first, then what is in them, then the arrows over both.
    for (const ChainElement& e : layout.elements) {
        if (e.kind != ChainElement::Kind::Zone) continue;
        painter.setPen(QPen(LinkColour(e.status), 2));
        painter.setBrush(Tint(e.status));
        painter.drawRoundedRect(e.rect, 6, 6);
        painter.setFont(bold);
        painter.setPen(kText);
        const QRect header(e.rect.left() + kPad, e.rect.top() + kPad, e.rect.width() - 2 * kPad, metrics.height());
        painter.drawText(header, flags, painter.fontMetrics().elidedText(e.label, Qt::ElideRight, header.width()));
    }
    painter.setFont(plain);
    for (const ChainElement& e : layout.elements) {
        if (e.kind == ChainElement::Kind::Zone || e.kind == ChainElement::Kind::Signature) continue;
        painter.setPen(QPen(LinkColour(e.status), e.kind == ChainElement::Kind::Key ? 2 : 1));
        painter.setBrush(kBackground);
        painter.drawRoundedRect(e.rect, 4, 4);
        painter.setPen(kText);
        int y = e.rect.top() + kPad;
        for (const QString& text : e.label.split(QLatin1Char('\n'))) {
            const QRect row(e.rect.left() + kPad, y, e.rect.width() - 2 * kPad, metrics.height());
            painter.drawText(row, flags, metrics.elidedText(text, Qt::ElideMiddle, row.width()));
            y += metrics.height();
        }
    }
    for (const ChainArrow& a : layout.arrows) {
        painter.setPen(QPen(LinkColour(a.status), 1.6));
        DrawArrow(painter, a.from, a.to);
    }
    for (const ChainElement& e : layout.elements) {
        if (e.kind != ChainElement::Kind::Signature) continue;
        painter.setPen(QPen(LinkColour(e.status), 1.5));
        painter.setBrush(kBackground);
        painter.drawEllipse(e.rect);
    }
}

}  // namespace vexor::app
