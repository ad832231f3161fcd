#!/usr/bin/env bash
# Builds the converter and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ ! -x build/bin/VideoConverter ]; then
  echo "The program does not start yet: only the base libraries are built." >&2
  exit 1
fi
exec build/bin/VideoConverter "$@"
