#!/usr/bin/env bash
# Sets up, builds and runs every test. Tests that need X11 get a private Xvfb with openbox.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}

cleanup() { [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" "${WM_PID:-}" 2>/dev/null || true; }
trap cleanup EXIT
if command -v Xvfb >/dev/null; then
  for n in $(seq 90 120); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & XVFB_PID=$!
    for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
    export TOOLBOX_X11_DISPLAY=:$n
    DISPLAY=:$n openbox >/dev/null 2>&1 & WM_PID=$!
    break
  done
fi
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 300
