// DNSSEC validation in the window: against the signed hierarchy of scripts/dnssec-dns-fixture
// (a resolver that does not validate on 127.0.0.85, the fixture's root key as the anchor).
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "app/chain_pane.h"
#include "app/main_dialog.h"
#include "ui_test_support.h"

using namespace vexor;
using namespace vexor::app;

namespace {

const char* const kResolver = "127.0.0.85";
const QString kAnchor = QStringLiteral(VEXOR_DNSSEC_FIXTURE_DIR "/root.key");

}  // namespace

class TestDnssecWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempResolvConf> resolv_;
    std::unique_ptr<CMainDialog> dialog_;
    test::DialogControls c_;
    QCheckBox* validate_ = nullptr;

    void Ask(const QString& name, bool validate) {
        if (!dialog_) {
            resolv_ = std::make_unique<test::TempResolvConf>(QStringList{kResolver});
            dialog_ = std::make_unique<CMainDialog>(resolv_->Options());
            dialog_->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
            c_ = test::DialogControls(*dialog_);
            QVERIFY(c_.Complete());
            validate_ = dialog_->findChild<QCheckBox*>(QStringLiteral("validateCheck"));
            QVERIFY(validate_);
            dialog_->findChild<QLineEdit*>(QStringLiteral("trustAnchorEdit"))->setText(kAnchor);
            c_.timeoutEdit->setText(QStringLiteral("3"));
            c_.clearOutputCheck->setChecked(true);  // each query's rows alone
            test::TickType(c_.typeList, 0);  // A
        }
        validate_->setChecked(validate);
        c_.nameEdit->setText(name);
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog_->QueryRunning(), 20000);
        QTRY_COMPARE(c_.queryButton->text(), QStringLiteral("&Query"));
    }
    QStringList Rows() const { return test::RowTexts(dialog_->Log()); }

private slots:
    void cleanupTestCase() { dialog_.reset(); }

    // A secure answer three zones below the root: its verdict row, and the chain in the picture
    // beside the window, every zone from the anchor down, nothing red.
    void secureChainIsPictured() {
        Ask(QStringLiteral("www.deep.example.test"), true);
        QVERIFY2(Rows().contains(QStringLiteral("DNSSEC: Secure")), qPrintable(Rows().join('\n')));
        CChainPane* pane = dialog_->ChainPane();
        QVERIFY(pane);
        QTRY_VERIFY(pane->isVisible());
        QTRY_COMPARE(pane->Picture()->Chains().size(), size_t(1));
        const ChainOfTrust& chain = pane->Picture()->Chains()[0];
        QCOMPARE(chain.status, DnssecStatus::Secure);
        QStringList zones;
        for (const ChainZone& z : chain.zones) zones << QString::fromStdString(z.zone);
        QCOMPARE(zones, (QStringList{".", "test.", "example.test.", "deep.example.test."}));
        for (const ChainElement& e : pane->Picture()->Layout().elements) QVERIFY(e.status != LinkStatus::Bogus);
        // The anchor's key carries its record as the tool tip.
        const ChainLayout layout = pane->Picture()->Layout();
        const auto anchorDs = std::find_if(layout.elements.begin(), layout.elements.end(),
                                           [](const ChainElement& e) { return e.kind == ChainElement::Kind::Ds; });
        QVERIFY(anchorDs != layout.elements.end());
        QVERIFY(pane->Picture()->ToolTipAt(anchorDs->rect.center()).contains(QStringLiteral("DNSKEY")) ||
                pane->Picture()->ToolTipAt(anchorDs->rect.center()).contains(QStringLiteral("DS")));
    }

    // An expired signature: the verdict says why, and the answer's link is red in the picture.
    void bogusLinkIsRed() {
        Ask(QStringLiteral("www.expired.test"), true);
        const QString verdict = QStringLiteral("DNSSEC: Bogus (RRSIG for www.expired.test. A expired 2026-01-01T00:00:00Z)");
        QVERIFY2(Rows().contains(verdict), qPrintable(Rows().join('\n')));
        CChainPicture* picture = dialog_->ChainPane()->Picture();
        QTRY_COMPARE(picture->Chains().size(), size_t(1));  // the last query's chain only
        QCOMPARE(picture->Chains()[0].status, DnssecStatus::Bogus);
        const ChainLayout layout = picture->Layout();
        const auto answer = std::find_if(layout.elements.begin(), layout.elements.end(), [](const ChainElement& e) {
            return e.kind == ChainElement::Kind::SignedSet && e.label == QStringLiteral("www.expired.test. A");
        });
        QVERIFY(answer != layout.elements.end());
        QCOMPARE(answer->status, LinkStatus::Bogus);
    }

    // Without validation no verdict is written and the picture's window goes.
    void noValidationNoPicture() {
        Ask(QStringLiteral("www.example.test"), false);
        for (const QString& row : Rows()) QVERIFY2(!row.startsWith(QStringLiteral("DNSSEC:")), qPrintable(row));
        QVERIFY(!dialog_->ChainPane()->isVisible());
        QVERIFY(dialog_->ChainPane()->Picture()->Chains().empty());
    }
};

QTEST_MAIN(TestDnssecWindow)
#include "dnssec_window_test.moc"
