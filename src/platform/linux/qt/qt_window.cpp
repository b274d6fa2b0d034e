#include "platform/linux/qt/qt_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/control_state.h"
#include "platform/linux/qt/fixed_window.h"
#include "platform/linux/qt/qt_fonts.h"
#include "platform/linux/qt/qt_text.h"
#include "platform/linux/qt/qt_widgets.h"
#include "platform/linux/qt/x11_taskbar.h"

namespace orvane {

namespace {

// Button and frame captions treat "&" as an access-key marker; the layouts have no
// access keys, so a literal "&" must stay a literal.
QString captionToQt(std::string_view text) { return toQt(text).replace(QLatin1Char('&'), QLatin1String("&&")); }

// The option buttons of one container are one group, as the toolkits of the other
// platforms group them.
using OptionGroups = std::map<std::string_view, QButtonGroup*>;

// On screen the widgets hold what the user changes; what the program sets is kept in
// the control states too, which are all a window without a display has.
class QtWindow : public NativeWindow, private WidgetEvents {
public:
    QtWindow(const WindowLayout& layout, WindowEventSink& events, bool onScreen)
        : layout_(layout), events_(events), states_(layout), widgets_(layout.controls.size(), nullptr) {
        if (onScreen) build();
    }

    ~QtWindow() override { delete widget_.data(); }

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
        if (name.empty()) return states_.text(name);
        if (auto* edit = qobject_cast<QLineEdit*>(live(name))) return fromQt(edit->text());
        if (auto* list = qobject_cast<QComboBox*>(live(name))) return fromQt(list->currentText());
        return states_.text(name);
    }

    void setText(std::string_view name, std::string_view text) override {
        states_.setText(name, text);
        if (name.empty()) {
            if (widget_) widget_->setWindowTitle(toQt(text));
            return;
        }
        QWidget* widget = live(name);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(toQt(text));
            fitLabel(*label, controlRow(layout_, name));
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            edit->setText(toQt(text));
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setText(captionToQt(text));
        } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
            frame->setTitle(captionToQt(text));
        }
    }

    bool isEnabled(std::string_view name) const override {
        if (QWidget* widget = live(name)) return widget->isEnabled();
        return states_.isEnabled(name);
    }

    void setEnabled(std::string_view name, bool enabled) override {
        states_.setEnabled(name, enabled);
        if (QWidget* widget = live(name)) widget->setEnabled(enabled);
    }

    bool isChecked(std::string_view name) const override {
        if (auto* button = qobject_cast<QAbstractButton*>(live(name))) return button->isChecked();
        return states_.isChecked(name);
    }

    void setChecked(std::string_view name, bool checked) override {
        states_.setChecked(name, checked);
        if (auto* button = qobject_cast<QAbstractButton*>(live(name))) button->setChecked(checked);
    }

    bool isUnderlined(std::string_view name) const override {
        if (QWidget* widget = live(name)) return widget->font().underline();
        return states_.isUnderlined(name);
    }

    void setUnderlined(std::string_view name, bool underlined) override {
        states_.setUnderlined(name, underlined);
        if (QWidget* widget = live(name)) {
            QFont font = widget->font();
            font.setUnderline(underlined);
            widget->setFont(font);
            if (auto* label = qobject_cast<QLabel*>(widget)) fitLabel(*label, controlRow(layout_, name));
        }
    }

    std::vector<std::string> items(std::string_view name) const override {
        auto* list = qobject_cast<QComboBox*>(live(name));
        if (!list) return states_.items(name);
        std::vector<std::string> shown;
        for (int i = 0; i < list->count(); ++i) shown.push_back(fromQt(list->itemText(i)));
        return shown;
    }

    int chosenIndex(std::string_view name) const override {
        if (auto* list = qobject_cast<QComboBox*>(live(name))) return list->currentIndex();
        return states_.chosenIndex(name);
    }

    void choose(std::string_view name, int index) override {
        states_.choose(name, index);
        if (auto* list = qobject_cast<QComboBox*>(live(name))) {
            // The program's choice is no change of the user's: nothing is reported.
            choosingByProgram_ = true;
            list->setCurrentIndex(states_.chosenIndex(name));
            choosingByProgram_ = false;
        }
    }

private:
    // --- WidgetEvents
    void report(WindowEventKind kind, std::string_view control, MouseButton button) override {
        if (open_) events_.onWindowEvent(WindowEvent{kind, control, button});
    }

    std::string_view controlOf(const QWidget* child) const override {
        for (; child != nullptr && child != widget_; child = child->parentWidget()) {
            const auto found = std::find(widgets_.begin(), widgets_.end(), child);
            if (found != widgets_.end()) return layout_.controls[static_cast<std::size_t>(found - widgets_.begin())].name;
        }
        return {};
    }

    std::size_t rowOf(std::string_view name) const {
        return static_cast<std::size_t>(&controlRow(layout_, name) - layout_.controls.data());
    }
    // The control's widget while the window is on screen; nullptr once it is closed.
    // Throws for a name the layout does not have, as the control states do.
    QWidget* live(std::string_view name) const {
        const std::size_t row = rowOf(name);
        return widget_ ? widgets_[row] : nullptr;
    }
    // For the names the layout itself gives (focus, default and cancel button, containers).
    QWidget* widgetOf(std::string_view name) const {
        const auto row = rowNamed(layout_, name);
        return row && widget_ ? widgets_[*row] : nullptr;
    }

    int pixels(int twips) const { return qRound(twips * dpi_ / 1440.0); }
    QRect pixels(const TwipRect& r) const { return QRect(pixels(r.left), pixels(r.top), pixels(r.width), pixels(r.height)); }

    // An auto-sized label takes the size of its text, anchored as control_state.h says.
    void fitLabel(QLabel& label, const ControlLayout& row) const {
        if (!row.autoSize) return;
        const QRect table = pixels(row.rect);
        const QSize size = label.sizeHint();
        label.setGeometry(anchoredLeft(row.align, table.left(), table.width(), size.width()), table.top(),
                          size.width(), size.height());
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
        form->setWindowTitle(toQt(states_.text({})));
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
        OptionGroups groups;
        auto* tabToSelected = new TabToSelectedOption(form);
        for (std::size_t row = 0; row < widgets_.size(); ++row)
            if (layout_.controls[row].kind == ControlKind::Frame) createControl(row, area, groups, tabToSelected);
        for (std::size_t row = 0; row < widgets_.size(); ++row)
            if (layout_.controls[row].kind != ControlKind::Frame) createControl(row, area, groups, tabToSelected);
        setTabOrder();
        if (!layout_.showInTaskbar) keepOutOfTaskbar(*form);

        if (!layout_.defaultButton.empty()) {
            addKeyToButton(QKeySequence(Qt::Key_Return), layout_.defaultButton);
            addKeyToButton(QKeySequence(Qt::Key_Enter), layout_.defaultButton);
        }
        if (!layout_.cancelButton.empty()) addKeyToButton(QKeySequence(Qt::Key_Escape), layout_.cancelButton);
        if (QWidget* focus = widgetOf(layout_.initialFocus)) focus->setFocus(Qt::OtherFocusReason);
    }

    QWidget* makeWidget(const ControlLayout& layout, QWidget* parent, OptionGroups& groups, QObject* tabToSelected) {
        const std::string& text = states_.text(layout.name);
        switch (layout.kind) {
        case ControlKind::Label: {
            auto* label = new EventLabel(this, layout.name, parent);
            label->setText(toQt(text));
            label->setAlignment((layout.align == TextAlign::Centre ? Qt::AlignHCenter : Qt::AlignLeft) |
                                Qt::AlignVCenter);
            if (layout.textColour) {
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText,
                                 QColor(layout.textColour->red, layout.textColour->green, layout.textColour->blue));
                label->setPalette(palette);
            }
            return label;
        }
        case ControlKind::Frame: return new QGroupBox(captionToQt(text), parent);
        case ControlKind::OptionButton: {
            auto* option = new WholeAreaButton<QRadioButton>(captionToQt(text), parent);
            QButtonGroup*& group = groups[layout.container];
            if (group == nullptr) group = new QButtonGroup(widget_.data());
            group->addButton(option);
            option->installEventFilter(tabToSelected);
            return option;
        }
        case ControlKind::CheckBox: return new WholeAreaButton<QCheckBox>(captionToQt(text), parent);
        case ControlKind::TextBox: return new QLineEdit(toQt(text), parent);
        case ControlKind::DropDownList: return makeList(layout, parent);
        case ControlKind::PushButton: {
            auto* button = new QPushButton(captionToQt(text), parent);
            // Enter on a focused button presses it, as Space does (Windows does the same).
            button->setAutoDefault(true);
            return button;
        }
        }
        return nullptr;
    }

    // The items, the first chosen; a change of the choice by the mouse or the arrow
    // keys is reported, the program's own (choose) is not.
    QComboBox* makeList(const ControlLayout& layout, QWidget* parent) {
        auto* list = new QComboBox(parent);
        list->setEditable(false);
        for (std::string_view item : layout.items) list->addItem(toQt(item));
        list->setCurrentIndex(states_.chosenIndex(layout.name));
        // Every item shows when the list opens, none behind a scroll bar.
        list->setMaxVisibleItems(std::max(1, list->count()));
        const std::string_view name = layout.name;
        QObject::connect(list, &QComboBox::currentIndexChanged, list, [this, name](int index) {
            states_.choose(name, index);
            if (!choosingByProgram_) report(WindowEventKind::ChoiceChanged, name, MouseButton::Left);
        });
        return list;
    }

    void createControl(std::size_t row, QWidget* area, OptionGroups& groups, QObject* tabToSelected) {
        const ControlLayout& layout = layout_.controls[row];
        QWidget* parent = widgetOf(layout.container);
        if (parent == nullptr) parent = area;
        QWidget* widget = makeWidget(layout, parent, groups, tabToSelected);
        widgets_[row] = widget;
        widget->setObjectName(toQt(layout.name));
        if (layout.font) widget->setFont(toQFont(*layout.font));
        if (states_.isUnderlined(layout.name)) setUnderlined(layout.name, true);
        widget->setGeometry(pixels(layout.rect));
        // The open list is a window of its own, and a window takes the application's
        // font, not its parent's: it gets the list's, so that it shows the same text.
        if (auto* list = qobject_cast<QComboBox*>(widget)) list->view()->setFont(list->font());
        if (auto* label = qobject_cast<QLabel*>(widget)) fitLabel(*label, layout);
        widget->setEnabled(states_.isEnabled(layout.name));
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setChecked(states_.isChecked(layout.name));
            // clicked fires for the user's actions only (mouse, Space, arrows in the
            // radio group), never for setChecked: loading runs its reactions itself.
            const std::string_view name = layout.name;
            QObject::connect(button, &QAbstractButton::clicked, button,
                             [this, name] { report(WindowEventKind::Click, name, MouseButton::Left); });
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
        for (QWidget* widget : widgets_) {
            if (auto* label = dynamic_cast<EventLabel*>(widget)) label->detach();
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) QObject::disconnect(button, nullptr, nullptr, nullptr);
            if (auto* list = qobject_cast<QComboBox*>(widget)) QObject::disconnect(list, nullptr, nullptr, nullptr);
        }
    }

    const WindowLayout& layout_;
    WindowEventSink& events_;
    QPointer<QWidget> widget_;
    double dpi_ = 96.0;
    bool open_ = true;
    bool shownOnce_ = false;
    bool choosingByProgram_ = false;
    ControlStates states_;
    std::vector<QWidget*> widgets_;  // one per row of the layout; owned by the window's widget
};

}  // namespace

Outcome<std::unique_ptr<NativeWindow>> createQtWindow(const WindowLayout& layout, WindowEventSink& events) {
    const bool onScreen = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    return std::unique_ptr<NativeWindow>(std::make_unique<QtWindow>(layout, events, onScreen));
}

}  // namespace orvane
