#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole suite twice: with ASan/UBSan (clang,
# build-test/, which also holds the fuzz targets) and as users build the program (GCC, optimised,
# build-rel/). Both suites always run; the script fails when either build or suite does.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install_deps.sh
jobs="$(nproc)"

# name, then the configure options of that build.
build() {
  local dir="$1"
  shift
  echo "== build $dir"
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# The same CTest run in either build, under a virtual display when there is none.
suite() {
  echo "== suite $1"
  local ctest_cmd=(ctest --test-dir "$1" -j "$jobs" --output-on-failure --timeout 300)
  if [[ -z "${DISPLAY:-}" ]]; then
    xvfb-run -a -s "-screen 0 1600x1200x24" "${ctest_cmd[@]}"
  else
    "${ctest_cmd[@]}"
  fi
}

build build-test -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
# Compilers named, so that CC or CXX in the environment cannot make it another build.
build build-rel -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=ON -DQV_NATIVE=OFF \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++

failed=()
suite build-test || failed+=(build-test)
suite build-rel || failed+=(build-rel)
if ((${#failed[@]})); then
  echo "== the suite failed in: ${failed[*]}"
  exit 1
fi
echo "== the suite passed in build-test and build-rel"
