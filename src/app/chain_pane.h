#pragma once
#include <QWidget>

#include "app/chain_picture.h"

class QPushButton;

namespace vexor::app {

// The chain-of-trust window: the picture, and buttons that copy it or save it as PNG or SVG.
class CChainPane : public QWidget {
    Q_OBJECT
public:
    explicit CChainPane(QWidget* parent = nullptr);

    CChainPicture* Picture() const { return picture_; }
    void CopyPicture();
    void SavePicture();
    // Writes the picture off this thread, as SVG when the name ends in ".svg", else as PNG;
    // pictureSaved tells how it went.
    void SavePictureTo(const QString& path);

signals:
    void pictureSaved(const QString& path, const QString& error);

private:
    CChainPicture* picture_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};

}  // namespace vexor::app
