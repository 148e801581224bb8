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

CDnsAddressDialog::CDnsAddressDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("id137"));
    const DialogBaseUnits u = SetUpModalFrame(*this, QStringLiteral("Add TCP/IP DNS Server"), 205, 66);

    auto* label = new QLabel(QStringLiteral("IPv4 Address:"), this);
    label->setGeometry(MapDialogRect(u, 7, 7, 46, 8));
    // The caption gets the room the font needs; nothing sits to its right.
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());

    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("id1012"));
    edit->setGeometry(MapDialogRect(u, 7, 18, 191, 14));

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

void CDnsAddressDialog::accept() {
    const std::u16string text = edit->text().toStdU16String();
    const std::optional<SocketAddress> parsed = ParseListServerAddress(text);
    if (!parsed) {
        QMessageBox::warning(this, ApplicationTitle(), QStringLiteral("Invalid IP address"));
        edit->setFocus();
        return;
    }
    address = *parsed;
    QDialog::accept();
}

}  // namespace vexor::app
