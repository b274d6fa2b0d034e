#pragma once
// The Qt widgets the program's windows are made of, where Qt's own differ from what
// the windows need: the window's background and its labels report the pointer, option
// buttons and check boxes answer a click anywhere in their rectangle, and Tab into an
// option group lands on the selected option.

#include <QLabel>
#include <QObject>
#include <QWidget>

#include <string_view>

#include "platform/window_layout.h"

namespace orvane {

// What the widgets report to the window they belong to.
class WidgetEvents {
public:
    virtual void report(WindowEventKind kind, std::string_view control, MouseButton button) = 0;
    // The layout name of the control a child widget belongs to; "" for the window itself.
    virtual std::string_view controlOf(const QWidget* child) const = 0;

protected:
    ~WidgetEvents() = default;
};

// The top-level widget: reports the close box and pointer activity over the window's
// own background (and over controls that do not take it themselves).
class FormWidget : public QWidget {
public:
    FormWidget(WidgetEvents* owner, Qt::WindowFlags flags);
    // From here on nothing is reported, and the close box closes the widget.
    void detach() { owner_ = nullptr; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    WidgetEvents* owner_;
};

// A label that reports the pointer moving over it and mouse presses on it.
class EventLabel : public QLabel {
public:
    EventLabel(WidgetEvents* owner, std::string_view name, QWidget* parent);
    void detach() { owner_ = nullptr; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    WidgetEvents* owner_;
    std::string_view name_;
};

// Option buttons and check boxes answer to a click anywhere in their rectangle, as
// the Windows controls do, not only on the box and the caption.
template <class Button>
class WholeAreaButton : public Button {
public:
    using Button::Button;

protected:
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};

// Tab into the option group lands on the selected option button, as in Windows; the
// arrow keys then move within the group.
class TabToSelectedOption : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace orvane
