#!/usr/bin/env bash
# Runs a Windows program under wine with one private 32-bit prefix per build folder.
#   wine-run.sh PROGRAM [ARGS...]   runs the program (the toolchain's emulator for ctest)
#   wine-run.sh --start BUILD       makes the prefix if needed and boots it (ctest fixture set-up)
#   wine-run.sh --stop BUILD        ends the prefix's server and every process in it (clean-up)
# Every ctest run starts a server of its own and ends it, so no run inherits a server that is
# half shut down or services that a previous run left in some state.
set -e
mode=run
if [ "${1:-}" = --start ] || [ "${1:-}" = --stop ]; then
  mode=${1#--}
  export PLIVEX_WINE_BUILD=$2
  exe=$2/.
else
  exe=$1
  shift
fi
# The build folder holding the program; a program outside any build uses the win32 preset's.
build=${PLIVEX_WINE_BUILD:-$(cd "$(dirname "$exe")" && while [ ! -f CMakeCache.txt ] && [ "$PWD" != / ]; do cd ..; done; pwd)}
if [ ! -f "$build/CMakeCache.txt" ]; then
  build=$(cd "$(dirname "$0")/.." && pwd)/build/win32
  mkdir -p "$build"
fi
# Tests run on a bare X server; scripts/run --windows sets PLIVEX_WINE_DESKTOP for a real desktop,
# whose window manager should frame the window, so it gets a prefix of its own.
if [ -n "${PLIVEX_WINE_DESKTOP:-}" ]; then
  export WINEPREFIX=${WINEPREFIX:-$build/wineprefix-desktop}
else
  export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
fi
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
# Wine's own .NET and HTML engines stay off: making the prefix would try to fetch them. For tests
# the prefix's registry turns the HTML engine off instead, where a test may turn it on for one
# program of its own.
if [ -n "${PLIVEX_WINE_DESKTOP:-}" ]; then
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
else
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree=}
fi

# Wine's helper processes (services, the desktop that the first window of a display starts)
# inherit the standard handles of whoever starts them and may outlive it by a minute; started
# with all three on /dev/null and without the lock's descriptor they hold nothing of ctest's.
quiet() { "$@" </dev/null >/dev/null 2>&1 9>&-; }

if [ "$mode" = stop ]; then
  quiet wineserver -k || true
  exit 0
fi
(
  flock 9
  if [ ! -f "$WINEPREFIX/.plivex-ready-3" ]; then
    [ -d "$WINEPREFIX" ] && { quiet wineserver -k || true; }
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    quiet wineserver -p60 || true
    WINEDLLOVERRIDES=mscoree,mshtml= quiet wine wineboot -i || true
    if [ -z "${PLIVEX_WINE_DESKTOP:-}" ]; then
      # Without a window manager (Xvfb in tests) a managed window's hide waits two seconds for
      # one. One drive of each kind that the system names (F: removable, M: RAM disk, N: network,
      # R: CD-ROM) lets tests ask for a drive's kind; the drive service reads them when it starts.
      for drive in f m n r; do
        mkdir -p "$WINEPREFIX/drive-$drive"
        ln -sfn "../drive-$drive" "$WINEPREFIX/dosdevices/$drive:"
      done
      printf '%s\r\n' REGEDIT4 '' '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Managed"="N"' '' \
        '[HKEY_CURRENT_USER\Software\Wine\DllOverrides]' '"mshtml"=""' '' \
        '[HKEY_LOCAL_MACHINE\Software\Wine\Drives]' '"f:"="floppy"' '"m:"="ramdisk"' \
        '"n:"="network"' '"r:"="cdrom"' >"$WINEPREFIX/plivex.reg"
      quiet wine regedit /S "Z:$WINEPREFIX/plivex.reg" || true
      quiet wineserver -k || true
      quiet wineserver -w || true
    fi
    touch "$WINEPREFIX/.plivex-ready-3"
  fi
  # A server started here has no services yet: wineboot starts them and returns once they run,
  # so the program never waits for the service manager itself. A running server has them.
  if quiet wineserver -p60; then quiet wine wineboot || true; fi
) 9>"$build/.wineprefix.lock"
[ "$mode" = start ] && exit 0
[ -n "${PLIVEX_WINE_DESKTOP:-}" ] && exec wine "$exe" "$@"

# ctest reads the program's output until every holder of the pipe has closed it, so the output
# goes through a file that no helper of wine's can keep open. It lies in the build folder, so even
# a run that ctest ends by force leaves nothing elsewhere.
output=$(mktemp "$build/.wine-output.XXXXXX")
wine "$exe" "$@" </dev/null >"$output" 2>&1 9>&- &
program=$!
trap 'kill $program 2>/dev/null; wait $program; cat "$output"; rm -f "$output"; exit 143' TERM INT
status=0
wait $program || status=$?
cat "$output"
rm -f "$output"
exit $status
