#!/usr/bin/env bash
# Sets up, builds and starts the program from its run folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec "${BUILD_DIR:-build}/run/墨舟编程助手" "$@"
