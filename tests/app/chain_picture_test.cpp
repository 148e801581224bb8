// The chain-of-trust picture: what it draws, where its tool tips are, and what it saves.
#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include "app/chain_pane.h"
#include "app/chain_picture.h"

using namespace vexor;
using namespace vexor::app;

namespace {

// The text contains zone, flags and tag, so a test can find a key by the start of its tool tip.
// Flags 257 mark the key-signing key and 256 the zone-signing key.
ChainKey Key(uint16_t flags, uint16_t tag, const std::string& zone) {
    ChainKey k;
    k.flags = flags;
    k.algorithm = 13;
    k.keyTag = tag;
    k.text = zone + " 3600 IN DNSKEY " + std::to_string(flags) + " 3 13 key" + std::to_string(tag);
    return k;
}

ChainSignature Signature(const std::string& set, uint16_t tag, LinkStatus status, std::string reason = {}) {
    ChainSignature s;
    s.signedSet = set;
    s.keyTag = tag;
    s.algorithm = 13;
    s.text = set + " RRSIG by " + std::to_string(tag);
    s.status = status;
    s.reason = std::move(reason);
    return s;
}

// Builds a zone with one DS naming the key-signing key, both keys, and that key's signature over
// the DNSKEY set.
ChainZone Zone(const std::string& name, LinkStatus status, uint16_t ksk, uint16_t zsk, bool anchor) {
    ChainZone z;
    z.zone = name;
    z.status = status;
    ChainDs ds;
    ds.keyTag = ksk;
    ds.algorithm = 13;
    ds.digestType = 2;
    ds.anchor = anchor;
    ds.text = name + " IN DS " + std::to_string(ksk) + " 13 2 ABCD";
    // In a bogus zone the DS and the DNSKEY signature still hold. The failure is left to a
    // signature that the caller adds, so just one link is broken.
    ds.status = status == LinkStatus::Bogus ? LinkStatus::Secure : status;
    z.ds.push_back(ds);
    z.keys = {Key(257, ksk, name), Key(256, zsk, name)};
    z.signatures.push_back(Signature(name + " DNSKEY", ksk, status == LinkStatus::Bogus ? LinkStatus::Secure : status));
    return z;
}

// The anchor's root, a secure TLD, and a zone whose answer's signature expired.
ChainOfTrust BogusChain() {
    ChainOfTrust c;
    c.question = "www.expired.test. A";
    c.status = DnssecStatus::Bogus;
    c.reason = "RRSIG for www.expired.test. A expired 2026-01-01T00:00:00Z";
    c.zones = {Zone(".", LinkStatus::Secure, 20326, 1111, true), Zone("test.", LinkStatus::Secure, 2222, 3333, false),
               Zone("expired.test.", LinkStatus::Bogus, 4444, 5555, false)};
    c.zones[2].reason = "RRSIG for www.expired.test. A expired 2026-01-01T00:00:00Z";
    // Tag 5555 is the zone-signing key of the last zone, so the failing arrow has to start at that
    // key and not at 4444.
    c.zones[2].signatures.push_back(
        Signature("www.expired.test. A", 5555, LinkStatus::Bogus, "expired 2026-01-01T00:00:00Z"));
    return c;
}

// Holds no bogus status anywhere, which the colour test needs in order to expect no red at all.
ChainOfTrust SecureChain() {
    ChainOfTrust c;
    c.question = "www.example.test. A";
    c.status = DnssecStatus::Secure;
    c.zones = {Zone(".", LinkStatus::Secure, 20326, 1111, true), Zone("example.test.", LinkStatus::Secure, 6666, 7777, false)};
    c.zones[1].signatures.push_back(Signature("www.example.test. A", 7777, LinkStatus::Secure));
    return c;
}

// Returns the first match in layout order, or null. Matching the start keeps "test. IN DS" from
// finding the DS of "expired.test.". The pointer leads into layout.elements and is good only as
// long as that vector is.
const ChainElement* Find(const ChainLayout& layout, ChainElement::Kind kind, const QString& start) {
    for (const ChainElement& e : layout.elements)
        if (e.kind == kind && e.tip.startsWith(start)) return &e;
    return nullptr;
}

// Counts exact matches alone, so edge pixels blended by antialiasing are left out.
int PixelsOf(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) ++n;
    return n;
}

}  // namespace

// The chains come from the helpers above with their statuses already set, so the tests cover
// drawing and tool tips, with no query or validation involved.
class ChainPictureTest : public QObject {
    Q_OBJECT

private slots:
    // Every DS points at the key it names and every signature comes from the key that made it.
    void arrowsJoinWhatTheRecordsName() {
        CChainPicture picture;
        picture.resize(700, 400);
        picture.AddChain(BogusChain());
        const ChainLayout layout = picture.Layout();
        // Each pair gives the start of a DS tip and of the key tip it should lead to. The 257 is
        // needed to pick one of the zone's two keys.
        for (const auto& [ds, key] : std::vector<std::pair<QString, QString>>{{". IN DS 20326", ". 3600 IN DNSKEY 257 3 13 key20326"},
                                                                            {"test. IN DS 2222", "test. 3600 IN DNSKEY 257"},
                                                                            {"expired.test. IN DS 4444", "expired.test. 3600 IN DNSKEY 257"}}) {
            const ChainElement* from = Find(layout, ChainElement::Kind::Ds, ds);
            const ChainElement* to = Find(layout, ChainElement::Kind::Key, key);
            QVERIFY2(from && to, qPrintable(ds));
            // An arrow may start just under its box. QRect excludes that row: with top 10 and
            // height 20 the last row inside is 29, and the adjustment also admits 30.
            const bool joined = std::any_of(layout.arrows.begin(), layout.arrows.end(), [&](const ChainArrow& a) {
                return from->rect.adjusted(0, 0, 0, 1).contains(a.from) && to->rect.contains(a.to);
            });
            QVERIFY2(joined, qPrintable(ds));
        }
        // The expired signature: a red arrow from the ZSK to the answer, its mark telling why.
        const ChainElement* zsk = Find(layout, ChainElement::Kind::Key, "expired.test. 3600 IN DNSKEY 256");
        const ChainElement* answer = Find(layout, ChainElement::Kind::SignedSet, "www.expired.test. A");
        QVERIFY(zsk && answer);
        QCOMPARE(answer->status, LinkStatus::Bogus);
        const auto arrow = std::find_if(layout.arrows.begin(), layout.arrows.end(), [&](const ChainArrow& a) {
            return zsk->rect.adjusted(0, 0, 0, 1).contains(a.from) && answer->rect.contains(a.to);
        });
        QVERIFY(arrow != layout.arrows.end());
        QCOMPARE(arrow->status, LinkStatus::Bogus);
        // The mark sits halfway along the arrow, so its tip is asked for at the midpoint.
        const QString markTip = picture.ToolTipAt((arrow->from + arrow->to) / 2);
        QVERIFY2(markTip.startsWith("www.expired.test. A RRSIG by 5555") && markTip.contains("expired 2026-01-01T00:00:00Z"),
                 qPrintable(markTip));
        // Boxes follow one another down the page, the anchor's zone first.
        QStringList zones;
        // Below any valid position, so a first box at 0 would still pass.
        int lastTop = -1;
        for (const ChainElement& e : layout.elements)
            if (e.kind == ChainElement::Kind::Zone) {
                QVERIFY(e.rect.top() > lastTop);
                lastTop = e.rect.top();
                zones << e.tip;
            }
        // Zones are collected in element order, so together with the rising tops this ties the
        // order of the list to the order on the page.
        QCOMPARE(zones, (QStringList{".", "test.", "expired.test."}));
        QVERIFY(layout.height >= lastTop);
    }

    // Each element's tool tip is its record, shown as plain text.
    void toolTipsShowRecordsAsPlainText() {
        CChainPicture picture;
        picture.resize(700, 400);
        ChainOfTrust chain = SecureChain();
        // The zone-signing key's text is replaced by one that looks like markup, which a tool tip
        // would show in bold if it were passed on as it is.
        chain.zones[1].keys[1].text = "example.test. DNSKEY <b>bold</b>";
        picture.AddChain(chain);
        picture.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picture));
        const ChainElement* key = Find(picture.Layout(), ChainElement::Kind::Key, "example.test. DNSKEY <b>");
        QVERIFY(key);
        QCOMPARE(picture.ToolTipAt(key->rect.center()), QStringLiteral("example.test. DNSKEY <b>bold</b>"));
        // Sent directly with both the local and the global position, so the test need not move the
        // mouse and wait for the hover delay.
        QHelpEvent help(QEvent::ToolTip, key->rect.center(), picture.mapToGlobal(key->rect.center()));
        QApplication::sendEvent(&picture, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        // QToolTip treats text that looks like markup as rich text, so the tags must arrive
        // escaped, while ToolTipAt above returns them unescaped.
        QVERIFY2(QToolTip::text().contains("&lt;b&gt;bold&lt;/b&gt;"), qPrintable(QToolTip::text()));
        // A point in the margin belongs to no element and has no tip.
        QCOMPARE(picture.ToolTipAt(QPoint(1, 1)), QString());
    }

    // Green for a chain that holds, red where one does not.
    void coloursFollowTheVerdict() {
        CChainPicture secure;
        secure.resize(700, 400);
        secure.AddChain(SecureChain());
        const QImage good = secure.Render();
        // The threshold asks for clearly visible lines or boxes, not a few stray pixels.
        QVERIFY(PixelsOf(good, LinkColour(LinkStatus::Secure)) > 100);
        QCOMPARE(PixelsOf(good, LinkColour(LinkStatus::Bogus)), 0);

        CChainPicture bogus;
        bogus.resize(700, 400);
        bogus.AddChain(BogusChain());
        QVERIFY(PixelsOf(bogus.Render(), LinkColour(LinkStatus::Bogus)) > 100);
    }

    // Saved as PNG or SVG by the name's ending, off the window's thread.
    void savesPngAndSvg() {
        QTemporaryDir dir;
        CChainPane pane;
        pane.resize(700, 500);
        pane.Picture()->AddChain(SecureChain());
        // The spy must be connected before saving starts, or the signal could be missed.
        QSignalSpy saved(&pane, &CChainPane::pictureSaved);
        const QString png = dir.filePath(QStringLiteral("chain.png"));
        pane.SavePictureTo(png);
        // Saving ends on another thread, so this keeps the event loop running until the signal
        // arrives. The file is read only after that.
        QTRY_COMPARE(saved.count(), 1);
        QCOMPARE(saved[0][1].toString(), QString());
        QImage image(png);
        // The saved image must have the size of a direct rendering, neither cropped nor scaled.
        QCOMPARE(image.size(), pane.Picture()->Render().size());

        const QString svg = dir.filePath(QStringLiteral("chain.svg"));
        pane.SavePictureTo(svg);
        // The spy keeps the signal of the PNG save, so the second save brings the count to 2.
        QTRY_COMPARE(saved.count(), 2);
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("<svg"));
        // The name can be found in the file only if labels are saved as text and not as outlines.
        QVERIFY(text.contains("example.test."));
    }
};

QTEST_MAIN(ChainPictureTest)
#include "chain_picture_test.moc"
