#!/usr/bin/env bash
# Configures the libFuzzer build with clang in its own build folder and links
# every fuzz target (vlm_fuzz_*) with the libraries they need, running none
# of them: a target that stops compiling or linking fails here.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${VLM_FUZZ_BUILD_DIR:-$root/build-fuzz}"

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

if [ ! -f "$dir/build.ninja" ]; then
  # Warnings are gcc's business in the main build; this one is about linking.
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DVLM_FUZZ=ON -DVLM_WERROR=OFF >/dev/null
else
  cmake "$dir" >/dev/null
fi

mapfile -t targets < <(ninja -C "$dir" -t targets | sed -n 's/^\(vlm_fuzz_[A-Za-z0-9_]*\): phony$/\1/p' \
  | grep -v -e '_autogen' -e '^vlm_fuzz_platform$' | sort -u)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz-link-check: no fuzz targets configured in $dir" >&2
  exit 1
fi
echo "fuzz-link-check: linking ${#targets[@]} fuzz targets in $dir"
cmake --build "$dir" -j "${VLM_FUZZ_JOBS:-$(nproc)}" --target "${targets[@]}"
