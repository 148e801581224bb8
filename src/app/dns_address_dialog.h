#pragma once
#include <QDialog>

#include <functional>

#include "net/socket_address.h"
#include "servers/server_form.h"

class QLineEdit;
class QPushButton;

namespace vexor::app {

// "Add TCP/IP DNS Server": asks for one server: an address, dotted IPv4 or IPv6 (with an optional
// "%zone"), or an encrypted server as tls://HOST[:PORT] or https://HOST[:PORT]/PATH. On OK
// `server` holds it and, for a plain server, `address` its address (port 53); after Cancel or
// Escape neither is to be read.
class CDnsAddressDialog : public QDialog {
    Q_OBJECT
public:
    // `listed` tells whether a server is in the list already; such a one is refused.
    using ListedTest = std::function<bool(const ServerForm&)>;
    explicit CDnsAddressDialog(QWidget* parent = nullptr, ListedTest listed = {});

    ServerForm server;
    SocketAddress address;

    QLineEdit* edit = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

public slots:
    void accept() override;

private:
    void OnEditChanged();
    void Refuse(const QString& message);

    ListedTest listed_;
};

}  // namespace vexor::app
