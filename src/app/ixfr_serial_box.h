#pragma once
#include <QLabel>
#include <QLineEdit>

#include <cstdint>

namespace vexor::app {

// "IXFR serial:" and its box, beside the query options: the serial of the zone the user has,
// which an IXFR asks the changes since. Usable only while IXFR is ticked.
class CIxfrSerialBox {
public:
    CIxfrSerialBox(QLabel* label, QLineEdit* edit);

    // Follows the IXFR tick.
    void SetIxfrTicked(bool ticked);
    // The serial typed (0 when the box is empty; at most 4294967295).
    uint32_t Serial() const;

    QLabel* Label() const { return label_; }
    QLineEdit* Edit() const { return edit_; }

private:
    QLabel* label_;
    QLineEdit* edit_;
};

}  // namespace vexor::app
