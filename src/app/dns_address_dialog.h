#pragma once
#include <QDialog>

#include "net/socket_address.h"

class QLineEdit;
class QPushButton;

namespace vexor::app {

// "Add TCP/IP DNS Server": asks for one address, dotted IPv4 or IPv6 (with an optional "%zone").
// On OK `address` holds the server (port 53); after Cancel or Escape it is not to be read.
class CDnsAddressDialog : public QDialog {
    Q_OBJECT
public:
    explicit CDnsAddressDialog(QWidget* parent = nullptr);

    SocketAddress address;

    QLineEdit* edit = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

public slots:
    void accept() override;

private:
    void OnEditChanged();
};

}  // namespace vexor::app
