#pragma once
#include <QDialog>
#include <QFrame>
#include <QPixmap>
#include <QUrl>

#include <functional>

class QLabel;
class QPushButton;

namespace vexor::app {

// Hands a URL to the desktop (the mail handler for mailto:). Replaceable for tests.
using UrlOpener = std::function<bool(const QUrl&)>;

// The sunken, black picture area of the About box; draws the picture centred.
class CAboutPictureCtrl : public QFrame {
public:
    explicit CAboutPictureCtrl(const QPixmap& picture, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;  // shares the dialog's picture (implicitly shared)
};

// The About box: icon, name, version, notice, the terms and e-mail links, "OK", the picture.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // An empty opener means the desktop's own (QDesktopServices::openUrl).
    explicit CAboutDlg(QWidget* parent = nullptr, UrlOpener opener = {});

    static QUrl MailUrl();

    // The picture, decoded from the built-in data when the box opens; null if that failed.
    QPixmap picture;

    QLabel* iconLabel = nullptr;
    QLabel* nameLabel = nullptr;
    QLabel* versionLabel = nullptr;
    QLabel* noticeLabel = nullptr;
    QLabel* termsLink = nullptr;  // 1019
    QLabel* mailLink = nullptr;   // 1018
    QPushButton* okButton = nullptr;  // 1
    CAboutPictureCtrl* pictureCtrl = nullptr;  // 1021

private:
    void OnMailLinkClick();
    void OnTermsLinkClick();

    UrlOpener opener_;
};

}  // namespace vexor::app
