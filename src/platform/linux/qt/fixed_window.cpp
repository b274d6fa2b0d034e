#include "platform/linux/qt/fixed_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace orvane {

namespace {

constexpr Qt::WindowStates kScreenSized = Qt::WindowMaximized | Qt::WindowFullScreen;

// Watches one window: back to its own size whenever something changed it.
class SizeKeeper : public QObject {
public:
    SizeKeeper(QWidget& window, QSize size) : QObject(&window), window_(window), size_(size) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_) return false;
        // A widget that sizes itself (a message box) makes itself fixed again: that
        // size is its own from then on.
        if (window_.maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) {
            size_ = window_.minimumSize();
            window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        if (event->type() == QEvent::WindowStateChange && (window_.windowState() & kScreenSized))
            // Answered first (Qt does that on its own, at the size asked for), then
            // asked back: a change of state inside the change's own handling is lost.
            QTimer::singleShot(0, &window_, [this] { window_.setWindowState(window_.windowState() & ~kScreenSized); });
        if (event->type() == QEvent::Resize && !(window_.windowState() & kScreenSized) && window_.size() != size_)
            QTimer::singleShot(0, &window_, [this] {
                if (!(window_.windowState() & kScreenSized)) window_.resize(size_);
            });
        return false;
    }

private:
    QWidget& window_;
    QSize size_;
};

// The window's icon and caption and a close box; dragging it moves the window.
class TitleBar : public QWidget {
public:
    explicit TitleBar(QWidget& window) : QWidget(&window) {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Mid);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(6, 2, 2, 2);
        auto* icon = new QLabel(this);
        icon->setPixmap(window.windowIcon().pixmap(16, 16));
        caption_ = new QLabel(window.windowTitle(), this);
        caption_->setTextFormat(Qt::PlainText);
        auto* close = new QToolButton(this);
        close->setObjectName(QStringLiteral("titleBarClose"));
        close->setText(QStringLiteral("✕"));
        close->setAutoRaise(true);
        close->setFocusPolicy(Qt::NoFocus);
        row->addWidget(icon);
        row->addWidget(caption_, 1);
        row->addWidget(close);
        // The close box asks the window to close, as the compositor's would.
        QObject::connect(close, &QToolButton::clicked, &window, [&window] { window.close(); });
        QObject::connect(&window, &QWidget::windowTitleChanged, caption_, &QLabel::setText);
        window.installEventFilter(this);
    }

protected:
    // The bar spans the window, whatever width the window takes.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(0, 0, parentWidget()->width(), height());
        return false;
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && window()->windowHandle() != nullptr)
            window()->windowHandle()->startSystemMove();
    }
    // A double click on a title bar maximises elsewhere; here the window keeps its size.
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }

private:
    QLabel* caption_;
};

}  // namespace

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void keepFixedSize(QWidget& window, QSize size) {
    if (!onWayland()) {
        window.setFixedSize(size);
        return;
    }
    window.setMinimumSize(size);
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window.resize(size);
    window.installEventFilter(new SizeKeeper(window, size));
}

Qt::WindowFlags fixedFrameFlags() {
    // Qt gives a window with a close box hint a frame of its own whatever else it asks.
    if (onWayland()) return Qt::FramelessWindowHint;
    return Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
}

QWidget* addOwnTitleBar(QWidget& window, QSize client) {
    if (!onWayland()) return &window;
    auto* title = new TitleBar(window);
    const int height = title->sizeHint().height();
    title->setGeometry(0, 0, client.width(), height);
    auto* area = new QWidget(&window);
    area->setObjectName(QStringLiteral("clientArea"));
    area->setGeometry(0, height, client.width(), client.height());
    return area;
}

QWidget* addOwnTitleBarAbove(QWidget& window) {
    if (!onWayland()) return nullptr;
    auto* title = new TitleBar(window);
    const int height = title->sizeHint().height();
    title->setGeometry(0, 0, window.width(), height);
    // The window's layout works inside its contents rectangle, which now starts below.
    const QMargins margins = window.contentsMargins();
    window.setContentsMargins(margins.left(), margins.top() + height, margins.right(), margins.bottom());
    return title;
}

}  // namespace orvane
