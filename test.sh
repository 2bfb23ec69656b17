#!/usr/bin/env bash
# Install what is missing, build, start a throw-away PostgreSQL cluster on a
# loopback port and run every test with ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"

# Warnings are errors here as in CI.
export VLM_CMAKE_ARGS="-DVLM_WERROR=ON ${VLM_CMAKE_ARGS:-}"
"$root/scripts/setup.sh" all

# The sources follow .clang-format (VLM_FORMAT_CHECK=0 skips the check).
if [ "${VLM_FORMAT_CHECK:-1}" = 1 ] && git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror) \
    || { echo "Sources differ from .clang-format: run clang-format -i on the files above." >&2; exit 1; }
fi

# The fuzz targets build in the main build as plain programs that replay
# their seeds (ctest's fuzz.* tests). VLM_FUZZ_CHECK=1 also builds them as
# libFuzzer programs with clang in build-fuzz/ (a second compilation).
if [ "${VLM_FUZZ_CHECK:-0}" = 1 ]; then
  "$root/scripts/fuzz-link-check.sh"
fi

build="${VLM_BUILD_DIR:-$root/build}"

pg_bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)"
pg_dir=""
pg_user="$(id -un)"
as_pg() { "$@"; }
if [ "$(id -u)" -eq 0 ]; then
  pg_user=postgres
  as_pg() { runuser -u postgres -- "$@"; }
fi

stop_pg() {
  if [ -n "$pg_dir" ] && [ -f "$pg_dir/data/postmaster.pid" ]; then
    as_pg "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate stop >/dev/null 2>&1 || true
  fi
  [ -n "$pg_dir" ] && rm -rf "$pg_dir"
}
trap stop_pg EXIT

# The cluster lives in memory when there is room: every test copies a
# database of some 800 files and drops it again, which a disk's file system
# makes several times slower. The tests reach it through its Unix socket.
pg_base=/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -gt 4194304 ]; then
  pg_base=/dev/shm
fi

if [ -z "${VLM_TEST_PG:-}" ] && [ -x "$pg_bin/initdb" ]; then
  pg_dir="$(mktemp -d "$pg_base/vlm-pg.XXXXXX")"
  chmod 755 "$pg_dir"
  [ "$(id -u)" -eq 0 ] && chown "$pg_user" "$pg_dir"
  port=$(( 20000 + RANDOM % 20000 ))
  as_pg "$pg_bin/initdb" -D "$pg_dir/data" -U "$pg_user" --auth=trust -E UTF8 --locale=C.UTF-8 >"$pg_dir/initdb.log" 2>&1 \
    || as_pg "$pg_bin/initdb" -D "$pg_dir/data" -U "$pg_user" --auth=trust -E UTF8 >"$pg_dir/initdb.log" 2>&1
  # The server starts a process for every session, and each process's first
  # touch of a memory page is dear on a virtual machine: the server's malloc
  # takes its memory in large pages where the system gives them (ignored
  # elsewhere).
  GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1" \
    as_pg "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $pg_dir -c fsync=off -c max_connections=200" start >/dev/null
  export VLM_TEST_PG="host=$pg_dir port=$port user=$pg_user dbname=postgres"
  echo "PostgreSQL test server on 127.0.0.1:$port and $pg_dir"
fi

cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
