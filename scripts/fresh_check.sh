#!/usr/bin/env bash
# fresh_check.sh [root|user|both]: tries the README's two commands on a fresh machine. For each
# user (root, and an ordinary user with passwordless sudo; both by default) it bootstraps a
# minimal chroot of the running release with mmdebstrap (minbase, plus git, make, sudo and
# ca-certificates: what a user needs to fetch the sources and type the two commands), clones
# the committed tree of this checkout's HEAD into the user's home there, and runs
#   make run    under a pseudo-terminal until the introduction's first screen shows, then
#               ESC ESC to leave;
#   make test   to its end;
# and prints how long each took, set-up included, and what apt installed for each (packages,
# download size, installed size). It exits non-zero when any step fails. Each user gets a
# chroot of its own, so each one's installs are measured from nothing.
#
# Not run by CI: it takes about ten minutes a user on 15 cores (more on fewer) and downloads
# some 500 MB of packages.
# It needs root, and installs on the host what it lacks of mmdebstrap, tmux and git: the
# program's screen is watched from the host's tmux, since the chroot has no terminal
# multiplexer until make test installs one.
#
# What a fresh machine on this network would have is carried in, and no more:
# - the host's apt sources (/etc/apt/sources.list, /etc/apt/sources.list.d/*.list|*.sources)
#   and its apt.conf files that set Acquire:: options (proxies, Check-Valid-Until);
# - the host's local certificate authorities (/usr/local/share/ca-certificates/), added to
#   the chroot's store with update-ca-certificates: where the way out re-signs TLS, npm ci
#   (playwright-core from the npm registry) fails without them;
# - the proxy and certificate variables of the environment (http_proxy and the like,
#   NODE_EXTRA_CA_CERTS, npm_config_*), when set, through su's whitelist; a file that one
#   names is copied in if the chroot lacks it;
# - /etc/resolv.conf, for the mirror's and the registry's names.
# The chroot's /proc, /sys (read-only), /dev/pts (a new instance), /dev/ptmx and /dev/shm
# (chromium's shared memory) are mounted in a mount namespace of each command's own
# (unshare -m, private propagation): they vanish with the command and never show on the host,
# so removing a chroot cannot reach the host's /dev. /dev's nodes are mmdebstrap's.
#
# FRESH_CHECK_DIR: where the chroots and logs go (default /var/tmp); the logs stay there,
# the chroots are removed unless FRESH_CHECK_KEEP=1. FRESH_CHECK_RUN_LIMIT: seconds make run
# may take to the first screen (default 3600); FRESH_CHECK_SOURCES: other apt source files.
set -euo pipefail

self=$(readlink -f "$0")

# --enter DIR COMMAND...: in a new mount namespace already (see enter below), mounts what a
# running system has and runs COMMAND chrooted in DIR.
if [ "${1:-}" = --enter ]; then
  dir=$2
  shift 2
  mount -t proc proc "$dir/proc"
  mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$dir/sys"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$dir/dev/pts"
  mount --bind "$dir/dev/pts/ptmx" "$dir/dev/ptmx"
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$dir/dev/shm"
  exec chroot "$dir" "$@"
fi

# --enter-run DIR USER [-w LIST]: the make run of check_user, in the pane.
if [ "${1:-}" = --enter-run ]; then
  dir=$2 who=$3
  shift 3
  exec unshare -m --propagation private bash "$self" --enter "$dir" \
    su --pty "$@" - "$who" -c 'cd postmachine && make run'
fi

which=${1:-both}
case "$which" in
  root) users=(root) ;;
  user) users=(user) ;;
  both) users=(root user) ;;
  *) echo "usage: fresh_check.sh [root|user|both]" >&2; exit 2 ;;
esac
[ "$(id -u)" -eq 0 ] || { echo "fresh_check.sh: needs root (chroots, mounts)" >&2; exit 2; }
# The host's own tools, installed when missing (unshare and chroot are essential's).
declare -A package_of=([mmdebstrap]=mmdebstrap [tmux]=tmux [git]=git)
missing=()
for tool in "${!package_of[@]}"; do
  command -v "$tool" >/dev/null || missing+=("${package_of[$tool]}")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "fresh_check.sh: installing on the host: ${missing[*]}"
  apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null ||
    { echo "fresh_check.sh: could not install ${missing[*]}" >&2; exit 2; }
fi

repo=$(git -C "$(dirname "$self")/.." rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse HEAD)
# shellcheck disable=SC1091
. /etc/os-release
suite=${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}
base=${FRESH_CHECK_DIR:-/var/tmp}
mkdir -p "$base"
base=$(readlink -f "$base")
run_limit=${FRESH_CHECK_RUN_LIMIT:-3600}
logs=$(mktemp -d "$base/postmachine-fresh-logs.XXXXXX")

# The host's sources of packages, as apt reads them.
sources=()
if [ -n "${FRESH_CHECK_SOURCES:-}" ]; then
  read -r -a sources <<<"$FRESH_CHECK_SOURCES"
else
  if [ -f /etc/apt/sources.list ] && grep -qE '^[[:space:]]*deb' /etc/apt/sources.list; then
    sources+=(/etc/apt/sources.list)
  fi
  for file in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sources+=("$file")
  done
fi
[ ${#sources[@]} -gt 0 ] || { echo "fresh_check.sh: no apt sources on the host" >&2; exit 2; }
aptopts=()
for file in /etc/apt/apt.conf /etc/apt/apt.conf.d/*; do
  [ -f "$file" ] && grep -qE '^[[:space:]]*Acquire' "$file" && aptopts+=(--aptopt="$file")
done
# The environment apt and npm need to get out, when the host has it.
passed=()
for name in http_proxy https_proxy no_proxy all_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY ALL_PROXY \
  NODE_EXTRA_CA_CERTS $(compgen -e | grep '^npm_config_' || true); do
  [ -n "${!name:-}" ] && passed+=("$name")
done
whitelist=()
[ ${#passed[@]} -eq 0 ] || whitelist=(-w "$(IFS=,; echo "${passed[*]}")")

tmux_socket=postmachine-fresh-$$
chroots=()
cleanup() {
  tmux -L "$tmux_socket" kill-server 2>/dev/null || true
  local dir
  for dir in "${chroots[@]}"; do remove_chroot "$dir"; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Ends what still runs inside DIR (all of it started here), then removes DIR, but only when
# nothing is mounted under it.
remove_chroot() {
  local dir=$1 proc pids=()
  [ -d "$dir" ] || return 0
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/root" 2>/dev/null)" = "$dir" ] && pids+=("${proc#/proc/}")
  done
  if [ ${#pids[@]} -gt 0 ]; then
    kill "${pids[@]}" 2>/dev/null || true
    sleep 2
    kill -9 "${pids[@]}" 2>/dev/null || true
  fi
  if [ "${FRESH_CHECK_KEEP:-0}" = 1 ]; then
    echo "kept $dir"
    return 0
  fi
  if findmnt -rn -o TARGET | grep -qF "$dir"; then
    echo "fresh_check.sh: something is mounted under $dir; not removing it" >&2
    return 1
  fi
  rm -rf --one-file-system "$dir"
}

enter() {
  local dir=$1
  shift
  unshare -m --propagation private bash "$self" --enter "$dir" "$@"
}

# Installed packages with their installed size (KiB).
packages() { chroot "$1" dpkg-query -W -f '${Package}:${Architecture} ${Installed-Size}\n' | LC_ALL=C sort; }
debs() {
  (cd "$1/var/cache/apt/archives" && find . -maxdepth 1 -name '*.deb' -printf '%f %s\n') |
    LC_ALL=C sort
}

# What apt installed between two package lists and two lists of downloaded .deb files:
# "N packages, D MB downloaded, I MB installed".
installed() {
  local count size download
  local LC_ALL=C
  count=$(comm -13 "$1" "$2" | wc -l)
  size=$(comm -13 <(cut -d' ' -f1 "$1") <(cut -d' ' -f1 "$2") | join - "$2" |
    awk '{ s += $2 } END { printf "%.0f", s / 1024 }')
  download=$(comm -13 "$3" "$4" | awk '{ s += $2 } END { printf "%.0f", s / 1048576 }')
  echo "$count packages, $download MB downloaded, $size MB installed"
}

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", b - a }'; }

results=()
failed=0
check_user() {
  local who=$1 dir home log t0 t1 rc screen
  dir=$(mktemp -d "$base/postmachine-fresh-$who.XXXXXX")
  chroots+=("$dir")
  log=$logs/$who
  echo "== $who: bootstrapping $suite into $dir"
  t0=$(now)
  mmdebstrap --variant=minbase --include=git,make,sudo,ca-certificates "${aptopts[@]}" \
    "$suite" "$dir" "${sources[@]}" >"$log-mmdebstrap.log" 2>&1 ||
    { tail -n 30 "$log-mmdebstrap.log"; return 1; }
  echo "   mmdebstrap: $(seconds "$t0" "$(now)") s"

  cp /etc/resolv.conf "$dir/etc/resolv.conf"
  [ -f "$dir/etc/hosts" ] || printf '127.0.0.1\tlocalhost\n::1\tlocalhost\n' >"$dir/etc/hosts"
  if compgen -G '/usr/local/share/ca-certificates/*' >/dev/null; then
    cp -r /usr/local/share/ca-certificates/. "$dir/usr/local/share/ca-certificates/"
    chroot "$dir" update-ca-certificates >"$log-certificates.log" 2>&1
  fi
  local name value
  for name in "${passed[@]}"; do
    value=${!name}
    if [[ "$value" == /* ]] && [ -f "$value" ] && ! [ -e "$dir$value" ]; then
      mkdir -p "$dir$(dirname "$value")" && cp "$value" "$dir$value"
    fi
  done
  if [ "$who" = root ]; then
    home=/root
  else
    chroot "$dir" useradd -m -s /bin/bash "$who"
    echo "$who ALL=(ALL) NOPASSWD: ALL" >"$dir/etc/sudoers.d/$who"
    chmod 0440 "$dir/etc/sudoers.d/$who"
    home=/home/$who
  fi
  git clone -q "$repo" "$dir$home/postmachine"
  git -C "$dir$home/postmachine" -c advice.detachedHead=false checkout -q "$commit"
  chroot "$dir" chown -R "$who:" "$home/postmachine"

  packages "$dir" >"$log-packages-0"
  debs "$dir" >"$log-debs-0"

  # make run on a pseudo-terminal of the host's tmux, every byte of it logged; the clock
  # starts when the command is let go.
  echo "== $who: make run"
  rm -f "$log-run.go" "$log-run.rc"
  tmux -L "$tmux_socket" -f /dev/null new-session -d -s "$who" -x 100 -y 30 \
    "while ! [ -e '$log-run.go' ]; do sleep 0.1; done; \
     bash '$self' --enter-run '$dir' '$who' ${whitelist[*]@Q}; echo \$? >'$log-run.rc'"
  tmux -L "$tmux_socket" pipe-pane -t "$who" -o "cat >>'$log-run.log'"
  t0=$(now)
  touch "$log-run.go"
  screen=false
  while :; do
    if tmux -L "$tmux_socket" capture-pane -p -t "$who" 2>/dev/null | grep -q 'нажмите ESC'; then
      screen=true
      break
    fi
    [ -e "$log-run.rc" ] && break
    if [ "$(seconds "$t0" "$(now)")" -gt "$run_limit" ]; then break; fi
    sleep 0.5
  done
  t1=$(now)
  tmux -L "$tmux_socket" capture-pane -p -t "$who" >"$log-run.screen" 2>/dev/null || true
  if $screen; then
    local run_time
    run_time=$(seconds "$t0" "$t1")
    echo "   first screen after $run_time s"
    tmux -L "$tmux_socket" send-keys -t "$who" Escape
    sleep 1
    tmux -L "$tmux_socket" send-keys -t "$who" Escape
    local waited=0
    while ! [ -e "$log-run.rc" ] && [ $waited -lt 60 ]; do sleep 1; waited=$((waited + 1)); done
  fi
  rc=$(cat "$log-run.rc" 2>/dev/null || echo none)
  tmux -L "$tmux_socket" kill-session -t "$who" 2>/dev/null || true
  if ! $screen || [ "$rc" != 0 ]; then
    echo "   make run failed (first screen: $screen, exit status: $rc); its output:"
    sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$log-run.log" | tail -n 40
    results+=("$who: make run FAILED (first screen: $screen, exit status $rc)")
    return 1
  fi
  packages "$dir" >"$log-packages-1"
  debs "$dir" >"$log-debs-1"
  results+=("$who: make run to the first screen $run_time s; apt: $(installed \
    "$log-packages-0" "$log-packages-1" "$log-debs-0" "$log-debs-1")")

  echo "== $who: make test (log: $log-test.log)"
  t0=$(now)
  rc=0
  enter "$dir" su "${whitelist[@]}" - "$who" -c 'cd postmachine && make test' \
    </dev/null >"$log-test.log" 2>&1 || rc=$?
  t1=$(now)
  local test_time
  test_time=$(seconds "$t0" "$t1")
  packages "$dir" >"$log-packages-2"
  debs "$dir" >"$log-debs-2"
  local apt_test
  apt_test=$(installed "$log-packages-1" "$log-packages-2" "$log-debs-1" "$log-debs-2")
  grep -A 30 '^== time of each stage' "$log-test.log" || true
  if [ $rc -ne 0 ]; then
    echo "   make test failed (exit status $rc) after $test_time s; the end of its log:"
    tail -n 60 "$log-test.log"
    results+=("$who: make test FAILED after $test_time s (exit status $rc); apt: $apt_test")
    return 1
  fi
  results+=("$who: make test $test_time s; apt: $apt_test")
  # What each `Need to get` and `After this operation` of apt said, for comparison.
  grep -ahE 'Need to get|After this operation' "$log-run.log" "$log-test.log" |
    sed 's/\x1b\[[0-9;?]*[A-Za-z]//g; s/^/   apt said: /' || true
}

echo "fresh_check.sh: $PRETTY_NAME, commit $commit, $(nproc) cores; logs in $logs"
for who in "${users[@]}"; do
  if ! check_user "$who"; then failed=1; fi
  remove_chroot "${chroots[-1]}" || failed=1
  chroots=("${chroots[@]:0:${#chroots[@]}-1}")
done

echo "== fresh_check.sh: $PRETTY_NAME, commit ${commit:0:12}, $(nproc) cores"
for line in "${results[@]}"; do echo "  $line"; done
exit $failed
