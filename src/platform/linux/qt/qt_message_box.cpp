#include "platform/linux/qt/qt_message_box.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "platform/linux/qt/dialog_closer.h"
#include "platform/linux/qt/fixed_window.h"
#include "platform/linux/qt/qt_text.h"
#include "platform/text_fit.h"

namespace orvane {

namespace {

// What a message box needs around its text: margins, the row of its OK button and a
// title bar, with room to spare.
constexpr int kAroundText = 200;
constexpr int kMargins = 80;

// How wide QMessageBox lets its text be: a line wider than the soft limit is wrapped
// at its blanks and between Japanese characters (so it takes more rows); the box
// never grows wider than the hard limit. A line Qt cannot wrap (a path without blanks)
// would, so a line wider than the hard limit loses its middle instead.
int softLimit(const QRect& room) { return std::min(room.width() / 2, 500); }
int hardLimit(const QRect& room) { return room.width() <= 1024 ? room.width() : std::min(room.width() - 480, 1000); }

// A message box sizes itself (fixed) when shown; on Wayland it then has to keep that
// size the way the program's windows do (fixed_window.h), at least as wide as its
// title bar, so that the caption is whole.
class MessageBox : public QMessageBox {
public:
    explicit MessageBox(QWidget* owner) : QMessageBox(owner) {
        if (!onWayland()) return;
        setWindowFlags(Qt::Dialog | fixedFrameFlags());
        titleBar_ = addOwnTitleBarAbove(*this);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (onWayland() && !sizeKept_) {
            const int width = std::max(size().width(), titleBar_ ? titleBar_->sizeHint().width() : 0);
            keepFixedSize(*this, QSize(width, size().height()));
        }
        sizeKept_ = true;
    }

private:
    QWidget* titleBar_ = nullptr;
    bool sizeKept_ = false;
};

// The text as the box can show it on `screen` in `font`: a line wider than the box can
// be loses its middle; as many lines as the screen's height takes, each counted as the
// rows Qt may wrap it into.
QString fittedText(const std::string& text, const QScreen& screen, const QFont& font) {
    const QFontMetricsF metrics(font);
    const QRect room = screen.availableGeometry();
    const double width = std::max(hardLimit(room), softLimit(room)) - kMargins;
    const double wrapWidth = std::max(1, softLimit(room) - kMargins);
    const auto rowsPerLine = static_cast<std::size_t>(std::ceil(width / wrapWidth));
    const double rows = std::max(2.0, (room.height() - kAroundText) / metrics.lineSpacing());
    const auto lines = std::max<std::size_t>(2, static_cast<std::size_t>(rows) / rowsPerLine);
    const auto measure = [&metrics](std::string_view character) { return metrics.horizontalAdvance(toQt(character)); };
    return toQt(text_fit::fit(text, text_fit::Room{width, lines}, measure));
}

}  // namespace

void showMessageBox(const std::string& caption, const std::string& text, QWidget* owner, int closeWhenReadable) {
    // A parent makes the box the owner window's own: over it, and blocking it.
    MessageBox box(owner);
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(toQt(caption));
    box.setTextFormat(Qt::PlainText);  // a file name with "<" is shown as written
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    box.setText(screen != nullptr ? fittedText(text, *screen, box.font()) : toQt(text));
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setIcon(QIcon());  // some desktop themes put one on the button
    const DialogCloser closer(box, closeWhenReadable);
    box.exec();
}

}  // namespace orvane
