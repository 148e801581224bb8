#include "app/chain_pane.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QPushButton>

#include "app/report_file.h"
#include "app/side_window.h"

namespace vexor::app {

namespace {

const QString kPngFilter = QStringLiteral("PNG images (*.png)");
const QString kSvgFilter = QStringLiteral("SVG pictures (*.svg)");

}  // namespace

CChainPane::CChainPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chainPane"));
    picture_ = new CChainPicture;
    copyButton_ = new QPushButton(QStringLiteral("Copy Picture"), this);
    copyButton_->setObjectName(QStringLiteral("copyPictureButton"));
    saveButton_ = new QPushButton(QStringLiteral("Save Picture..."), this);
    saveButton_->setObjectName(QStringLiteral("savePictureButton"));
    LayOutPicturePane(*this, picture_, {copyButton_, saveButton_});
    connect(copyButton_, &QPushButton::clicked, this, &CChainPane::CopyPicture);
    connect(saveButton_, &QPushButton::clicked, this, &CChainPane::SavePicture);
}

void CChainPane::CopyPicture() { QApplication::clipboard()->setImage(picture_->Render()); }

void CChainPane::SavePicture() {
    QString filter = kPngFilter;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Picture"), QStringLiteral("vexor-chain.png"),
                                                kPngFilter + QStringLiteral(";;") + kSvgFilter, &filter);
    if (path.isEmpty()) return;
    // The chosen kind names the file when the name does not.
    const bool svg = filter == kSvgFilter;
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) && !path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
        path += svg ? QStringLiteral(".svg") : QStringLiteral(".png");
    SavePictureTo(path);
}

void CChainPane::SavePictureTo(const QString& path) {
    // The picture is drawn and encoded here (no disk); only the writing runs off this thread.
    QByteArray bytes;
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        bytes = picture_->RenderSvg();
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture_->Render().save(&buffer, "PNG");
    }
    WriteFileInBackground(this, path, std::move(bytes), QStringLiteral("picture"),
                          [this, path](const QString& error) { emit pictureSaved(path, error); });
}

}  // namespace vexor::app
