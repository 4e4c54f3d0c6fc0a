#!/usr/bin/env bash
# What `postmachine --version` tells a user is the version the project's build declares.
set -euo pipefail
bin=$1
declared=$(sed -n 's/^project(postmachine VERSION \([0-9.]*\) .*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
[ -n "$declared" ] || { echo "FAIL: no version in CMakeLists.txt" >&2; exit 1; }
said=$("$bin" --version)
[ "$said" = "postmachine $declared" ] || { echo "FAIL: --version says '$said', the build declares $declared" >&2; exit 1; }
echo "1 passed, 0 failed"
