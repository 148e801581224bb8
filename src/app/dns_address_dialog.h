#pragma once
#include <netinet/in.h>

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vexor::app {

// "Add TCP/IP DNS Server": asks for one IPv4 address. On OK `address` holds the server (port
// 53); after Cancel or Escape it is not to be read.
class CDnsAddressDialog : public QDialog {
    Q_OBJECT
public:
    explicit CDnsAddressDialog(QWidget* parent = nullptr);

    sockaddr_in address{};

    QLineEdit* edit = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

public slots:
    void accept() override;

private:
    void OnEditChanged();
};

}  // namespace vexor::app
