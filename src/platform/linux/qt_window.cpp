/*
 * Keeps a window's caption and each control's text, enabled, checked and underlined state as data
 * in maps keyed by control name. A real Qt widget exists only when a QApplication is running, so
 * the same object also works without a display. createQtWindow makes that choice, and the
 * constructor seeds the maps from the layout. Getters fall back to defaults for names never
 * stored, while setters store any name they are given. After close, show fails and the handle
 * reads 0.
 */
#include "platform/linux/qt_window.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <string>

namespace orvane {

namespace {

// A first, plain window: a hidden top-level widget of the layout's size that keeps
// its controls' state as data. It serves as the owner window of a conversion run.
class QtWindow : public NativeWindow {
public:
    // The maps are filled before any widget is made, so state queries answer even when onScreen is
    // false; a control without a font reads as not underlined.
    QtWindow(const WindowLayout& layout, bool onScreen) {
        texts_[""] = std::string(layout.caption);
        for (const ControlLayout& control : layout.controls) {
            const std::string name(control.name);
            texts_[name] = std::string(control.caption);
            enabled_[name] = control.enabled;
            checked_[name] = control.checked;
            underlined_[name] = control.font != nullptr && control.font->underline;
        }
        if (onScreen) {
            widget_ = new QWidget(nullptr, Qt::Window);
            widget_->setWindowTitle(QString::fromUtf8(layout.caption.data(), static_cast<qsizetype>(layout.caption.size())));
            // Twips to pixels at 96 dpi.
            widget_->setFixedSize(layout.clientWidth / 15, layout.clientHeight / 15);
        }
    }

    // QPointer reads null once the widget is gone, so after close this deletes nothing.
    ~QtWindow() override { delete widget_.data(); }

    WindowHandle handle() const override {
        // 0 when no widget was made or after close.
        return widget_ ? static_cast<WindowHandle>(widget_->winId()) : WindowHandle{0};
    }

    Status show() override {
        if (!open_) return Failure{"the window is closed"};
        if (!widget_) return Failure{"no display to show the window on"};
        widget_->show();
        widget_->raise();
        widget_->activateWindow();
        return succeeded();
    }

    Status close() override {
        open_ = false;
        // Deleting through the QPointer leaves widget_ null, so handle() returns 0 and setText no
        // longer touches a title.
        delete widget_.data();
        return succeeded();
    }

    bool isOpen() const override { return open_; }

    std::string text(std::string_view control) const override { return valueOf(texts_, control, std::string()); }
    void setText(std::string_view control, std::string_view text) override {
        texts_[std::string(control)] = std::string(text);
        if (control.empty() && widget_)
            widget_->setWindowTitle(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    bool isEnabled(std::string_view control) const override { return valueOf(enabled_, control, true); }
    void setEnabled(std::string_view control, bool enabled) override { enabled_[std::string(control)] = enabled; }
    bool isChecked(std::string_view control) const override { return valueOf(checked_, control, false); }
    void setChecked(std::string_view control, bool checked) override { checked_[std::string(control)] = checked; }
    bool isUnderlined(std::string_view control) const override { return valueOf(underlined_, control, false); }
    void setUnderlined(std::string_view control, bool underlined) override {
        underlined_[std::string(control)] = underlined;
    }

private:
    // std::less<> lets the map be searched with a string_view without building a string; a name
    // not found gives the fallback and, unlike the setters' operator[], adds nothing.
    template <class T>
    static T valueOf(const std::map<std::string, T, std::less<>>& values, std::string_view control, T fallback) {
        const auto found = values.find(control);
        return found == values.end() ? fallback : found->second;
    }

    QPointer<QWidget> widget_;
    bool open_ = true;
    std::map<std::string, std::string, std::less<>> texts_;
    std::map<std::string, bool, std::less<>> enabled_;
    std::map<std::string, bool, std::less<>> checked_;
    std::map<std::string, bool, std::less<>> underlined_;
};

}  // namespace

Outcome<std::unique_ptr<NativeWindow>> createQtWindow(const WindowLayout& layout, WindowEventSink& /*events*/) {
    // Only a QApplication can show widgets; with a plain QCoreApplication, or none, the window
    // keeps its state as data only.
    const bool onScreen = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    return std::unique_ptr<NativeWindow>(std::make_unique<QtWindow>(layout, onScreen));
}

}  // namespace orvane
