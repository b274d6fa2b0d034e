#include "windows/frmOrvane_layout.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "settings/pdf_kind.h"

#include "windows/window_fonts.h"

namespace orvane {

namespace {

using enum ControlKind;

// Tab order: Command1, Command2, optOutPathDefault, optOutPath, cmdOutPath, txtOutPath,
// optOutPathSelect, Command3, chkClipBoard, chkOpen, chkPDFOpen, chkPSKill, cboKind.
// Rows inside a frame are placed relative to the frame's top-left corner.

// The kinds' names, in the list's order (kPdfKinds').
constexpr auto kKindNames = [] {
    std::array<std::string_view, kPdfKinds.size()> names{};
    for (std::size_t i = 0; i < kPdfKinds.size(); ++i) names[i] = kPdfKinds[i].name;
    return names;
}();

// The frame of the kinds, under "完了時処理" and as wide; everything below it (the
// bottom row) is moved down by its height, and the window grows by as much.
constexpr int kKindFrameHeight = 1095;
constexpr int kBottomRowTop = 3300 + kKindFrameHeight;

constexpr ControlLayout kControls[] = {
    {.name = "lblTitle", .kind = Label, .container = "",
     .caption = "オプションの設定を行います。（変換はアイコンにPSファイルをドラッグドロップします。）",
     .rect = {120, 60, 7575, 195}, .font = &kBoldPGothic, .autoSize = true},

    {.name = "fraOutPath", .kind = Frame, .container = "", .caption = "PDFファイル出力先",
     .rect = {240, 420, 7335, 1515}},
    {.name = "optOutPathDefault", .kind = OptionButton, .container = "fraOutPath",
     .caption = "PSファイルと同じ場所に作成。（デフォルト）", .rect = {300, 240, 6915, 255},
     .checked = true, .tabIndex = 2},
    {.name = "optOutPath", .kind = OptionButton, .container = "fraOutPath", .caption = "以下のディレクトリに固定。",
     .rect = {300, 540, 6915, 255}, .tabIndex = 3},
    {.name = "txtOutPath", .kind = TextBox, .container = "fraOutPath", .caption = "C:\\",
     .rect = {540, 780, 5895, 315}, .enabled = false, .tabIndex = 5},
    {.name = "cmdOutPath", .kind = PushButton, .container = "fraOutPath", .caption = "選択",
     .rect = {6480, 780, 795, 315}, .enabled = false, .tabIndex = 4},
    {.name = "optOutPathSelect", .kind = OptionButton, .container = "fraOutPath",
     .caption = "変換するたび、毎回指定する。", .rect = {300, 1140, 6915, 255}, .tabIndex = 6},

    {.name = "Frame1", .kind = Frame, .container = "", .caption = "完了時処理", .rect = {240, 2040, 7335, 1095}},
    {.name = "chkClipBoard", .kind = CheckBox, .container = "Frame1", .caption = "コマンドをクリップボードに送る。",
     .rect = {240, 300, 2835, 255}, .tabIndex = 8},
    {.name = "chkOpen", .kind = CheckBox, .container = "Frame1", .caption = "PDFファイルの出力先フォルダを開く。",
     .rect = {240, 660, 3315, 255}, .tabIndex = 9},
    {.name = "chkPDFOpen", .kind = CheckBox, .container = "Frame1", .caption = "完成したPDFファイルを開く。",
     .rect = {3780, 300, 3315, 255}, .tabIndex = 10},
    {.name = "chkPSKill", .kind = CheckBox, .container = "Frame1", .caption = "PSファイルを削除する。(ゴミ箱に移動。)",
     .rect = {3780, 600, 3435, 435}, .tabIndex = 11},

    {.name = "fraKind", .kind = Frame, .container = "", .caption = "PDFの種類",
     .rect = {240, 3240, 7335, kKindFrameHeight}},
    {.name = "cboKind", .kind = DropDownList, .container = "fraKind", .caption = "",
     .rect = {240, 300, 3915, 330}, .tabIndex = 12, .items = kKindNames},
    {.name = "lblKind", .kind = Label, .container = "fraKind", .caption = kPdfKinds[0].description,
     .rect = {240, 750, 6855, 255}},

    {.name = "Command3", .kind = PushButton, .container = "", .caption = "バージョン",
     .rect = {240, kBottomRowTop, 1095, 315}, .tabIndex = 7},
    {.name = "Label1", .kind = Label, .container = "", .caption = "設定ボタンにて有効になります。",
     .rect = {2280, kBottomRowTop + 60, 2865, 195}, .font = &kBoldPGothic, .autoSize = true},
    {.name = "Command1", .kind = PushButton, .container = "", .caption = "設 定",
     .rect = {5220, kBottomRowTop, 1095, 315}, .tabIndex = 0},
    {.name = "Command2", .kind = PushButton, .container = "", .caption = "閉じる",
     .rect = {6480, kBottomRowTop, 1095, 315}, .tabIndex = 1},
};
static_assert(std::size(kControls) == kOrvaneControlCount, "one row per OrvaneControl, in its order");

}  // namespace

// No default or cancel button: Enter presses only a focused button, Esc does nothing.
const WindowLayout kfrmOrvaneLayout{
    .name = "frmOrvane",
    .caption = "PDF作成Orvane",
    .clientWidth = 7845,
    .clientHeight = 3780 + kKindFrameHeight,
    .border = Border::FixedSingle,
    .showInTaskbar = true,
    .fixedPosition = std::nullopt,
    .defaultButton = "",
    .cancelButton = "",
    .initialFocus = "Command1",
    .controls = kControls,
};

}  // namespace orvane
