#!/usr/bin/env bash
# Makes the pictures of the README and the docs (docs/screens/*.png): builds the program and
# the demonstration book, runs the program on a copy of the book in a real xterm (80 x 25, UTF-8, DejaVu Sans
# Mono 11) on a private X server, types the keys with xdotool and takes each screen as a
# small palette PNG; has varlo-export draw the book's handicap charts, one of which becomes a
# PNG too, and write its HTML pages, whose handicap board headless chromium takes as a PNG.
# Run by hand from anywhere in the repository:
#
#   tools/screenshots.sh [BUILD_DIR] [chart|board]   (default build-shots; "chart" or
#                                                     "board": only that picture)
#
# Needs the Debian packages xvfb xterm xdotool imagemagick pngquant fonts-dejavu-core
# chromium, besides the build's own (poppler-utils for pdftoppm); the chart and the board
# need no X server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-shots}")
only=${2:-}
out=$root/docs/screens

tools=(pngquant)
[ "$only" = board ] || tools+=(pdftoppm)
[ "$only" = chart ] || tools+=(chromium)
[ -n "$only" ] || tools+=(Xvfb xterm xdotool import)
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "screenshots: $tool is missing (apt-get install xvfb xterm xdotool imagemagick pngquant poppler-utils chromium)" >&2
    exit 1
  fi
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DVARLO_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j2 --target varlo varlo-export varlo_demo_book >/dev/null

work=$(mktemp -d)
xvfb_pid=
xterm_pid=
finish() {
  if [ -n "$xterm_pid" ]; then kill "$xterm_pid" 2>/dev/null; wait "$xterm_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap finish EXIT

mkdir "$work/book"
"$build/varlo_demo_book" "$work/book"
mkdir -p "$out"

# The handicap board: varlo-export writes the book's pages and headless chromium takes the
# board at the size of its table (a window of 690 x 390 holds the six players), with no
# scroll bar, dated by SOURCE_DATE_EPOCH so the picture is the same from run to run; a
# profile of its own in the work folder, removed with it. --no-sandbox lets it
# run as root, whom chromium's sandbox refuses.
if [ "$only" != chart ]; then
  (cd "$work/book" && SOURCE_DATE_EPOCH=1727740800 "$build/varlo-export" --html pages >/dev/null)
  timeout -k 5 60 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars \
    --no-first-run --user-data-dir="$work/chromium" --window-size=690,390 \
    --screenshot="$work/board.png" "file://$work/book/pages/index.html" >/dev/null 2>&1
  pngquant --force --strip --speed 1 --output "$out/board.png" 64 "$work/board.png"
  echo "screenshots: docs/screens/board.png ($(stat -c %s "$out/board.png") bytes)"
fi
[ "$only" = board ] && exit 0

# The handicap chart: varlo-export draws every player's chart from the book, and the PDF of
# HELEN (whose score sheet the pictures show) becomes a small palette PNG, 800 pixels wide.
(cd "$work/book" && "$build/varlo-export" --charts-only charts >/dev/null)
pdftoppm -png -singlefile -scale-to-x 800 -scale-to-y -1 "$work/book/charts/HELEN-handicap.pdf" \
  "$work/chart"
pngquant --force --strip --speed 1 --output "$out/chart.png" 64 "$work/chart.png"
echo "screenshots: docs/screens/chart.png ($(stat -c %s "$out/chart.png") bytes)"
[ "$only" = chart ] && exit 0

# A display of its own: Xvfb writes the number it took to the descriptor it is given.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
  echo "screenshots: Xvfb did not start" >&2
  exit 1
fi
DISPLAY=:$(cat "$work/display")
export DISPLAY

# The classic 16-colour text-mode palette, which the screens' colours were chosen for.
# (In the terminal's order: black, red, green, brown, blue, magenta, cyan, grey, then bright.)
palette=(000000 aa0000 00aa00 aa5500 0000aa aa00aa 00aaaa aaaaaa
         555555 ff5555 55ff55 ffff55 5555ff ff55ff 55ffff ffffff)
# metaSendsEscape makes Alt+letter arrive as Esc and the letter, as the program reads it.
# Blinking text (the player's name over the score sheet) is caught in its shown half: the
# timer that blinks it is given a long "on" and a short "off".
resources=(-xrm 'XTerm*metaSendsEscape: true' -xrm 'XTerm*cursorBlink: false'
           -xrm 'XTerm*cursorOnTime: 600000' -xrm 'XTerm*cursorOffTime: 1')
for i in "${!palette[@]}"; do resources+=(-xrm "XTerm*color$i: #${palette[$i]}"); done

cd "$work/book"
LANG=C.UTF-8 LC_ALL=C.UTF-8 xterm -geometry 80x25 -fa 'DejaVu Sans Mono' -fs 11 -b 0 \
  -bg black -fg '#aaaaaa' "${resources[@]}" -e "$build/varlo" &
xterm_pid=$!
window=$(xdotool search --sync --pid "$xterm_pid" | head -n 1)
xdotool windowfocus --sync "$window"
xdotool mousemove 1000 760

# Each key, then time for the program to draw the screen it leads to.
keys() {
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.4
  done
  sleep 0.8
}
# Xft draws some block glyphs a pixel wider than their cell, and xterm leaves that pixel when
# the cell is cleared; unmapping and mapping the window makes it paint every cell anew.
shot() {
  xdotool windowunmap --sync "$window" windowmap --sync "$window" windowfocus --sync "$window"
  sleep 0.3
  import -window "$window" "$work/$1.png"
  pngquant --force --strip --speed 1 --output "$out/$1.png" 32 "$work/$1.png"
  echo "screenshots: docs/screens/$1.png ($(stat -c %s "$out/$1.png") bytes)"
}

sleep 1.5
shot title
keys space Down Down  # the player menu, on HELEN
shot menu
keys Return  # her score sheet, on the line for the next game
shot sheet-entered
keys alt+2
shot sheet-derived
keys alt+1 Up alt+s  # the card of her latest game's course
shot card
keys Escape Escape alt+x
# The program has ended and its xterm with it; one still open is closed by finish.
for _ in $(seq 50); do kill -0 "$xterm_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$xterm_pid" 2>/dev/null; then
  echo "screenshots: the program did not end at Alt-X; the pictures were taken" >&2
else
  xterm_pid=
fi
