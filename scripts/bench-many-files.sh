#!/usr/bin/env bash
# A drop of 5,000 files under `ulimit -n 1024`, with a Ghostscript stand-in that writes
# a tiny PDF and some output (a small C program built here): the seconds the whole drop
# takes and the program's peak memory. Twice: every run quick, and the first file slow
# (it ends only once the last one has), so that every other run's output, 64 kB each,
# waits for its turn.
#
# Usage: scripts/bench-many-files.sh <path to the orvane executable>
set -euo pipefail
program=$1
files=${MANY_FILES:-5000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/program" "$work/tools" "$work/config" "$work/cache" "$work/drop"
cp "$program" "$work/program/"
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache

cat >"$work/standin.c" <<'END'
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
static const char pdf[] = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                          "2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
static int endsWith(const char* text, const char* end) {
    size_t t = strlen(text), e = strlen(end);
    return t >= e && strcmp(text + t - e, end) == 0;
}
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "-sOutputFile=", 13) != 0) continue;
        int file = open(argv[i] + 13, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0 || write(file, pdf, sizeof pdf - 1) != (ssize_t)(sizeof pdf - 1)) return 1;
        close(file);
    }
    const char* input = argv[argc - 1];
    const char* marker = getenv("STANDIN_MARKER");
    if (marker && endsWith(input, "/f1.ps"))  /* the slow first file: until the last has ended */
        for (int i = 0; i < 12000 && access(marker, F_OK) != 0; ++i) usleep(10000);
    static char line[64 * 1024];
    size_t bytes = strtoul(getenv("STANDIN_OUTPUT") ? getenv("STANDIN_OUTPUT") : "0", NULL, 10);
    memset(line, 'x', sizeof line);
    for (size_t done = 0; done < bytes;) {
        size_t n = bytes - done < sizeof line ? bytes - done : sizeof line;
        if (write(1, line, n) != (ssize_t)n) return 1;
        done += n;
    }
    if (write(1, "done\n", 5) != 5) return 1;
    if (marker && endsWith(input, getenv("STANDIN_LAST"))) close(open(marker, O_WRONLY | O_CREAT, 0644));
    return 0;
}
END
cc -O2 -o "$work/tools/gs" "$work/standin.c"
drop=()
for ((i = 1; i <= files; i++)); do
  printf '%%!PS\n' >"$work/drop/f$i.ps"
  drop+=("$work/drop/f$i.ps")
done

run_drop() {
  local label=$1 seconds kilobytes done_lines
  rm -f "$work/drop/"*.pdf "$work/last.done"
  (ulimit -n 1024; env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/tools:$PATH" \
    /usr/bin/time -f '%e %M' -o "$work/time" "$work/program/orvane" "${drop[@]}" >"$work/out" 2>"$work/err") ||
    { echo "  $label: the drop failed: $(head -c 300 "$work/err")" >&2; return 1; }
  read -r seconds kilobytes <"$work/time"
  done_lines=$(grep -c 'done$' "$work/out" || true)
  printf '  %-44s %6.2f s, peak memory %4d MB, %d of %d outputs\n' "$label:" "$seconds" "$((kilobytes / 1024))" \
    "$done_lines" "$files"
}

echo "$files files in one drop under ulimit -n 1024, with a Ghostscript stand-in ($(nproc) cores):"
STANDIN_OUTPUT=0 run_drop "every run quick, a line of output each"
STANDIN_OUTPUT=65536 STANDIN_MARKER=$work/last.done STANDIN_LAST=/f$files.ps \
  run_drop "the first slow, 64 kB of output each"
