#!/usr/bin/env bash
# The manual pages as `man` shows them: the English one renders without a warning,
# and both tell what the README tells a user of the Linux program: the kept copy of
# the previous PDF and what the next run does with one a killed run left, the checks
# before Ghostscript with their messages, several files, "中止" and the signals (the
# display going away among them), every exit status, and the Japanese fonts Ghostscript needs with the line the program
# prints when one is missing, what becomes of output nobody reads, and the kinds of
# PDF with the files a PDF/A needs, and the joining of several files into one PDF
# (its switch, launcher, name, bookmarks and the order of the files).
#
#   manual_page_test.sh <source folder>
set -euo pipefail
pages=$1/packaging/linux
failed=0

warnings=$(LANG=C.UTF-8 MANWIDTH=80 man --warnings -l "$pages/orvane.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "orvane.1 renders with warnings:"; echo "$warnings"; failed=1; }

# What each page must show, one text a line, the same for both languages where the
# text is the program's own.
common=(
  ".report.pdf.orvane-kept"
  ".report.pdf.orvane-from"
  "SIGKILL"
  "%%EOF"
  "変換するファイルが見つかりません。"
  "PDFファイルの出力先フォルダが見つかりません。"
  "PDFファイルに書き込めません。"
  "変換するファイルと作成するPDFファイルが同じファイルです。"
  "一緒に指定した別のファイルと同じPDFファイルになるため"
  "ファイル名に Ghostscript が扱えない文字が含まれています。"
  "ファイル名からPDFファイルの名前を決められません。"
  "フォルダは変換できません。"
  "PDFファイルは変換できません。"
  "作成するPDFファイルが、一緒に指定した別のファイルと"
  "PDFファイルの名前が長すぎます。"
  "ほか n 件"
  "PDFファイルが最後まで書かれていません。"
  "orvane a.ps b.ps"
  "中止"
  "変換を中止しました。"
  "128"
  "129"
  "130"
  "131"
  "143"
  "orvane: "
  "fonts-ipafont-mincho"
  "Ryumin-Light-RKSJ-H"
  "日本語のフォント Ryumin-Light-RKSJ-H の代わりに Courier が使われました。"
  "-dQUIET"
  "orvane: N bytes of Ghostscript's output dropped: nobody was reading"
  "1 MB"
  "stty tostop"
  "[PDFOUT] Kind"
  "Screen"
  "Ebook"
  "Printer"
  "Prepress"
  "PDFA"
  "-dPDFSETTINGS=/screen"
  "-dPDFA=2"
  "/usr/share/orvane/pdfa-output-intent.ps"
  "/usr/share/color/icc/ghostscript/srgb.icc"
  "--permit-file-read="
  "orvane --merge"
  "orvane-merge.desktop"
  "PDF作成Orvane（1つのPDFにまとめる）"
  "report_結合.pdf"
  "第２章"
  "第１０章"
  "結合中"
)
english=("One PDF from several files" "a bookmark for each" "The previous PDF" "A run killed outright" "the next conversion of the same file" "Checks before Ghostscript starts" "Several files" "Japanese fonts" "EXIT STATUS" "SIGTERM" "SIGQUIT" "Output nobody reads" "the display goes away")
japanese=("複数のファイルを1つのPDFに" "ファイルごとにしおり" "以前の PDF" "強制終了された" "同じファイルの次の変換まで" "Ghostscript を起動する前の確認" "複数のファイル" "日本語のフォント" "終了ステータス" "SIGTERM" "SIGQUIT" "読まれない出力" "ディスプレイがなくなった")

check() {
  local page=$1 locale=$2
  shift 2
  local shown
  # Lines joined, so that a text the page breaks across lines is found whole.
  shown=$(LANG=$locale MANWIDTH=200 man -l "$pages/$page" 2>/dev/null | sed 's/^ *//' | tr '\n' ' ' | tr -s ' ')
  for text in "$@"; do
    [[ "$shown" == *"$text"* ]] || { echo "$page does not show: $text"; failed=1; }
  done
}
check orvane.1 C.UTF-8 "${common[@]}" "${english[@]}"
check orvane.ja.1 ja_JP.UTF-8 "${common[@]}" "${japanese[@]}"
exit "$failed"
