# Sourced by the end-to-end scripts, inside Xvfb, with $shots naming the folder for screenshots:
# a fresh Wine prefix (tools/wine-session.sh), a virtual desktop with a taskbar, and a user's
# hands on it; the texts the program shows through its catalog (tests/support/catalog.sh). Every
# wait gives up after about POLLS * 0.2 s.
rm -rf "$shots"
mkdir -p "$shots"
source tools/wine-session.sh
source tests/support/catalog.sh
source tests/support/tray_menu.sh
POLLS=150
TASKBAR_Y=758  # the middle of the 20-pixel taskbar of a 1024x768 desktop

fail() {
  echo "FAIL: $*" >&2
  [[ -z "${shots:-}" ]] || import -window root "$shots/failure.png" 2>/dev/null || true
  exit 1
}

shot() {
  import -window root "$shots/$1.png"
}

poll() {
  local _
  for _ in $(seq "$POLLS"); do
    if "$@"; then return 0; fi
    sleep 0.2
  done
  return 1
}

# One started with plain "wine", which waits for it, still finds the program's tray window.
use_virtual_desktop 1024x768 || fail "no virtual desktop"

# The title the program gives a window named by the catalog entry of context $1 and source $2.
window_title() {
  echo "Tessaloon — $(shown_text "$@")"
}

start_in_desktop() {
  wine explorer /desktop=shell,1024x768 "$@" >>"$WINEPREFIX/desktop.log" 2>&1 &
}

# The Linux pid of the Windows program named $1 in this prefix (Linux keeps 15 characters of it).
find_pid() {
  local candidate
  for candidate in $(pgrep -x "${1:0:15}" || true); do
    if { tr '\0' '\n' <"/proc/$candidate/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      echo "$candidate"
      return 0
    fi
  done
  return 1
}

program_pid() {
  poll find_pid "$1" >/dev/null && find_pid "$1"
}

# The centre of the icon at the right end of the taskbar, as "x y".
find_tray_icon() {
  local shot_file="$WINEPREFIX/taskbar.png" background box
  import -window root -crop 1024x20+0+$((TASKBAR_Y - 10)) +repage "$shot_file"
  background="$(convert "$shot_file" -format '%[pixel:p{600,10}]' info:)"
  box="$(convert "$shot_file" -crop 224x20+800+0 +repage -fuzz 5% -fill black -opaque "$background" \
    -fill white +opaque black -format '%@' info: 2>/dev/null)"
  [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  ((BASH_REMATCH[1] >= 12 && BASH_REMATCH[1] <= 32 && BASH_REMATCH[2] >= 12)) || return 1
  echo "$((800 + BASH_REMATCH[3] + BASH_REMATCH[1] / 2)) $((TASKBAR_Y - 10 + BASH_REMATCH[4] + BASH_REMATCH[2] / 2))"
}

# How many windows have a button on the taskbar: each button, "Start" too, ends near its top in one
# pixel of the raised edge's shadow.
taskbar_buttons() {
  local edges
  edges="$(import -window root -crop 800x1+0+$((TASKBAR_Y - 8)) +repage -depth 8 txt:- | grep -c ' grey65$')"
  echo $((edges - 1))
}

has_taskbar_buttons() {
  (($(taskbar_buttons) == $1))
}

wait_for_tray_icon() {
  poll find_tray_icon >/dev/null && find_tray_icon
}

# The visible windows that xdotool search "$@" finds, an id a line, in $windows. It finds none with
# status 1 and nothing on standard error, or when a window went while it walked the tree (X's
# BadWindow: the next look finds what there is); any other failure fails the run.
search_windows() {
  local status=0
  capture xdotool search --onlyvisible "$@" || status=$?
  windows=$tool_output
  if [[ $tool_errors == *"BadWindow (invalid Window parameter)"* ]]; then
    windows=
    return
  fi
  ((status == 0)) || [[ $status == 1 && -z $tool_errors ]] ||
    fail "xdotool search $* $(tool_words "$status")"
}

# Whether a window titled $1 shows; the ones that do in $windows.
has_window() {
  search_windows --name "^$1\$"
  [[ -n $windows ]]
}

no_window() {
  ! has_window "$1"
}

wait_for_window() {
  poll has_window "$1" && head -1 <<<"$windows"
}

# "x y width height" of an X window.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
                           /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}

# The tray menu: a visible window of the program without a title.
find_menu() {
  local window
  search_windows --class "$1"
  for window in $windows; do
    if [[ -z "$(xdotool getwindowname "$window" 2>/dev/null)" ]]; then
      echo "$window"
      return 0
    fi
  done
  return 1
}

no_menu() {
  ! find_menu "$1" >/dev/null
}

# Right-clicks the icon at "x y" and clicks the menu item of catalog entry $2 (tray_menu.sh). The
# rows share what the frame and the separator leave.
choose_from_tray_menu() {
  local icon=($1) label=$2 program=${3:-tessaloon.exe} menu x y w h row index count=${#TRAY_MENU[@]}
  for index in "${!TRAY_MENU[@]}"; do
    [[ "${TRAY_MENU[index]}" == "$label" ]] && break
  done
  [[ "${TRAY_MENU[index]}" == "$label" ]] || fail "no menu item \"$label\""
  xdotool mousemove "${icon[0]}" "${icon[1]}" click 3
  poll find_menu "$program" >/dev/null || fail "no menu opened on the tray icon"
  menu="$(find_menu "$program")"
  read -r x y w h < <(geometry "$menu")
  row=$(((h - 15) / count))
  if ((index < count - 1)); then
    y=$((y + 3 + index * row + row / 2))
  else
    y=$((y + h - 3 - row / 2))
  fi
  xdotool mousemove $((x + w / 2)) "$y" click 1
  poll no_menu "$program" || fail "the menu stayed open"
}

# Whether the tooltip of the tray icon at "x y" ($1) has the text $2, as the Windows build's
# $tooltip_exe (tests/e2e/shell_tooltip.cpp) reads it with the pointer on the icon; it in $tip.
tooltip_says() {
  xdotool mousemove $1 mousemove_relative 1 0
  sleep 1
  tip="$(wine "$tooltip_exe" 2>/dev/null | tr -d '\r')"
  [[ $tip == *"$2"* ]]
}

# Lets a request the program cannot confirm (a window raised, not made) take effect.
sleep_until_settled() {
  sleep 1
}

# The Unix path of a Windows folder variable such as APPDATA.
windows_folder() {
  quietly wine cmd /c "echo %$1%" || fail "the folder $1 could not be read"
  winepath -u "$tool_output"
}

# Whether reg query "$@" finds the key or value; its output in $tool_output. Any other failure of
# reg fails the run with reg's own words, which it writes on standard output.
registry_has() {
  local status=0
  capture wine reg query "$@" || status=$?
  ((status == 0)) && return 0
  [[ $status == 1 && $tool_output == *"reg: Unable to find the specified registry"* ]] && return 1
  fail "reg query $* $(tool_words "$status")"
}

# The data of value $2 under key $1, or nothing; without $2, of the key's default value, which reg
# names "(Default)".
registry_value() {
  local query=(/ve) name='([^)]*)'
  (($# > 1)) && query=(/v "$2") name=$2
  registry_has "$1" "${query[@]}" || return 0
  sed -n "s/^ *$name *REG_[A-Z_]* *//p" <<<"$tool_output"
}

# Settings that choose the run's language, for a user who has none yet: a Russian run keeps the
# fresh user's missing file. $1 is the program's settings folder.
choose_run_language() {
  [[ $run_language == ru ]] && return 0
  mkdir -p "$1"
  echo "{\"language\": \"$run_language\"}" >"$1/config.json"
}

# Every line break is CR LF, and there is at least one.
has_crlf_line_ends() {
  local breaks
  breaks="$(tr -cd '\n' <"$1" | wc -c)"
  ((breaks > 0 && breaks == $(grep -c $'\r$' "$1")))
}

file_has_text() {
  grep -qF "$2" "$1" 2>/dev/null
}

wait_for_file_text() {
  poll file_has_text "$1" "$2"
}

# An ended Wine process may stay a zombie until its parent reaps it.
process_gone() {
  local state
  state="$(ps -o stat= -p "$1" 2>/dev/null || true)"
  [[ -z "$state" || "$state" == Z* ]]
}

wait_for_exit() {
  poll process_gone "$1"
}
