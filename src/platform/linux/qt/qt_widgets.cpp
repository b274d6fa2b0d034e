#include "platform/linux/qt/qt_widgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QRadioButton>

namespace orvane {

namespace {

MouseButton toMouseButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    default: return MouseButton::Other;
    }
}

}  // namespace

FormWidget::FormWidget(WidgetEvents* owner, Qt::WindowFlags flags) : QWidget(nullptr, flags), owner_(owner) {
    setMouseTracking(true);
}

void FormWidget::mouseMoveEvent(QMouseEvent* event) {
    // Named by what is under the pointer, so that a move that reaches the window from
    // one of its controls is never taken for the bare background.
    if (owner_)
        owner_->report(WindowEventKind::MouseMove, owner_->controlOf(childAt(event->position().toPoint())),
                       MouseButton::Left);
    QWidget::mouseMoveEvent(event);
}

void FormWidget::mousePressEvent(QMouseEvent* event) {
    if (owner_)
        owner_->report(WindowEventKind::MouseDown, owner_->controlOf(childAt(event->position().toPoint())),
                       toMouseButton(event->button()));
    QWidget::mousePressEvent(event);
}

void FormWidget::closeEvent(QCloseEvent* event) {
    // The close box asks; the window's own reaction decides and closes it.
    if (owner_) {
        event->ignore();
        owner_->report(WindowEventKind::CloseRequested, {}, MouseButton::Left);
        return;
    }
    QWidget::closeEvent(event);
}

EventLabel::EventLabel(WidgetEvents* owner, std::string_view name, QWidget* parent)
    : QLabel(parent), owner_(owner), name_(name) {
    setMouseTracking(true);
    setTextFormat(Qt::PlainText);
}

void EventLabel::mouseMoveEvent(QMouseEvent* event) {
    if (owner_) owner_->report(WindowEventKind::MouseMove, name_, MouseButton::Left);
    event->accept();  // the window behind the label must not see this move as its own
}

void EventLabel::mousePressEvent(QMouseEvent* event) {
    if (owner_) owner_->report(WindowEventKind::MouseDown, name_, toMouseButton(event->button()));
    event->accept();
}

bool TabToSelectedOption::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusIn) return false;
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    auto* option = qobject_cast<QRadioButton*>(watched);
    if (!option || option->isChecked() || (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason))
        return false;
    if (QButtonGroup* group = option->group()) {
        if (QAbstractButton* selected = group->checkedButton(); selected && selected->isEnabled())
            selected->setFocus(reason);
    }
    return false;
}

}  // namespace orvane
