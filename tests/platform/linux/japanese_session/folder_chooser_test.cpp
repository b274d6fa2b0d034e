// The Linux platform in a Japanese session: Qt's own dialogs speak Japanese.

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>

#include <gtest/gtest.h>

#include <string>

#include "platform/linux/linux_platform.h"
#include "test_support.h"

namespace orvane {
namespace {

// Qt's own texts follow the session's language: every test here runs in a
// process under LANG=ja_JP.UTF-8 (see ../CMakeLists.txt), as a Japanese desktop starts it.
TEST(JapaneseSession, FolderChooserSpeaksJapanese) {
    LinuxPlatform platform = makePlatform();
    ASSERT_TRUE(platform.startGui());
    std::string lookIn, choose, cancel;
    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        if (auto* label = dialog->findChild<QLabel*>("lookInLabel")) lookIn = label->text().toStdString();
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox")) {
            for (QAbstractButton* button : buttons->buttons()) {
                const auto role = buttons->standardButton(button);
                if (role == QDialogButtonBox::Open) choose = button->text().toStdString();
                if (role == QDialogButtonBox::Cancel) cancel = button->text().toStdString();
            }
        }
        dialog->reject();
    });

    ASSERT_TRUE(platform.chooseFolder(0, "PDFの出力先を選択します。", "").ok());

    // "Look in:", "&Choose" and "Cancel" in an English session.
    EXPECT_EQ(lookIn, "アドレス:");
    EXPECT_EQ(choose, "選択(&C)");
    EXPECT_EQ(cancel, "キャンセル");
}

}  // namespace
}  // namespace orvane
