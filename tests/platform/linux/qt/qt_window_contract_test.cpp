// The window contract (tests/platform/contract) against Qt's windows, run twice: under
// Xvfb, where the windows are drawn and a user clicks them, and without any display,
// where a window exists as data only and no one can click it.

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/contract/window_contract.h"
#include "platform/linux/linux_platform.h"

namespace orvane::contract {
namespace {

LinuxPlatform* gPlatform = nullptr;

bool drawn() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

class QtBackend : public Backend {
public:
    Outcome<std::unique_ptr<NativeWindow>> create(const WindowLayout& layout, WindowEventSink& events) override {
        auto created = gPlatform->createWindow(layout, events);
        if (created && drawn()) {
            (void)created.value()->show();
            if (QWidget* form = formOf(*created.value())) (void)QTest::qWaitForWindowExposed(form);
        }
        return created;
    }
    bool hasUser() const override { return drawn(); }
    void click(NativeWindow& window, std::string_view control) override {
        // Sent straight to the widget, which takes it as a real click: Qt drops it when
        // the widget is disabled.
        QTest::mouseClick(widgetOf(window, control), Qt::LeftButton);
    }
    // Keys sent straight to the list, as when it has the focus; a disabled widget drops them.
    void pick(NativeWindow& window, std::string_view control, int index) override {
        QWidget* list = widgetOf(window, control);
        const int from = window.chosenIndex(control);
        for (int step = from; step != index; step += index > from ? 1 : -1)
            QTest::keyClick(list, index > from ? Qt::Key_Down : Qt::Key_Up);
    }
    std::optional<PixelRect> place(NativeWindow& window, std::string_view control) override {
        if (!drawn()) return std::nullopt;
        const QRect r = widgetOf(window, control)->geometry();
        return PixelRect{r.left(), r.top(), r.width(), r.height()};
    }

private:
    static QWidget* formOf(const NativeWindow& window) { return QWidget::find(static_cast<WId>(window.handle())); }
    static QWidget* widgetOf(const NativeWindow& window, std::string_view control) {
        QWidget* form = formOf(window);
        QWidget* widget = form ? form->findChild<QWidget*>(QString::fromUtf8(control.data(), control.size())) : nullptr;
        EXPECT_NE(widget, nullptr) << control;
        return widget;
    }
};

}  // namespace

std::unique_ptr<Backend> makeContractBackend() { return std::make_unique<QtBackend>(); }

}  // namespace orvane::contract

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    char name[] = "qt_window_contract_test";
    char* qtArgv[] = {name, nullptr};
    // One platform for the whole process: Qt's application, once made, stays.
    orvane::LinuxPlatform platform(1, qtArgv);
    (void)platform.startGui();  // without a display the windows are data only
    orvane::contract::gPlatform = &platform;
    return RUN_ALL_TESTS();
}
