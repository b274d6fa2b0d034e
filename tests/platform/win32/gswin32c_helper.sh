#!/bin/bash
# The Unix half of the gswin32c.exe test double: runs the real Ghostscript on the
# request the double wrote (arguments as NUL-ended UTF-8 texts, paths already Unix
# paths), then reports the exit status through <request>.done, written by rename so
# the double never reads half a number. No shell ever parses the arguments.
set -u
request=$1
mapfile -d '' arguments < "$request"
PATH=/usr/local/bin:/usr/bin:/bin:$PATH
gs "${arguments[@]}" > "${request%.args}.log" 2>&1
status=$?
[ "$status" != 0 ] || rm -f "${request%.args}.log"
echo "$status" > "${request%.args}.status"
mv -f "${request%.args}.status" "${request%.args}.done"
rm -f "$request"
