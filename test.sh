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

# Every fuzz target still links (VLM_FUZZ_CHECK=0 skips the check).
if [ "${VLM_FUZZ_CHECK:-1}" = 1 ]; then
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

if [ -z "${VLM_TEST_PG:-}" ] && [ -x "$pg_bin/initdb" ]; then
  pg_dir="$(mktemp -d /tmp/vlm-pg.XXXXXX)"
  chmod 755 "$pg_dir"
  [ "$(id -u)" -eq 0 ] && chown "$pg_user" "$pg_dir"
  port=$(( 20000 + RANDOM % 20000 ))
  as_pg "$pg_bin/initdb" -D "$pg_dir/data" -U "$pg_user" --auth=trust -E UTF8 --locale=C.UTF-8 >"$pg_dir/initdb.log" 2>&1 \
    || as_pg "$pg_bin/initdb" -D "$pg_dir/data" -U "$pg_user" --auth=trust -E UTF8 >"$pg_dir/initdb.log" 2>&1
  as_pg "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $pg_dir -c fsync=off -c max_connections=200" start >/dev/null
  export VLM_TEST_PG="host=127.0.0.1 port=$port user=$pg_user dbname=postgres"
  echo "PostgreSQL test server on 127.0.0.1:$port"
fi

cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
