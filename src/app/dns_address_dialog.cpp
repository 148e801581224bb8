#include "app/dns_address_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

#include "app/app_strings.h"
#include "app/dialog_units.h"
#include "servers/server_address.h"

namespace vexor::app {

CDnsAddressDialog::CDnsAddressDialog(QWidget* parent, ListedTest listed) : QDialog(parent), listed_(std::move(listed)) {
    setObjectName(QStringLiteral("id137"));
    const DialogBaseUnits u = SetUpModalFrame(*this, QStringLiteral("Add TCP/IP DNS Server"), 205, 66);

    auto* label = new QLabel(QStringLiteral("IPv4 Address:"), this);
    label->setGeometry(MapDialogRect(u, 7, 7, 46, 8));
    // The caption gets the room the font needs; nothing sits to its right.
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());

    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("id1012"));
    edit->setGeometry(MapDialogRect(u, 7, 18, 191, 14));
    edit->setPlaceholderText(QStringLiteral("192.0.2.53, tls://dns.example or https://dns.example/dns-query"));
    edit->setToolTip(QStringLiteral("An IPv4 or IPv6 address (asked over UDP, then TCP),\n"
                                    "tls://HOST[:PORT] for DNS over TLS (port 853),\n"
                                    "https://HOST[:PORT]/PATH for DNS over HTTPS (port 443, path /dns-query)"));

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("id1"));
    okButton->setGeometry(MapDialogRect(u, 93, 45, 50, 14));
    okButton->setDefault(true);
    okButton->setEnabled(false);

    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("id2"));
    cancelButton->setGeometry(MapDialogRect(u, 147, 45, 50, 14));

    setTabOrder(edit, okButton);
    setTabOrder(okButton, cancelButton);
    connect(edit, &QLineEdit::textChanged, this, &CDnsAddressDialog::OnEditChanged);
    connect(okButton, &QPushButton::clicked, this, &CDnsAddressDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &CDnsAddressDialog::reject);
    edit->setFocus();
}

void CDnsAddressDialog::OnEditChanged() { okButton->setEnabled(!edit->text().isEmpty()); }

void CDnsAddressDialog::Refuse(const QString& message) {
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(), message, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);  // the typed text is never mark-up
    box.exec();
    edit->setFocus();
}

void CDnsAddressDialog::accept() {
    const std::u16string text = edit->text().toStdU16String();
    const ServerFormParse parsed = ParseServerForm(text, PlainAddressRules::Classic);
    if (!parsed.form) {
        // A URL that is not right says why; anything else is taken as an address that is not one.
        const bool url = text.find(u"://") != std::u16string::npos;
        Refuse(url ? QStringLiteral("Invalid server address: %1").arg(QString::fromStdString(parsed.error))
                   : QStringLiteral("Invalid IP address"));
        return;
    }
    if (listed_ && listed_(*parsed.form)) {
        Refuse(QStringLiteral("This server is already in the list."));
        return;
    }
    server = *parsed.form;
    address = server.address.value_or(SocketAddress());
    QDialog::accept();
}

}  // namespace vexor::app
