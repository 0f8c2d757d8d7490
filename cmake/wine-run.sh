#!/usr/bin/env bash
# Runs a Windows program under wine with one private 32-bit prefix per build folder.
# Wine's helper processes inherit stdout/stderr; starting them first with all three handles on
# /dev/null (and without the lock's descriptor) keeps ctest from waiting on what they hold open.
set -e
exe=$1
shift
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
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
(
  flock 9
  if [ ! -f "$WINEPREFIX/.plivex-ready-2" ]; then
    [ -d "$WINEPREFIX" ] && { wineserver -k </dev/null >/dev/null 2>&1 9>&- || true; }
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineserver -p300 </dev/null >/dev/null 2>&1 9>&- || true
    wine wineboot -i </dev/null >/dev/null 2>&1 9>&- || true
    # Without a window manager (Xvfb in tests) a managed window's hide waits two seconds for one.
    if [ -z "${PLIVEX_WINE_DESKTOP:-}" ]; then
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 9>&- || true
    fi
    touch "$WINEPREFIX/.plivex-ready-2"
  fi
  # Starts the prefix's services unless they run already, so the test's wine starts none.
  wineserver -p300 </dev/null >/dev/null 2>&1 9>&- || true
  wine wineboot </dev/null >/dev/null 2>&1 9>&- || true
) 9>"$build/.wineprefix.lock"
exec wine "$exe" "$@"
