#!/usr/bin/env bash
# Install what is missing, build, and start the program in work/ on the
# embedded SQLite database (created there on first start).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
VLM_BUILD_TARGET=velmora "$root/scripts/setup.sh" all
mkdir -p "$root/work"
cd "$root/work"
exec "${VLM_BUILD_DIR:-$root/build}/app/velmora" "$@"
