#!/usr/bin/env bash
# Installs what is missing, builds the tests with ASan/UBSan and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install_deps.sh
jobs="$(nproc)"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" >/dev/null
cmake --build build-test -j "$jobs"
cd build-test
ctest_cmd=(ctest -j "$jobs" --output-on-failure --timeout 300)
if [[ -z "${DISPLAY:-}" ]]; then
  xvfb-run -a -s "-screen 0 1600x1200x24" "${ctest_cmd[@]}"
else
  "${ctest_cmd[@]}"
fi
