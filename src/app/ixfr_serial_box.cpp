#include "app/ixfr_serial_box.h"

#include <QRegularExpressionValidator>

namespace vexor::app {

CIxfrSerialBox::CIxfrSerialBox(QLabel* label, QLineEdit* edit) : label_(label), edit_(edit) {
    // A serial is a 32-bit number: ten digits at most; a larger one is refused when read.
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), edit_));
    edit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label_->setBuddy(edit_);
    SetIxfrTicked(false);
}

void CIxfrSerialBox::SetIxfrTicked(bool ticked) {
    label_->setEnabled(ticked);
    edit_->setEnabled(ticked);
}

uint32_t CIxfrSerialBox::Serial() const {
    bool ok = false;
    const qulonglong value = edit_->text().toULongLong(&ok);
    return ok && value <= 0xFFFFFFFFull ? static_cast<uint32_t>(value) : 0;
}

}  // namespace vexor::app
