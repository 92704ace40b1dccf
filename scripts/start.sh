#!/usr/bin/env bash
# Builds Teldora and starts it; arguments are passed on as its command line.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" "$root/build"
exec "$root/build/bin/teldora" "$@"
