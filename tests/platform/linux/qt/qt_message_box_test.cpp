// Message boxes as Qt draws them under Xvfb: whatever text the run gives them, a box
// stays inside the screen, its OK button within reach. A long path loses its middle,
// a long list its last lines, with a line saying how many.

#include "qt_windows_support.h"

namespace orvane::qtwindows {
namespace {

struct BoxCase {
    const char* label;
    std::string text;
    std::string keptStart;  // what the box still says
    std::string keptEnd;
    bool elided;  // a line lost its middle
    friend std::ostream& operator<<(std::ostream& out, const BoxCase& row) { return out << row.label; }
};

std::string longPath() {
    std::string path = "/home/山田/";
    while (path.size() < 240) path += "very_long_folder_name/";
    return path + "最終報告書.ps";
}

std::string fileLines(int count) {
    std::string text = "PDFファイルを作成できませんでした。";
    for (int i = 1; i <= count; ++i) text += "\n/tmp/drop/file-" + std::to_string(i) + ".ps";
    return text;
}

class MessageBoxOnScreen : public testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxOnScreen, StaysInsideTheScreen) {
    QRect box;
    QRect ok;
    std::string shown;
    ModalAnswerer answerer([&](QWidget* modal) {
        auto* messageBox = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(messageBox, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(messageBox));
        box = messageBox->frameGeometry();
        QAbstractButton* button = messageBox->button(QMessageBox::Ok);
        ok = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        shown = messageBox->text().toStdString();
        button->click();
    });

    ASSERT_TRUE(gPlatform->messageBox(build::kApplicationTitle, GetParam().text).ok());

    ASSERT_EQ(answerer.answered(), 1);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(screen.contains(box)) << "box " << box.width() << "x" << box.height() << " at " << box.x() << ","
                                      << box.y();
    EXPECT_TRUE(screen.contains(ok)) << "OK at " << ok.x() << "," << ok.y();
    EXPECT_TRUE(shown.starts_with(GetParam().keptStart)) << shown;
    EXPECT_TRUE(shown.ends_with(GetParam().keptEnd)) << shown;
    // A path broken over several lines is hard to read; one line keeps its start and end.
    EXPECT_EQ(shown.find("…") != std::string::npos, GetParam().elided) << shown;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MessageBoxOnScreen,
    testing::Values(BoxCase{"pathOf250Characters", "フォルダが見つかりません。 " + longPath(),
                            "フォルダが見つかりません。 /home/", "_name/最終報告書.ps", true},
                    // The program's longest text is wrapped by Qt as ever, never cut.
                    BoxCase{"longestMessageOfTheProgram",
                            "PDFファイルに書き込めません。他のプログラムで開いていないか、フォルダに書き込めるか確認してください。\n/tmp/a.pdf",
                            "PDFファイルに書き込めません。他のプログラム", "確認してください。\n/tmp/a.pdf", false},
                    BoxCase{"threeHundredLines", fileLines(300), "PDFファイルを作成できませんでした。\n/tmp/drop/file-1.ps",
                            " 行", false}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace orvane::qtwindows
