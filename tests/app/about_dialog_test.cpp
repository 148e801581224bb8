// The About box and the terms box on real widgets, and the decoder of the built-in picture.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <cstring>
#include <memory>
#include <vector>

#include "app/about_dialog.h"
#include "app/about_picture.h"
#include "app/dialog_units.h"
#include "app/term_of_use_dialog.h"
#include "app/vexor_app.h"

using namespace vexor::app;

namespace {

// The link labels hold HTML. Passing it through a QTextDocument leaves the words a user sees, so
// the tests need not match the markup itself.
QString Shown(const QLabel* label) {
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

// A fresh copy on each call, so a test can patch header fields without affecting the constant
// array or another test.
std::vector<unsigned char> BuiltIn() { return {kAboutPicture, kAboutPicture + kAboutPictureSize}; }

// Writes little-endian, the byte order of a DIB header: -130 is 0xFFFFFF7E and is stored as 7E FF
// FF FF. The caller must make sure that four bytes exist at the position.
void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(std::vector<unsigned char>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

}  // namespace

// Qt Test runs init before and cleanup after each test function, so every test gets a newly shown
// box and an empty list of opened links.
class TestAboutDialog : public QObject {
    Q_OBJECT

    std::vector<QUrl> opened_;
    std::unique_ptr<CAboutDlg> about_;

private slots:
    void init() {
        opened_.clear();
        // The callback takes the place of opening a link for real: it records the URL, which lets
        // a test check the address without starting a mail program.
        about_ = std::make_unique<CAboutDlg>(nullptr, [this](const QUrl& url) {
            opened_.push_back(url);
            return true;
        });
        about_->show();
        // Clicks, geometry and focus are dependable only once the window system has exposed the
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(about_.get()));
    }
    void cleanup() { about_.reset(); }

    void showsNameVersionNoticeAndLinks() {
        QCOMPARE(about_->windowTitle(), QStringLiteral("About Vexor"));
        QCOMPARE(about_->nameLabel->text(), QStringLiteral("Vexor"));
        QCOMPARE(about_->versionLabel->text(), QStringLiteral("Version: 1.0.0"));
        QCOMPARE(about_->noticeLabel->text(), QStringLiteral("Copyright (C) 2026 the Vexor developers"));
        // Plain text format keeps QLabel from guessing whether a string is markup.
        for (QLabel* l : {about_->nameLabel, about_->versionLabel, about_->noticeLabel})
            QCOMPARE(l->textFormat(), Qt::PlainText);
        QCOMPARE(Shown(about_->termsLink), QStringLiteral("Term of Use"));
        QCOMPARE(Shown(about_->mailLink), QStringLiteral("e-mail: vexor@example.org"));
        QVERIFY(!about_->iconLabel->pixmap().isNull());
        QVERIFY(about_->okButton->isDefault());
        QCOMPARE(about_->okButton->text(), QStringLiteral("OK"));

        // Expected rectangles are given in dialog units and mapped with the box's own font, so the
        // numbers do not depend on the font of the machine running the test.
        const DialogBaseUnits u = BaseUnitsFor(about_->font());
        QCOMPARE(about_->size(), MapDialogRect(u, 0, 0, 223, 188).size());
        QCOMPARE(about_->mailLink->geometry(), MapDialogRect(u, 7, 80, 108, 14));
        QCOMPARE(about_->okButton->geometry(), MapDialogRect(u, 166, 80, 50, 14));
        // 7 + 209 leaves 7 of the 223 units at the right, and 100 + 81 leaves 7 of the 188 at the
        // bottom, equal to the left margin.
        QCOMPARE(about_->pictureCtrl->geometry(), MapDialogRect(u, 7, 100, 209, 81));
    }

    void okCloses() {
        QTest::mouseClick(about_->okButton, Qt::LeftButton);
        QVERIFY(!about_->isVisible());
        QCOMPARE(about_->result(), int(QDialog::Accepted));
    }

    void mailLinkOpensMailtoAndStaysOpen() {
        QLabel* link = about_->mailLink;
        // Only the address is the link: a click on "e-mail: " does nothing.
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(2, link->height() / 2));
        QVERIFY(opened_.empty());
        // Measures the prefix in the label's own font and goes 4 pixels further, which lands
        // inside the address.
        const int addressX = link->fontMetrics().horizontalAdvance(QStringLiteral("e-mail: ")) + 4;
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(addressX, link->height() / 2));
        QCOMPARE(opened_.size(), std::size_t(1));
        QCOMPARE(opened_[0], QUrl(QStringLiteral("mailto:vexor@example.org")));
        QVERIFY(about_->isVisible());
    }

    void termsLinkOpensTermsOverTheBox() {
        QString title, text;
        bool readOnly = false;
        QWidget* parent = nullptr;
        // The timer has to be set before the click, since the click does not return until the
        // modal terms box closes. The callback runs inside that box's event loop and copies what
        // the checks need into locals, because the box is no longer open when they run. If no
        // terms box is active, the locals keep their initial values and the title check fails.
        QTimer::singleShot(50, [&] {
            auto* terms = qobject_cast<CTermOfUseDialog*>(QApplication::activeModalWidget());
            if (terms == nullptr) return;
            title = terms->windowTitle();
            text = terms->termsEdit->toPlainText();
            readOnly = terms->termsEdit->isReadOnly();
            parent = terms->parentWidget();
            // Ends the modal loop; without it the click that opened the box would never return.
            terms->okButton->click();
        });
        QTest::mouseClick(about_->termsLink, Qt::LeftButton, {}, QPoint(4, about_->termsLink->height() / 2));
        QCOMPARE(title, QStringLiteral("Term of Use"));
        QVERIFY(text.startsWith(QStringLiteral("===========================\n")));
        QVERIFY(readOnly);
        QCOMPARE(parent, about_.get());
        QVERIFY(about_->isVisible());
        // The terms link is handled inside the program and must not reach the URL callback.
        QVERIFY(opened_.empty());
    }

    void pictureCentredOnBlack() {
        const QImage picture = AboutPicture();
        const QImage shot = about_->pictureCtrl->grab().toImage();
        const QRect area = about_->pictureCtrl->contentsRect();
        // The picture is smaller than the control, so opposite corners show the background.
        QCOMPARE(shot.pixelColor(area.topLeft()), QColor(Qt::black));
        QCOMPARE(shot.pixelColor(area.bottomRight()), QColor(Qt::black));
        // 135 and 65 are half of the picture's 270 by 130, which makes this the picture's top left
        // corner when it is centred. Comparing both extreme corners and an inner point shows a
        // shift as well as scaling.
        const QPoint origin = area.topLeft() + QPoint(area.width() / 2 - 135, area.height() / 2 - 65);
        for (const QPoint p : {QPoint(0, 0), QPoint(44, 62), QPoint(269, 129)})
            QCOMPARE(shot.pixel(origin + p), picture.pixel(p));
    }

    void aboutCommandOpensTheBox() {
        CVexorApp app;
        QString title;
        // Set before OnAppAbout for the same reason as in the terms test: the call blocks while
        // the box is open, and the callback has to close it.
        QTimer::singleShot(50, [&title] {
            if (auto* box = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                box->close();
            }
        });
        app.OnAppAbout();
        QCOMPARE(title, QStringLiteral("About Vexor"));
    }

    void termsDialogIsReadOnlyScrollableAndOutOfTabOrder() {
        CTermOfUseDialog terms;
        terms.show();
        QVERIFY(QTest::qWaitForWindowExposed(&terms));
        QCOMPARE(terms.windowTitle(), QStringLiteral("Term of Use"));
        QString expected = TermsOfUseText();
        QCOMPARE(expected.size(), 678);
        // The edit control returns each of these 22 line ends as a single character, hence the
        // length of 678 - 22 = 656 at the end of the test.
        QCOMPARE(expected.count(QStringLiteral("\r\n")), 22);
        QVERIFY(expected.endsWith(QStringLiteral("\r\n")));
        // The replace changes expected itself, so the checks on its size and line ends must come
        // before this line.
        QCOMPARE(terms.termsEdit->toPlainText(), expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

        QVERIFY(!(terms.termsEdit->focusPolicy() & Qt::TabFocus));
        QCOMPARE(terms.termsEdit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(QApplication::focusWidget(), terms.okButton);
        // The click puts the keyboard input where a user would try to type.
        QTest::mouseClick(terms.termsEdit->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClicks(terms.termsEdit, QStringLiteral("typed"));
        QTest::keyClick(terms.termsEdit, Qt::Key_Delete);
        QVERIFY(!terms.termsEdit->toPlainText().contains(QStringLiteral("typed")));
        // The search for the typed word would miss a character removed by the Delete key; the
        // length does not.
        QCOMPARE(terms.termsEdit->toPlainText().size(), 678 - 22);
    }

    void builtInPictureDecodes() {
        const QImage image = AboutPicture();
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(270, 130));
        // Known pixels: the sky's top and bottom rows (rows are stored bottom-up), a node, a dot.
        QCOMPARE(image.pixelColor(0, 0), QColor(8, 20, 48));
        // A decoder that ignored the bottom-up order would exchange this colour with the one at
        // the top.
        QCOMPARE(image.pixelColor(0, 129), QColor(18, 60, 128));
        QCOMPARE(image.pixelColor(44, 62), QColor(255, 191, 64));
        QCOMPARE(image.pixelColor(135, 65), QColor(255, 255, 255));
    }

    void topDownRowsDecodeTheSame() {
        std::vector<unsigned char> b = BuiltIn();
        // A negative height in a DIB header means that the top row is stored first.
        Put32(b, 8, static_cast<std::uint32_t>(-130));
        // The pixels follow a 40-byte header and 256 palette entries of 4 bytes.
        const std::size_t bits = 40 + 1024;
        // A row of 270 one-byte pixels is padded to a multiple of 4, giving 272. Swapping row y
        // with row 129 - y for the first 65 rows reverses all 130, so the changed header and the
        // changed order cancel out.
        for (int y = 0; y < 65; ++y)
            std::swap_ranges(b.begin() + bits + y * 272, b.begin() + bits + (y + 1) * 272, b.begin() + bits + (129 - y) * 272);
        QCOMPARE(DecodePackedDib(b.data(), b.size()), AboutPicture());
    }

    void oneBitPixels() {
        // 10x2, two colours; rows of 4 bytes, bottom row first.
        std::vector<unsigned char> b(40 + 8 + 8, 0);
        // The header fields by offset: header size, width, height, planes and bits per pixel. The
        // rest stays zero, including the count of colours, which then means the full two for
        // one-bit pixels.
        Put32(b, 0, 40);
        Put32(b, 4, 10);
        Put32(b, 8, 2);
        Put16(b, 12, 1);
        Put16(b, 14, 1);
        // Palette entries are stored as blue, green, red and an unused byte.
        const unsigned char table[8] = {0, 0, 255, 0, 255, 0, 0, 0};  // red, blue
        std::memcpy(b.data() + 40, table, 8);
        // The highest bit is the leftmost pixel, so 0x80 sets pixel 0 to palette entry 1.
        b[48] = 0x80;  // bottom row: first pixel blue
        b[52] = 0x00;
        // The second byte covers pixels 8 to 15, and 0x40 is its second bit: 8 + 1 = 9.
        b[53] = 0x40;  // top row: pixel 9 blue
        const QImage image = DecodePackedDib(b.data(), b.size());
        QCOMPARE(image.size(), QSize(10, 2));
        QCOMPARE(image.pixelColor(0, 1), QColor(0, 0, 255));
        QCOMPARE(image.pixelColor(1, 1), QColor(255, 0, 0));
        QCOMPARE(image.pixelColor(9, 0), QColor(0, 0, 255));
        QCOMPARE(image.pixelColor(8, 0), QColor(255, 0, 0));
    }

    void refusesBadBlocks_data() {
        // A row either shortens the block by cut bytes or overwrites one header field of 2 or 4
        // bytes at an offset. The other header fields stay valid, so the refusal can be put down
        // to that one change.
        QTest::addColumn<int>("cut");  // bytes taken off the end
        QTest::addColumn<int>("at");   // -1: no change
        QTest::addColumn<int>("width");
        QTest::addColumn<quint32>("value");
        QTest::newRow("one byte short") << 1 << -1 << 0 << 0u;
        // Leaves exactly the 40 bytes of the header; the next row leaves 39.
        QTest::newRow("header only") << int(kAboutPictureSize - 40) << -1 << 0 << 0u;
        QTest::newRow("shorter than a header") << int(kAboutPictureSize - 39) << -1 << 0 << 0u;
        QTest::newRow("header size 39") << 0 << 0 << 4 << 39u;
        QTest::newRow("header past the end") << 0 << 0 << 4 << 40000u;
        QTest::newRow("width 0") << 0 << 4 << 4 << 0u;
        // 273 is the first width that needs a longer row: 271 and 272 still pad to 272 bytes, 273
        // pads to 276.
        QTest::newRow("width past the rows") << 0 << 4 << 4 << 273u;
        QTest::newRow("height past the rows") << 0 << 8 << 4 << 131u;
        // This height times 272 bytes does not fit in 32 bits, so the size check must not wrap
        // round.
        QTest::newRow("huge height") << 0 << 8 << 4 << 0x7fffffffu;
        QTest::newRow("two planes") << 0 << 12 << 2 << 2u;
        QTest::newRow("24 bits") << 0 << 14 << 2 << 24u;
        QTest::newRow("run-length coded") << 0 << 16 << 4 << 1u;
        // The rows need 272 * 130 = 35360 bytes, more than the 35000 declared here.
        QTest::newRow("image size short of the rows") << 0 << 20 << 4 << 35000u;
        QTest::newRow("image size past the end") << 0 << 20 << 4 << 35363u;
        QTest::newRow("257 colours") << 0 << 32 << 4 << 257u;
    }
    void refusesBadBlocks() {
        QFETCH(int, cut);
        QFETCH(int, at);
        QFETCH(int, width);
        QFETCH(quint32, value);
        std::vector<unsigned char> b = BuiltIn();
        // Rows that only cut the block carry -1 and skip the patch.
        if (at >= 0) {
            if (width == 4) Put32(b, std::size_t(at), value);
            else Put16(b, std::size_t(at), static_cast<std::uint16_t>(value));
        }
        // A copy exactly as long as the block, so a read past it is a read past the allocation.
        std::vector<unsigned char> exact(b.begin(), b.end() - cut);
        QVERIFY(DecodePackedDib(exact.data(), exact.size()).isNull());
    }
};

QTEST_MAIN(TestAboutDialog)
#include "about_dialog_test.moc"
