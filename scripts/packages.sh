# The Debian packages Plivex needs to build, test and benchmark; sourced by scripts/test and scripts/run.
# Each list is installed only when one of its packages is missing.
PLIVEX_BUILD_PACKAGES="cmake ninja-build g++ pkg-config googletest clang-format"
PLIVEX_WIN32_PACKAGES="g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386"
PLIVEX_GTK_PACKAGES="libgtk-3-dev libwebkit2gtk-4.1-dev"
PLIVEX_TEST_PACKAGES="xvfb xauth xdotool x11-utils x11-apps imagemagick python3-pil rsync time e2fsprogs mount"
# The desktop program opens folders with xdg-open; the rest builds and checks the packages.
PLIVEX_PACKAGE_PACKAGES="xdg-utils dpkg-dev file lintian desktop-file-utils appstream man-db"
# The file systems of USB disks, made and mounted through FUSE by the engine's tests and the benchmark.
PLIVEX_DISK_PACKAGES="fuse3 ntfs-3g exfat-fuse exfatprogs fusefat dosfstools"

# Installs every listed package that is not installed yet (needs root, as on CI).
plivex_install_packages() {
  local missing="" pkg
  for pkg in $PLIVEX_BUILD_PACKAGES $PLIVEX_WIN32_PACKAGES $PLIVEX_GTK_PACKAGES $PLIVEX_TEST_PACKAGES \
    $PLIVEX_PACKAGE_PACKAGES $PLIVEX_DISK_PACKAGES; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $pkg"
  done
  [ -z "$missing" ] && return 0
  echo "Installing:$missing" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  case " $(dpkg --print-foreign-architectures) " in
    *" i386 "*) ;;
    *) $sudo dpkg --add-architecture i386 ;;
  esac
  # Waits for another package tool at work (a package check installs and removes plivex).
  local wait="-o DPkg::Lock::Timeout=600"
  $sudo apt-get $wait update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get $wait install -y -qq --no-install-recommends $missing >/dev/null
}
