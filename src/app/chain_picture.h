#pragma once
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

#include "dnssec/chain_of_trust.h"

namespace vexor::app {

// One thing drawn in the picture that has a record behind it: a DS, a key, a signed RRset or a
// signature. Its tool tip is the record in presentation form.
struct ChainElement {
    enum class Kind { Zone, Ds, Key, SignedSet, Signature };
    Kind kind = Kind::Zone;
    QRect rect;
    QString label;       // what is written in it (empty for a signature's mark)
    QString tip;         // plain text
    LinkStatus status = LinkStatus::Insecure;
};

// A line with a head: DS to key, or key to the RRset it signs.
struct ChainArrow {
    QPoint from;
    QPoint to;
    LinkStatus status = LinkStatus::Insecure;
};

// Where everything of the picture goes at a given width.
struct ChainLayout {
    struct Title {
        QRect rect;
        QString text;
        LinkStatus status;
    };
    std::vector<Title> titles;
    std::vector<ChainElement> elements;
    std::vector<ChainArrow> arrows;
    int height = 0;
};

// The colour of a link of each status: green, red, grey.
QColor LinkColour(LinkStatus status);

// The chain of trust of each validated answer: a box per zone from the trust anchor down, its
// keys (flags, algorithm, key tag) and the RRsets they sign, an arrow from each DS to the key it
// names and from each key to what it signs, green where the link holds, red (with the reason)
// where it does not, grey where the chain is insecure. Every text is drawn as plain text.
class CChainPicture : public QWidget {
    Q_OBJECT
public:
    explicit CChainPicture(QWidget* parent = nullptr);

    void Clear();
    void AddChain(ChainOfTrust chain);
    const std::vector<ChainOfTrust>& Chains() const { return chains_; }

    // The layout at the widget's width (what is on screen) or at another.
    ChainLayout Layout() const { return LayoutAt(width()); }
    ChainLayout LayoutAt(int width) const;
    // The record behind the point, as plain text; empty where there is none.
    QString ToolTipAt(QPoint point) const;
    // The picture at its natural size: an image, or an SVG document.
    QImage Render() const;
    QByteArray RenderSvg() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Draw(QPainter& painter, const ChainLayout& layout) const;
    int RenderWidth() const;

    std::vector<ChainOfTrust> chains_;
};

}  // namespace vexor::app
