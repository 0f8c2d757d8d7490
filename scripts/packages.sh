# The Debian packages Plivex needs to build, test and benchmark; sourced by scripts/test, scripts/run
# and scripts/package. Each caller installs the lists it needs, only when one of their packages is
# missing: scripts/run the build and GTK lists (and the Windows one with --windows), scripts/test
# all of them.
PLIVEX_BUILD_PACKAGES="cmake ninja-build g++ pkg-config googletest clang-format"
PLIVEX_WIN32_PACKAGES="g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386"
PLIVEX_GTK_PACKAGES="libgtk-3-dev libwebkit2gtk-4.1-dev"
PLIVEX_TEST_PACKAGES="xvfb xauth xdotool x11-utils x11-apps imagemagick python3-pil rsync time e2fsprogs mount acl"
# The desktop program opens folders with xdg-open; the rest builds and checks the packages.
PLIVEX_PACKAGE_PACKAGES="xdg-utils dpkg-dev file lintian desktop-file-utils appstream man-db"
# The file systems of USB disks, made and mounted through FUSE by the engine's tests and the benchmark.
PLIVEX_DISK_PACKAGES="fuse3 ntfs-3g exfat-fuse exfatprogs fusefat dosfstools"

# Installs every package of the named lists (build win32 gtk test package disk; none: all of them)
# that is not installed yet (needs root, as on CI).
plivex_install_packages() {
  local lists="${*:-build win32 gtk test package disk}" list wanted="" missing="" pkg
  for list in $lists; do
    case "$list" in
      build) wanted="$wanted $PLIVEX_BUILD_PACKAGES" ;;
      win32) wanted="$wanted $PLIVEX_WIN32_PACKAGES" ;;
      gtk) wanted="$wanted $PLIVEX_GTK_PACKAGES" ;;
      test) wanted="$wanted $PLIVEX_TEST_PACKAGES" ;;
      package) wanted="$wanted $PLIVEX_PACKAGE_PACKAGES" ;;
      disk) wanted="$wanted $PLIVEX_DISK_PACKAGES" ;;
      *) echo "plivex_install_packages: no list \"$list\"" >&2; return 1 ;;
    esac
  done
  for pkg in $wanted; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $pkg"
  done
  [ -z "$missing" ] && return 0
  echo "Installing:$missing" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # Only wine32 is an i386 package.
  case " $missing " in
    *":i386 "*)
      case " $(dpkg --print-foreign-architectures) " in
        *" i386 "*) ;;
        *) $sudo dpkg --add-architecture i386 ;;
      esac
      ;;
  esac
  # Waits for another package tool at work (a package check installs and removes plivex).
  local wait="-o DPkg::Lock::Timeout=600"
  $sudo apt-get $wait update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get $wait install -y -qq --no-install-recommends $missing >/dev/null
}
