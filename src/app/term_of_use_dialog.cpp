#include "app/term_of_use_dialog.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "app/dialog_units.h"

namespace vexor::app {

const QString& TermsOfUseText() {
    static const QString text = QStringLiteral(
        "===========================\r\n"
        "  Vexor: Terms of Use\r\n"
        "===========================\r\n"
        "\r\n"
        "Vexor is a DNS query tool made by the Vexor\r\n"
        "developers. You may use it and copy it freely.\r\n"
        "\r\n"
        "Vexor is provided as it is, without warranty of\r\n"
        "any kind. The Vexor developers are not liable\r\n"
        "for any damage that comes from using it.\r\n"
        "\r\n"
        "The replies that Vexor shows come from the DNS\r\n"
        "servers you choose to ask; the Vexor developers\r\n"
        "do not check them and do not answer for them.\r\n"
        "\r\n"
        "Ask only the servers you may ask, and\r\n"
        "do not use Vexor to flood or attack any server.\r\n"
        "\r\n"
        "By using Vexor you accept these terms. Questions\r\n"
        "go to the Vexor developers: vexor@example.org\r\n"
        "\r\n"
        "Thanks for using Vexor.\r\n");
    return text;
}

CTermOfUseDialog::CTermOfUseDialog(QWidget* parent) : QDialog(parent) {
    const DialogBaseUnits u = SetUpModalFrame(*this, QStringLiteral("Term of Use"), 309, 177);

    termsEdit = new QPlainTextEdit(this);
    termsEdit->setObjectName(QStringLiteral("id1022"));
    termsEdit->setGeometry(MapDialogRect(u, 7, 7, 295, 144));
    // Lines stay whole (no wrapping); the vertical bar is always there, as is the box's border.
    termsEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    termsEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    termsEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    termsEdit->setReadOnly(true);
    // The widget keeps lines by '\n' alone; a kept '\r' would show as a stray mark.
    termsEdit->setPlainText(QString(TermsOfUseText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Out of the tab order: a click still lets the keys scroll it.
    termsEdit->setFocusPolicy(Qt::ClickFocus);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("id1"));
    okButton->setGeometry(MapDialogRect(u, 252, 156, 50, 14));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    okButton->setFocus();
}

}  // namespace vexor::app
