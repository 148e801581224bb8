#pragma once
#include <QLineEdit>
#include <QWidget>

class QToolButton;

namespace vexor::app {

// A pair of small arrows that step the number in a buddy edit box within a range; the Up and
// Down keys in the buddy step it too. The arrows take no focus.
class CUpDownCtrl : public QWidget {
    Q_OBJECT
public:
    CUpDownCtrl(QLineEdit* buddy, int lower, int upper, QWidget* parent = nullptr);

    // Steps by delta from the buddy's number (or the last good one when its text is no number).
    void Step(int delta);
    QToolButton* UpArrow() const { return up_; }
    QToolButton* DownArrow() const { return down_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* buddy_;
    int lower_;
    int upper_;
    int last_;
    QToolButton* up_;
    QToolButton* down_;
};

// The number at the start of a text, as the C run-time's atoi reads it: leading blanks, an
// optional sign, digits; 0 when there are none.
int LeadingNumber(const QString& text);

}  // namespace vexor::app
