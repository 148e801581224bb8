#include "app/up_down_ctrl.h"

#include <QKeyEvent>
#include <QToolButton>

#include <climits>

namespace vexor::app {

int LeadingNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > INT_MAX) value = INT_MAX;
        ++i;
    }
    return static_cast<int>(negative ? -value : value);
}

CUpDownCtrl::CUpDownCtrl(QLineEdit* buddy, int lower, int upper, QWidget* parent)
    : QWidget(parent), buddy_(buddy), lower_(lower), upper_(upper), last_(lower),
      up_(new QToolButton(this)), down_(new QToolButton(this)) {
    for (QToolButton* b : {up_, down_}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setIconSize(QSize(7, 5));
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
    buddy_->installEventFilter(this);
}

void CUpDownCtrl::Step(int delta) {
    bool ok = false;
    const int current = buddy_->text().trimmed().toInt(&ok);
    int value = ok ? current : last_;
    value = std::clamp(value + delta, lower_, upper_);
    last_ = value;
    buddy_->setText(QString::number(value));
}

bool CUpDownCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            Step(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CUpDownCtrl::resizeEvent(QResizeEvent*) {
    const int h = height() / 2;
    up_->setGeometry(0, 0, width(), h);
    down_->setGeometry(0, h, width(), height() - h);
}

}  // namespace vexor::app
