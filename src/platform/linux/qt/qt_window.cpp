#include "platform/linux/qt/qt_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QString>
#include <QWidget>

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <map>
#include <string>
#include <vector>

#include "platform/linux/qt/fixed_window.h"
#include "platform/linux/qt/qt_text.h"

namespace orvane {

namespace {

// Button and frame captions treat "&" as an access-key marker; the layouts have no
// access keys, so a literal "&" must stay a literal.
QString captionToQt(std::string_view text) { return toQt(text).replace(QLatin1Char('&'), QLatin1String("&&")); }

// Japanese fonts that Debian ships with the same metrics as the Windows faces, in
// order of preference.
const QStringList kPGothicStandIns{QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                                   QStringLiteral("VL PGothic"), QStringLiteral("Noto Sans CJK JP")};
const QString kDefaultFace = QStringLiteral("ＭＳ Ｐゴシック");
constexpr double kDefaultPoints = 9.0;  // what a Japanese Windows gives a window that names no font

// Where a named face is not installed (everywhere but on a system with the Windows
// fonts), Qt looks it up under a metric-compatible stand-in instead.
void substituteMissingFaces(const QString& face) {
    if (QFontDatabase::hasFamily(face) || !QFont::substitutes(face).isEmpty()) return;
    QFont::insertSubstitutions(face, kPGothicStandIns);
}

QFont toQFont(const FontSpec& wanted) {
    const QString face = toQt(wanted.face);
    substituteMissingFaces(face);
    QFont font(face);
    font.setPointSizeF(wanted.points);
    font.setWeight(wanted.weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setItalic(wanted.italic);
    font.setUnderline(wanted.underline);
    return font;
}

QFont defaultWindowFont() {
    substituteMissingFaces(kDefaultFace);
    QFont font(kDefaultFace);
    font.setPointSizeF(kDefaultPoints);
    return font;
}

const QIcon& programIcon() {
    static const QIcon icon(QStringLiteral(":/orvane.ico"));
    return icon;
}

// X11 has no window flag for "not in the taskbar": the window states that say so are
// put on the window before it is mapped. Qt merges its own states into them on show.
void keepOutOfTaskbar(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return;
    xcb_connection_t* connection = x11->connection();
    const auto intern = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    };
    const xcb_atom_t state = intern("_NET_WM_STATE");
    const xcb_atom_t states[] = {intern("_NET_WM_STATE_SKIP_TASKBAR"), intern("_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), state,
                        XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(connection);
}

class QtWindow;

// The top-level widget: reports the close box and pointer activity over the
// window's own background (and over controls that do not take it themselves).
class FormWidget : public QWidget {
public:
    FormWidget(QtWindow* owner, Qt::WindowFlags flags) : QWidget(nullptr, flags), owner_(owner) {
        setMouseTracking(true);
    }
    void detach() { owner_ = nullptr; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QtWindow* owner_;
};

// A label that reports the pointer moving over it and mouse presses on it.
class EventLabel : public QLabel {
public:
    EventLabel(QtWindow* owner, std::string_view name, QWidget* parent)
        : QLabel(parent), owner_(owner), name_(name) {
        setMouseTracking(true);
        setTextFormat(Qt::PlainText);
    }
    void detach() { owner_ = nullptr; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QtWindow* owner_;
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
    bool eventFilter(QObject* watched, QEvent* event) override {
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
};

MouseButton toMouseButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    default: return MouseButton::Other;
    }
}

class QtWindow : public NativeWindow {
public:
    QtWindow(const WindowLayout& layout, WindowEventSink& events, bool onScreen) : layout_(layout), events_(events) {
        caption_ = std::string(layout.caption);
        for (const ControlLayout& control : layout.controls) {
            controls_.emplace(std::string(control.name),
                              Control{&control, nullptr, std::string(control.caption), control.enabled,
                                      control.checked, control.font != nullptr && control.font->underline});
        }
        if (onScreen) build();
    }

    ~QtWindow() override { delete widget_.data(); }

    void report(WindowEventKind kind, std::string_view control, MouseButton button = MouseButton::Left) {
        if (open_) events_.onWindowEvent(WindowEvent{kind, control, button});
    }

    // The layout name of the control a child widget belongs to; "" for the window itself.
    std::string_view controlOf(const QWidget* child) const {
        for (; child != nullptr && child != widget_; child = child->parentWidget()) {
            for (const auto& [name, control] : controls_)
                if (control.widget == child) return control.layout->name;
        }
        return {};
    }

    WindowHandle handle() const override {
        return widget_ ? static_cast<WindowHandle>(widget_->winId()) : WindowHandle{0};
    }

    Status show() override {
        if (!open_) return Failure{"the window is closed"};
        if (!widget_) return Failure{"no display to show the window on"};
        const bool first = !shownOnce_;
        shownOnce_ = true;
        widget_->show();
        widget_->raise();
        widget_->activateWindow();
        if (first) {
            if (QWidget* focus = widgetOf(layout_.initialFocus)) focus->setFocus(Qt::OtherFocusReason);
        }
        return succeeded();
    }

    Status close() override {
        if (!open_) return succeeded();
        open_ = false;
        if (QWidget* widget = widget_.data()) {
            // From here on nothing reaches the core: the close event below is let
            // through, and a widget still on the call stack is deleted later.
            widget_ = nullptr;
            detachAll(widget);
            widget->close();
            widget->deleteLater();
        }
        return succeeded();
    }

    bool isOpen() const override { return open_; }

    std::string text(std::string_view name) const override {
        if (name.empty()) return caption_;
        const Control& c = control(name);
        if (auto* edit = qobject_cast<QLineEdit*>(live(c))) return edit->text().toStdString();
        return c.text;
    }

    void setText(std::string_view name, std::string_view text) override {
        if (name.empty()) {
            caption_ = std::string(text);
            if (widget_) widget_->setWindowTitle(toQt(text));
            return;
        }
        Control& c = control(name);
        c.text = std::string(text);
        QWidget* widget = live(c);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(toQt(text));
            if (c.layout->autoSize) fitLabel(*label, *c.layout);
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            edit->setText(toQt(text));
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setText(captionToQt(text));
        } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
            frame->setTitle(captionToQt(text));
        }
    }

    bool isEnabled(std::string_view name) const override {
        const Control& c = control(name);
        if (QWidget* widget = live(c)) return widget->isEnabled();
        return c.enabled;
    }

    void setEnabled(std::string_view name, bool enabled) override {
        Control& c = control(name);
        c.enabled = enabled;
        if (QWidget* widget = live(c)) widget->setEnabled(enabled);
    }

    bool isChecked(std::string_view name) const override {
        const Control& c = control(name);
        if (auto* button = qobject_cast<QAbstractButton*>(live(c))) return button->isChecked();
        return c.checked;
    }

    void setChecked(std::string_view name, bool checked) override {
        Control& c = control(name);
        if (checked && c.layout->kind == ControlKind::OptionButton) {
            // One radio group per container, as the toolkit groups them.
            for (auto& [otherName, other] : controls_) {
                if (other.layout->kind == ControlKind::OptionButton && other.layout->container == c.layout->container)
                    other.checked = false;
            }
        }
        c.checked = checked;
        if (auto* button = qobject_cast<QAbstractButton*>(live(c))) button->setChecked(checked);
    }

    bool isUnderlined(std::string_view name) const override {
        const Control& c = control(name);
        if (QWidget* widget = live(c)) return widget->font().underline();
        return c.underlined;
    }

    void setUnderlined(std::string_view name, bool underlined) override {
        Control& c = control(name);
        c.underlined = underlined;
        if (QWidget* widget = live(c)) {
            QFont font = widget->font();
            font.setUnderline(underlined);
            widget->setFont(font);
            if (auto* label = qobject_cast<QLabel*>(widget); label && c.layout->autoSize) fitLabel(*label, *c.layout);
        }
    }

private:
    struct Control {
        const ControlLayout* layout;
        QWidget* widget;  // owned by the window's widget; nullptr without a display
        std::string text;
        bool enabled;
        bool checked;
        bool underlined;
    };

    Control& control(std::string_view name) {
        const auto found = controls_.find(name);
        if (found == controls_.end())
            throw std::out_of_range("no control " + std::string(name) + " in " + std::string(layout_.name));
        return found->second;
    }
    const Control& control(std::string_view name) const { return const_cast<QtWindow*>(this)->control(name); }

    // The control's widget while the window is on screen; nullptr once it is closed.
    QWidget* live(const Control& c) const { return widget_ ? c.widget : nullptr; }
    QWidget* widgetOf(std::string_view name) const {
        const auto found = controls_.find(name);
        return found == controls_.end() ? nullptr : live(found->second);
    }

    int pixels(int twips) const { return qRound(twips * dpi_ / 1440.0); }
    QRect pixels(const TwipRect& r) const { return QRect(pixels(r.left), pixels(r.top), pixels(r.width), pixels(r.height)); }

    // An auto-sized label takes the size of its text; a centred one grows around its
    // centre, the others from their left edge.
    void fitLabel(QLabel& label, const ControlLayout& layout) const {
        const QRect table = pixels(layout.rect);
        const QSize size = label.sizeHint();
        const int left = layout.align == TextAlign::Centre ? table.center().x() + 1 - (size.width() + 1) / 2
                                                           : table.left();
        label.setGeometry(left, table.top(), size.width(), size.height());
    }

    void build() {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) dpi_ = screen->logicalDotsPerInch();

        // Fixed frame with the close box only; the size is fixed below.
        Qt::WindowFlags flags = fixedFrameFlags();
        // A tool window without parent stays out of the taskbar, has no owner and is
        // not modal; on X11 it also carries the skip-taskbar state (below).
        flags |= layout_.showInTaskbar ? Qt::Window : Qt::Tool;
        auto* form = new FormWidget(this, flags);
        widget_ = form;
        // Every window of the program keeps it alive; Qt leaves tool windows out of that.
        form->setAttribute(Qt::WA_QuitOnClose, true);
        form->setObjectName(toQt(layout_.name));
        form->setWindowTitle(toQt(caption_));
        form->setWindowIcon(programIcon());
        form->setFont(defaultWindowFont());
        const QSize client(pixels(layout_.clientWidth), pixels(layout_.clientHeight));
        // The controls' area: the window itself, or below a title bar of our own.
        QWidget* area = addOwnTitleBar(*form, client);
        const QSize whole(client.width(), (area == form ? 0 : area->y()) + client.height());
        keepFixedSize(*form, whole);
        if (layout_.fixedPosition) {
            // The client area's top-left corner, not the frame's.
            form->setGeometry(QRect(QPoint(pixels(layout_.fixedPosition->left), pixels(layout_.fixedPosition->top)),
                                    whole));
        }

        // Frames first, so that the controls inside them find their parent.
        auto* options = new QButtonGroup(form);
        auto* tabToSelected = new TabToSelectedOption(form);
        for (const ControlLayout& layout : layout_.controls) {
            if (layout.kind == ControlKind::Frame) createControl(layout, area, options, tabToSelected);
        }
        for (const ControlLayout& layout : layout_.controls) {
            if (layout.kind != ControlKind::Frame) createControl(layout, area, options, tabToSelected);
        }
        setTabOrder();
        if (!layout_.showInTaskbar) keepOutOfTaskbar(*form);

        if (!layout_.defaultButton.empty()) {
            addKeyToButton(QKeySequence(Qt::Key_Return), layout_.defaultButton);
            addKeyToButton(QKeySequence(Qt::Key_Enter), layout_.defaultButton);
        }
        if (!layout_.cancelButton.empty()) addKeyToButton(QKeySequence(Qt::Key_Escape), layout_.cancelButton);
        if (QWidget* focus = widgetOf(layout_.initialFocus)) focus->setFocus(Qt::OtherFocusReason);
    }

    void createControl(const ControlLayout& layout, QWidget* area, QButtonGroup* options, QObject* tabToSelected) {
        Control& c = control(layout.name);
        QWidget* parent = layout.container.empty() ? area : widgetOf(layout.container);
        if (parent == nullptr) parent = area;

        QWidget* widget = nullptr;
        switch (layout.kind) {
        case ControlKind::Label: {
            auto* label = new EventLabel(this, layout.name, parent);
            label->setText(toQt(c.text));
            label->setAlignment((layout.align == TextAlign::Centre ? Qt::AlignHCenter : Qt::AlignLeft) |
                                Qt::AlignVCenter);
            if (layout.textColour) {
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText,
                                 QColor(layout.textColour->red, layout.textColour->green, layout.textColour->blue));
                label->setPalette(palette);
            }
            widget = label;
            break;
        }
        case ControlKind::Frame:
            widget = new QGroupBox(captionToQt(c.text), parent);
            break;
        case ControlKind::OptionButton: {
            auto* option = new WholeAreaButton<QRadioButton>(captionToQt(c.text), parent);
            options->addButton(option);
            option->installEventFilter(tabToSelected);
            widget = option;
            break;
        }
        case ControlKind::CheckBox:
            widget = new WholeAreaButton<QCheckBox>(captionToQt(c.text), parent);
            break;
        case ControlKind::TextBox:
            widget = new QLineEdit(toQt(c.text), parent);
            break;
        case ControlKind::PushButton: {
            auto* button = new QPushButton(captionToQt(c.text), parent);
            // Enter on a focused button presses it, as Space does (Windows does the same).
            button->setAutoDefault(true);
            widget = button;
            break;
        }
        }
        c.widget = widget;
        widget->setObjectName(toQt(layout.name));
        if (layout.font) widget->setFont(toQFont(*layout.font));
        if (c.underlined) setUnderlined(layout.name, true);
        widget->setGeometry(pixels(layout.rect));
        if (layout.autoSize) {
            if (auto* label = qobject_cast<QLabel*>(widget)) fitLabel(*label, layout);
        }
        widget->setEnabled(c.enabled);
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setChecked(c.checked);
            // clicked fires for the user's actions only (mouse, Space, arrows in the
            // radio group), never for setChecked: loading runs its reactions itself.
            const std::string_view name = layout.name;
            QObject::connect(button, &QAbstractButton::clicked, button,
                             [this, name] { report(WindowEventKind::Click, name); });
        }
        if (layout.tabIndex < 0) widget->setFocusPolicy(Qt::NoFocus);
    }

    void setTabOrder() {
        std::vector<const ControlLayout*> order;
        for (const ControlLayout& layout : layout_.controls)
            if (layout.tabIndex >= 0) order.push_back(&layout);
        std::sort(order.begin(), order.end(),
                  [](const ControlLayout* a, const ControlLayout* b) { return a->tabIndex < b->tabIndex; });
        for (std::size_t i = 1; i < order.size(); ++i)
            QWidget::setTabOrder(widgetOf(order[i - 1]->name), widgetOf(order[i]->name));
    }

    // Enter and Esc act wherever the focus is in the window, as a click on the button.
    void addKeyToButton(const QKeySequence& key, std::string_view name) {
        auto* button = qobject_cast<QAbstractButton*>(widgetOf(name));
        if (!button) return;
        auto* shortcut = new QShortcut(key, widget_.data());
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled()) button->click();
        });
    }

    void detachAll(QWidget* form) {
        static_cast<FormWidget*>(form)->detach();
        for (auto& [name, c] : controls_) {
            if (auto* label = dynamic_cast<EventLabel*>(c.widget)) label->detach();
            if (auto* button = qobject_cast<QAbstractButton*>(c.widget)) QObject::disconnect(button, nullptr, nullptr, nullptr);
        }
    }

    const WindowLayout& layout_;
    WindowEventSink& events_;
    QPointer<QWidget> widget_;
    double dpi_ = 96.0;
    bool open_ = true;
    bool shownOnce_ = false;
    std::string caption_;
    std::map<std::string, Control, std::less<>> controls_;
};

void FormWidget::mouseMoveEvent(QMouseEvent* event) {
    // Named by what is under the pointer, so that a move that reaches the window from
    // one of its controls is never taken for the bare background.
    if (owner_) owner_->report(WindowEventKind::MouseMove, owner_->controlOf(childAt(event->position().toPoint())));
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
        owner_->report(WindowEventKind::CloseRequested, {});
        return;
    }
    QWidget::closeEvent(event);
}

void EventLabel::mouseMoveEvent(QMouseEvent* event) {
    if (owner_) owner_->report(WindowEventKind::MouseMove, name_);
    event->accept();  // the window behind the label must not see this move as its own
}

void EventLabel::mousePressEvent(QMouseEvent* event) {
    if (owner_) owner_->report(WindowEventKind::MouseDown, name_, toMouseButton(event->button()));
    event->accept();
}

}  // namespace

Outcome<std::unique_ptr<NativeWindow>> createQtWindow(const WindowLayout& layout, WindowEventSink& events) {
    const bool onScreen = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    return std::unique_ptr<NativeWindow>(std::make_unique<QtWindow>(layout, events, onScreen));
}

}  // namespace orvane
