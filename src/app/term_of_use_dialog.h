#pragma once
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace vexor::app {

// The program's terms of use: 22 lines, each ended by CR LF.
const QString& TermsOfUseText();

// The read-only terms text in a scrollable box, and "OK".
class CTermOfUseDialog : public QDialog {
    Q_OBJECT
public:
    explicit CTermOfUseDialog(QWidget* parent = nullptr);

    QPlainTextEdit* termsEdit = nullptr;  // 1022
    QPushButton* okButton = nullptr;      // 1
};

}  // namespace vexor::app
