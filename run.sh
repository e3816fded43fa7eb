#!/usr/bin/env bash
# Installs what is missing, builds an editor optimised for this machine and starts it from the
# project folder, which holds shaders/ and resource/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install_deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_NATIVE=ON -DQV_TESTS=OFF >/dev/null
cmake --build build-release -j "$(nproc)" --target quorval
export QT_XCB_GL_INTEGRATION="${QT_XCB_GL_INTEGRATION:-xcb_glx}"
exec ./build-release/quorval "$@"
