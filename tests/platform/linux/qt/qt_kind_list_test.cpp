// The settings window's list of the kinds of PDF as Qt renders it, under Xvfb: chosen
// through the real QComboBox (its open list, and the arrow keys on the closed one), stored by "設 定" in a
// real Setting.ini, and shown again by a window opened anew. Part of qt_windows_test.

#include <QAbstractItemView>
#include <QScrollBar>

#include "qt_windows_support.h"
#include "settings/pdf_kind.h"
#include "settings/settings_file.h"

namespace orvane {
namespace {

using namespace qtwindows;

class QtKindList : public QtWindows {
protected:
    // Opens the window as a start does: the run settings read from the file on disk.
    QWidget* openFromFile() {
        const SettingsText text = readSettingsText(*gPlatform, iniPath.string());
        settings = runSettingsFrom(text.text);
        return openSettings();
    }

    // The user opens the list with the mouse, where every item shows, moves to the
    // item in it with the arrow keys and takes it with Enter. (A click on the item
    // right after the click that opened the list is taken by Qt for the end of that
    // click, and ignored.)
    static void chooseInPopup(QComboBox* list, int index) {
        QTest::mouseClick(list, Qt::LeftButton);
        QAbstractItemView* popup = list->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup->window()));
        // Every item in the open list, none behind a scroll bar, each name whole.
        const QWidget* room = popup->viewport();
        const QFontMetrics metrics(popup->font());
        for (int row = 0; row < list->count(); ++row) {
            const QRect item = popup->visualRect(popup->model()->index(row, 0));
            EXPECT_TRUE(item.top() >= 0 && item.bottom() <= room->rect().bottom()) << "item " << row;
            EXPECT_LE(metrics.horizontalAdvance(list->itemText(row)), room->width()) << "item " << row;
        }
        EXPECT_FALSE(popup->verticalScrollBar()->isVisible());
        const int from = popup->currentIndex().row();
        for (int row = from; row != index; row += index > from ? 1 : -1)
            QTest::keyClick(popup, index > from ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(popup, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->window()->isVisible(); }, 5000));
    }
};

TEST_F(QtKindList, ShowsTheSixNamesAndTheChosenKindsDescriptionWhole) {
    QWidget* window = openFromFile();
    ASSERT_NE(window, nullptr);
    auto* list = control<QComboBox>(window, "cboKind");
    auto* description = control<QLabel>(window, "lblKind");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(control<QGroupBox>(window, "fraKind")->title().toStdString(), "PDFの種類");
    ASSERT_EQ(list->count(), static_cast<int>(kPdfKinds.size()));
    EXPECT_FALSE(list->isEditable());
    const QFontMetrics metrics(description->font());
    for (std::size_t i = 0; i < kPdfKinds.size(); ++i) {
        EXPECT_EQ(list->itemText(static_cast<int>(i)).toStdString(), kPdfKinds[i].name);
        // Every description fits its line whole.
        const QString text = QString::fromUtf8(kPdfKinds[i].description.data(),
                                               static_cast<qsizetype>(kPdfKinds[i].description.size()));
        EXPECT_LE(metrics.horizontalAdvance(text), description->width()) << kPdfKinds[i].iniValue;
        EXPECT_LE(metrics.height(), description->height());
    }
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(description->text().toStdString(), kPdfKinds[0].description);
}

class QtKindChoice : public QtKindList, public ::testing::WithParamInterface<std::size_t> {};

// Each kind chosen in the open list: its description shows, "設 定" writes its value with
// the other keys, and the window opened again from the file shows it chosen.
TEST_P(QtKindChoice, ChosenInTheOpenListIsStoredAndReadBack) {
    const PdfKindInfo& kind = kPdfKinds[GetParam()];
    writeFile(iniPath, "[PDFOUT]\nPath=Default\nKind=Bogus\n");
    QWidget* window = openFromFile();
    ASSERT_NE(window, nullptr);
    auto* list = control<QComboBox>(window, "cboKind");
    EXPECT_EQ(list->currentIndex(), 0) << "an unknown value shows 標準";

    chooseInPopup(list, static_cast<int>(GetParam()));
    EXPECT_EQ(list->currentIndex(), static_cast<int>(GetParam()));
    EXPECT_EQ(control<QLabel>(window, "lblKind")->text().toStdString(), kind.description);
    QTest::mouseClick(control(window, "Command1"), Qt::LeftButton);
    EXPECT_EQ(readFile(iniPath), "[PDFOUT]\nPath=Default\nKind=" + std::string(kind.iniValue) +
                                     "\n[Command]\nCopy=No\nOpen=No\nPDFOpen=No\nPSKill=No\n");

    forms.reset();
    QWidget* again = openFromFile();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(control<QComboBox>(again, "cboKind")->currentIndex(), static_cast<int>(GetParam()));
    EXPECT_EQ(control<QLabel>(again, "lblKind")->text().toStdString(), kind.description);
}

INSTANTIATE_TEST_SUITE_P(Kinds, QtKindChoice, ::testing::Range<std::size_t>(0, kPdfKinds.size()));

// Reached last by Tab, the list changes with the arrow keys, each step showing its
// description; Tab goes on round to "設 定".
TEST_F(QtKindList, TabReachesTheListLastAndTheArrowKeysChangeIt) {
    QWidget* window = openFromFile();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* list = control<QComboBox>(window, "cboKind");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), list) << "Shift+Tab from 設 定 goes back to the list";

    for (std::size_t step = 1; step < kPdfKinds.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(list->currentIndex(), static_cast<int>(step));
        EXPECT_EQ(control<QLabel>(window, "lblKind")->text().toStdString(), kPdfKinds[step].description);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(list->currentIndex(), static_cast<int>(kPdfKinds.size()) - 2);
    EXPECT_EQ(control<QLabel>(window, "lblKind")->text().toStdString(), kPdfKinds[kPdfKinds.size() - 2].description);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "Command1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_NE(readFile(iniPath).find("Kind=Prepress\n"), std::string::npos) << readFile(iniPath);
}

}  // namespace
}  // namespace orvane
