#include "app/about_dialog.h"

#include <QDesktopServices>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "app/about_picture.h"
#include "app/app_strings.h"
#include "app/dialog_units.h"
#include "app/term_of_use_dialog.h"
#include "app/vexor_resources.h"

namespace vexor::app {

namespace {

const QString kContactAddress = QStringLiteral("vexor@example.org");

QLabel* Text(QWidget* parent, const QString& text, const DialogBaseUnits& u, int x, int y, int w, int h) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(MapDialogRect(u, x, y, w, h));
    return label;
}

// A link whose mark-up is one of our own fixed strings; clicks come to the dialog, never to a
// browser of Qt's choosing.
QLabel* Link(QWidget* parent, const QString& markup, int id, const DialogBaseUnits& u, int x, int y, int w, int h) {
    auto* label = new QLabel(markup, parent);
    label->setObjectName(QStringLiteral("id%1").arg(id));
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setFocusPolicy(Qt::TabFocus);
    label->setGeometry(MapDialogRect(u, x, y, w, h));
    return label;
}

}  // namespace

CAboutPictureCtrl::CAboutPictureCtrl(const QPixmap& picture, QWidget* parent) : QFrame(parent), picture_(picture) {
    setObjectName(QStringLiteral("id1021"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void CAboutPictureCtrl::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.fillRect(area, Qt::black);
    if (picture_.isNull()) return;
    const QSize size = picture_.deviceIndependentSize().toSize();
    // Centred; each half truncated toward zero, so an odd spare pixel goes to the right/bottom.
    const int x = area.width() / 2 - size.width() / 2;
    const int y = area.height() / 2 - size.height() / 2;
    painter.setClipRect(area);
    painter.drawPixmap(area.topLeft() + QPoint(x, y), picture_);
}

CAboutDlg::CAboutDlg(QWidget* parent, UrlOpener opener) : QDialog(parent), opener_(std::move(opener)) {
    InitVexorResources();
    if (!opener_) opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    const DialogBaseUnits u = SetUpModalFrame(*this, QStringLiteral("About Vexor"), 223, 188);

    // A static icon takes the icon's own size at its corner; 32 is the standard icon size.
    iconLabel = new QLabel(this);
    const QIcon icon(QStringLiteral(":/vexor.png"));
    iconLabel->setPixmap(icon.pixmap(QSize(32, 32), devicePixelRatioF()));
    const QRect iconCell = MapDialogRect(u, 14, 14, 20, 20);
    iconLabel->setGeometry(QRect(iconCell.topLeft(), QSize(32, 32)));

    nameLabel = Text(this, ApplicationTitle(), u, 41, 14, 175, 8);
    versionLabel = Text(this, QStringLiteral("Version: " VEXOR_VERSION), u, 41, 26, 175, 8);
    noticeLabel = Text(this, QStringLiteral("Copyright (C) 2026 the Vexor developers"), u, 41, 38, 175, 8);
    termsLink = Link(this, QStringLiteral("<a href=\"terms\">Term of Use</a>"), 1019, u, 41, 52, 175, 8);
    mailLink = Link(this, QStringLiteral("e-mail: <a href=\"mailto:%1\">%1</a>").arg(kContactAddress), 1018, u, 7, 80,
                    108, 14);
    connect(termsLink, &QLabel::linkActivated, this, &CAboutDlg::OnTermsLinkClick);
    connect(mailLink, &QLabel::linkActivated, this, &CAboutDlg::OnMailLinkClick);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("id1"));
    okButton->setGeometry(MapDialogRect(u, 166, 80, 50, 14));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    // Built again at each opening from the constant; on failure the area stays black.
    picture = QPixmap::fromImage(AboutPicture());
    pictureCtrl = new CAboutPictureCtrl(picture, this);
    pictureCtrl->setGeometry(MapDialogRect(u, 7, 100, 209, 81));

    setTabOrder(mailLink, okButton);
    okButton->setFocus();
}

QUrl CAboutDlg::MailUrl() { return QUrl(QStringLiteral("mailto:") + kContactAddress); }

void CAboutDlg::OnMailLinkClick() { opener_(MailUrl()); }

void CAboutDlg::OnTermsLinkClick() {
    CTermOfUseDialog terms(this);
    terms.exec();
}

}  // namespace vexor::app
