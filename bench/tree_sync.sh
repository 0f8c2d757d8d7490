#!/usr/bin/env bash
# Times the engine (plivex-engine) against rsync, cp -a and the floor (plivex-floor) on the same
# deterministic trees, in one run, with a warm page cache (and, as root, once with a cold one).
# Reports medians and ratios; it never fails because something is slow.
#
#   bench/tree_sync.sh [--build DIR] [--work DIR] [--runs N] [--quick] [--no-sync]
#
#   --build DIR  build folder holding bench/plivex-engine and bench/plivex-floor (build/native)
#   --work DIR   where the trees go (bench/work); several GiB for a full run
#   --runs N     timed runs per tool and case (5; 2 with --quick)
#   --quick      small trees, for a smoke run in seconds
#   --no-sync    the engine leaves out the file-system flush a job ends with (to measure it)
#
#   PLIVEX_THREADS=N in the environment overrides the threads the engine picks, to compare.
#
# The cold-cache rescan drops the page cache before each timed run of every tool; it needs root
# (it is left out otherwise). The sparse case copies one large file that is almost all hole and
# reports the blocks each copy takes.
#
# A job ends with its data on the disk (one syncfs of the target); so that every tool is timed
# to the same point, rsync and cp -a then end with `sync -f` on their target too, unless
# --no-sync leaves the flush out of all of them.
set -euo pipefail
export LC_ALL=C

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build/native
work=$repo/bench/work
runs=""
quick=0
engine_flags=""
flush_others=1

usage() {
  sed -n '5,14s/^# \{0,1\}//p' "$0" >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case $1 in
    --build) [ $# -ge 2 ] || usage; build=$2; shift 2 ;;
    --work) [ $# -ge 2 ] || usage; work=$2; shift 2 ;;
    --runs) [ $# -ge 2 ] || usage; runs=$2; shift 2 ;;
    --quick) quick=1; shift ;;
    --no-sync) engine_flags=--no-sync; flush_others=0; shift ;;
    *) usage ;;
  esac
done
case $runs in
  "") runs=$((quick ? 2 : 5)) ;;
  *[!0-9]* | 0) usage ;;
esac

build=$(cd "$build" && pwd)
engine=$build/bench/plivex-engine
floor=$build/bench/plivex-floor
for tool in "$engine" "$floor"; do
  [ -x "$tool" ] || { echo "missing $tool: build the bench targets of $build first" >&2; exit 1; }
done
for tool in rsync cp python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool (see scripts/packages.sh)" >&2; exit 1; }
done

if [ $quick = 1 ]; then
  small_files=2000 small_folders=100 big_files=3 big_mib=4 mem_files=400 mem_folders=20
  sparse_gib=1
else
  small_files=50000 small_folders=2500 big_files=20 big_mib=64 mem_files=10000 mem_folders=500
  sparse_gib=5
fi
can_drop=0
if [ "$(id -u)" = 0 ] && [ -w /proc/sys/vm/drop_caches ]; then can_drop=1; fi
mkdir -p "$work"
work=$(cd "$work" && pwd)

cold=0               # 1 while the page cache is dropped before each timed run
declare -A times     # "tree|case|tool" -> wall-clock seconds of each run, blank-separated
declare -A cpu       # the same for user + system CPU seconds, children included
declare -a cases=()  # "tree|case" in the order measured
touch_clock=1700000000

# CPU seconds (user + system) of the children this shell has waited for, as `times` last
# wrote them. `times` itself must run in this shell: a subshell starts from zero.
children_cpu() {
  sed -n 2p "$work/last-times" | tr 'ms' '  ' | awk '{ printf "%.3f", $1 * 60 + $2 + $3 * 60 + $4 }'
}

# Runs one timed command; its output is discarded, a failure is reported but not fatal.
timed() {
  local key=$1 start end status=0 cpu_before cpu_used
  shift
  sync
  # The cache is dropped before the clock starts, so every tool reads the disk afresh.
  [ "$cold" = 0 ] || echo 3 >/proc/sys/vm/drop_caches
  times >"$work/last-times"
  cpu_before=$(children_cpu)
  start=${EPOCHREALTIME/./}
  "$@" >"$work/last-stdout" 2>"$work/last-stderr" || status=$?
  end=${EPOCHREALTIME/./}
  times >"$work/last-times"
  cpu_used=$(awk -v a="$(children_cpu)" -v b="$cpu_before" 'BEGIN { printf "%.3f", a - b }')
  local seconds
  seconds=$(printf '%d.%06d' $(((end - start) / 1000000)) $(((end - start) % 1000000)))
  times[$key]+="$seconds "
  cpu[$key]+="$cpu_used "
  local tree=${key%%|*} rest=${key#*|}
  printf '  %-16s %-24s %-7s %8.3f s  cpu %7.3f s%s\n' "$tree" "${rest%|*}" "${rest##*|}" \
    "$seconds" "$cpu_used" \
    "$([ $status = 0 ] || echo "  (exit $status: $(head -c 200 "$work/last-stderr"))")"
}

median() {
  [ -n "$1" ] || return 0
  printf '%s\n' $1 | sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) exit; printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The tools of each case, by the name used in the table; targets come from bench_tree's locals.
declare -A threads_used  # tree -> the thread counts plivex-engine reported, distinct
run_plivex() {
  timed "$1|plivex" "$engine" "$2" "$tp" ${3:+--synchronize} $engine_flags
  local tree=${1%%|*} used
  used=$(sed -n 's/^threads //p' "$work/last-stdout")
  case " ${threads_used[$tree]:-} " in *" $used "*) ;; *) threads_used[$tree]+="$used " ;; esac
}
# Runs the command, then flushes the file system of the target (first argument) like a job does.
flushed() {
  local target=$1
  shift
  "$@" || return
  [ "$flush_others" = 0 ] || sync -f "$target"
}
run_rsync() {
  timed "$1|rsync" flushed "$tr" rsync -rlt --update $rsync_window ${3:+--delete} "$2/" "$tr/"
}
run_floor() { timed "$1|floor" "$floor" "$2" "$tp" ${3:+--prune}; }
run_cp() { timed "$1|cp" flushed "$tc" cp -a "$2/." "$tc/"; }

# One run of each tool; the order turns with the run so no tool always goes first.
run_tools() {
  local run=$1 case=$2 src=$3 sync=$4 count i
  shift 4
  count=$#
  local tools=("$@")
  for ((i = 0; i < count; i++)); do
    "run_${tools[(i + run) % count]}" "$case" "$src" $sync
  done
}

# Every 100th file of the source (at least one), as paths relative to it.
pick_one_percent() {
  (cd "$1" && find . -type f | sort | awk 'NR % 100 == 1 { print substr($0, 3) }')
}

# Names, kinds, sizes and file times: what a copy must reproduce (folder times are not kept).
tree_listing() {
  (cd "$1" && find . -mindepth 1 \( -type d -printf '%P/\n' \) -o -printf '%P %y %s %T@\n' | sort)
}

# A tool that skipped its work would look fast: check its target against the source.
check_copy() {
  local what=$1 src=$2 target=$3 differences
  differences=$(diff <(tree_listing "$src") <(tree_listing "$target") | grep -c '^[<>]' || true)
  if [ "$differences" = 0 ]; then
    echo "  check: $what: target matches the source"
  else
    echo "  WARNING: $what: target differs from the source in $differences lines"
  fi
}

bench_tree() {
  local tree=$1 src=$2 base=$3
  local tp=$base/t-plivex tr=$base/t-rsync tc=$base/t-cp stash=$base/stash
  local run case sync
  echo "== $tree"

  case="$tree|initial copy"
  cases+=("$case")
  for ((run = 1; run <= runs; run++)); do
    rm -rf "$tp" "$tr" "$tc" && mkdir -p "$tp" "$tr" "$tc"
    "$floor" "$src" "$tp" >/dev/null  # source in the page cache
    run_tools $run "$case" "$src" "" plivex rsync cp
  done
  check_copy "plivex, initial copy" "$src" "$tp"
  check_copy "rsync, initial copy" "$src" "$tr"
  rm -rf "$tc"

  for sync in "" 1; do
    case="$tree|no-change rescan${sync:+ +sync}"
    cases+=("$case")
    for ((run = 1; run <= runs; run++)); do
      run_tools $run "$case" "$src" "$sync" floor plivex rsync
    done
  done

  if [ "$can_drop" = 1 ]; then
    case="$tree|cold rescan"
    cases+=("$case")
    cold=1
    for ((run = 1; run <= runs; run++)); do
      run_tools $run "$case" "$src" "" floor plivex rsync
    done
    cold=0
  fi

  mapfile -t picked < <(pick_one_percent "$src")
  for sync in "" 1; do
    case="$tree|1% touched${sync:+ +sync}"
    cases+=("$case")
    for ((run = 1; run <= runs; run++)); do
      touch_clock=$((touch_clock + 1000))
      (cd "$src" && touch -m -d "@$touch_clock" -- "${picked[@]}")
      run_tools $run "$case" "$src" "$sync" floor plivex rsync
    done
  done

  # The deleted files wait in the stash and go back into both targets before every run.
  case="$tree|1% deleted +sync"
  cases+=("$case")
  rm -rf "$stash" && mkdir -p "$stash"
  (cd "$src" && cp -p --parents -- "${picked[@]}" "$stash/" && rm -f -- "${picked[@]}")
  for ((run = 1; run <= runs; run++)); do
    (cd "$stash" && cp -p --parents -- "${picked[@]}" "$tp/" && cp -p --parents -- "${picked[@]}" "$tr/")
    run_tools $run "$case" "$src" 1 floor plivex rsync
  done
  check_copy "plivex, after deleting" "$src" "$tp"
  check_copy "rsync, after deleting" "$src" "$tr"
  (cd "$stash" && cp -p --parents -- "${picked[@]}" "$src/")
  rm -rf "$stash"
}

# Peak resident memory of one engine run, in KiB.
peak_kib() {
  /usr/bin/time -f %M -o "$work/last-peak" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$work/last-peak"
}

rsync_window=""  # rsync's tolerance for a target that keeps coarser times than the source

# Inode numbers of every file below the folder: a file written again gets a new one.
inode_list() {
  (cd "$1" && find . -type f -printf '%i %P\n' | sort)
}

ntfs_image="" ntfs_mount=""
unmount_ntfs() {
  if [ -n "$ntfs_mount" ] && mountpoint -q "$ntfs_mount"; then umount "$ntfs_mount" || true; fi
  [ -n "$ntfs_image" ] && rm -f "$ntfs_image"
  ntfs_mount="" ntfs_image=""
}
trap unmount_ntfs EXIT

# A USB disk as Linux desktops mount NTFS (ntfs-3g through FUSE, 100 ns times): the no-change
# rescan after a first copy, and how many files a no-change run writes again.
bench_ntfs() {
  local tree=$1 src=$2 run case
  echo "== $tree: the memory tree onto an NTFS image (ntfs-3g); rsync with --modify-window=1"
  if [ ! -w /dev/fuse ] || [ "$(id -u)" != 0 ]; then
    echo "  skipped: needs root and FUSE (/dev/fuse)"
    return 0
  fi
  for tool in mkfs.ntfs ntfs-3g; do
    command -v "$tool" >/dev/null || { echo "missing $tool (see scripts/packages.sh)" >&2; exit 1; }
  done
  ntfs_image=$work/ntfs.img ntfs_mount=$work/ntfs-mount
  mkdir -p "$ntfs_mount"
  rm -f "$ntfs_image" && truncate -s 1G "$ntfs_image"
  mkfs.ntfs -F -Q -q "$ntfs_image" >/dev/null 2>&1 || { echo "mkfs.ntfs failed" >&2; exit 1; }
  ntfs-3g "$ntfs_image" "$ntfs_mount"
  local tp=$ntfs_mount/t-plivex tr=$ntfs_mount/t-rsync
  mkdir -p "$tp" "$tr"
  rsync_window="--modify-window=1"
  case="$tree|initial copy"
  cases+=("$case")
  run_tools 1 "$case" "$src" "" plivex rsync
  local before_p before_r
  before_p=$(inode_list "$tp") before_r=$(inode_list "$tr")
  case="$tree|no-change rescan"
  cases+=("$case")
  for ((run = 1; run <= runs; run++)); do
    run_tools $run "$case" "$src" "" floor plivex rsync
  done
  ntfs_rewritten_plivex=$(diff <(echo "$before_p") <(inode_list "$tp") | grep -c '^>' || true)
  ntfs_rewritten_rsync=$(diff <(echo "$before_r") <(inode_list "$tr") | grep -c '^>' || true)
  echo "  files written again by $runs no-change runs: plivex $ntfs_rewritten_plivex," \
    "rsync --modify-window=1 $ntfs_rewritten_rsync (of $(echo "$before_p" | wc -l))"
  rsync_window=""
  unmount_ntfs
}

# One file of sparse_gib GiB that holds a few runs of data and holes elsewhere: the time of a
# first copy, and the blocks each copy takes against its source's.
declare -A blocks  # tool -> KiB the copy takes
bench_sparse() {
  local tree=$1 base=$work/sparse run
  local src=$base/src tp=$base/t-plivex tr=$base/t-rsync tc=$base/t-cp
  echo "== $tree"
  rm -rf "$base" && mkdir -p "$src"
  truncate -s "${sparse_gib}G" "$src/disk.img"
  for offset in 0 1 $((sparse_gib * 512 - 1)); do
    printf 'data at %d MiB' "$offset" | dd of="$src/disk.img" bs=1M seek="$offset" conv=notrunc status=none
  done
  touch -m -d @1700000000 "$src/disk.img"
  blocks[source]=$(du -k "$src/disk.img" | cut -f1)
  local case="$tree|initial copy"
  cases+=("$case")
  for ((run = 1; run <= runs; run++)); do
    rm -rf "$tp" "$tr" "$tc" && mkdir -p "$tp" "$tr" "$tc"
    run_tools $run "$case" "$src" "" plivex rsync cp
  done
  for tool in plivex rsync cp; do
    local dir=$base/t-$tool
    blocks[$tool]=$(du -k "$dir/disk.img" | cut -f1)
    cmp -s "$src/disk.img" "$dir/disk.img" || echo "  WARNING: $tool's copy differs from the source"
  done
  echo "  KiB on disk: source ${blocks[source]}, plivex ${blocks[plivex]}, rsync -rlt ${blocks[rsync]}, cp -a ${blocks[cp]}"
  rm -rf "$base"
}

declare -A peak  # "files|copy" and "files|rescan" -> KiB
measure_memory() {
  local files=$1 src=$2 target=$work/t-memory
  rm -rf "$target" && mkdir -p "$target"
  peak["$files|copy"]=$(peak_kib "$engine" "$src" "$target")
  peak["$files|rescan"]=$(peak_kib "$engine" "$src" "$target" --synchronize)
  rm -rf "$target"
}

echo "Building the trees in $work (kept between runs, repaired each time)..."
python3 "$repo/bench/make_tree.py" "$work/src-small" --files $small_files --folders $small_folders
python3 "$repo/bench/make_tree.py" "$work/src-big" --files $big_files --size-mib $big_mib
python3 "$repo/bench/make_tree.py" "$work/src-memory" --files $mem_files --folders $mem_folders

small_name="$small_files files"
big_name="$big_files x $big_mib MiB"
echo "Timed runs ($runs per tool and case):"
bench_tree "$small_name" "$work/src-small" "$work/small"
bench_tree "$big_name" "$work/src-big" "$work/big"
bench_sparse "sparse $sparse_gib GiB"
bench_ntfs "NTFS $mem_files" "$work/src-memory"
measure_memory $mem_files "$work/src-memory"
measure_memory $small_files "$work/src-small"

ratio() {
  [ -n "$1" ] && [ -n "$2" ] || return 0
  awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b }'
}

# One table of medians, of wall-clock times or of CPU times.
print_table() {
  local -n samples=$1
  printf '%-16s %-24s %8s %8s %8s %8s %13s %13s %10s\n' tree case plivex rsync floor "cp -a" \
    plivex/rsync plivex/floor plivex/cp
  local entry tool
  for entry in "${cases[@]}"; do
    local -A m=()
    for tool in plivex rsync floor cp; do m[$tool]=$(median "${samples[$entry|$tool]:-}"); done
    printf '%-16s %-24s %8s %8s %8s %8s %13s %13s %10s\n' "${entry%%|*}" "${entry#*|}" \
      "${m[plivex]:--}" "${m[rsync]:--}" "${m[floor]:--}" "${m[cp]:--}" \
      "$(ratio "${m[plivex]}" "${m[rsync]}")" "$(ratio "${m[plivex]}" "${m[floor]}")" \
      "$(ratio "${m[plivex]}" "${m[cp]}")"
  done
}

echo
echo "Wall-clock seconds, medians of $runs runs (build: $build)"
print_table times
echo
echo "CPU seconds (user + system, all processes of the tool), medians of $runs runs"
print_table cpu
echo
echo "Peak memory of plivex-engine (resident, KiB)"
printf '%-16s %14s %22s\n' tree "initial copy" "rescan +sync"
for files in $mem_files $small_files; do
  printf '%-16s %14s %22s\n' "$files files" "${peak[$files|copy]}" "${peak[$files|rescan]}"
done
echo
echo "Threads the plivex jobs used (the job decides; PLIVEX_THREADS=${PLIVEX_THREADS:-unset}):"
for entry in "${!threads_used[@]}"; do echo "  $entry: ${threads_used[$entry]}"; done
echo
if [ -n "${ntfs_rewritten_plivex:-}" ]; then
  echo "Files written again by the no-change runs onto NTFS: plivex $ntfs_rewritten_plivex," \
    "rsync --modify-window=1 $ntfs_rewritten_rsync"
fi
[ "$can_drop" = 1 ] || echo "The cold-cache rescan was left out: it needs root to drop the page cache."
echo "Whole run: $SECONDS s"
