#!/usr/bin/env bash
# Builds Teldora and starts it; arguments are passed on as its command line.
#
# It runs in a demo profile of its own (settings and data inside the build
# folder, with a made-up address book and call history), so that a first
# look never touches your own contacts. TELDORA_PROFILE=own runs it on your
# own settings and contacts instead.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" "$root/build"

if [[ "${TELDORA_PROFILE:-demo}" != own ]]; then
  profile=$root/build/demo
  if [[ ! -d "$profile/data/teldora/contacts" ]]; then
    "$root/build/bin/teldora-demo-data" "$profile/data/teldora/contacts" \
      --contacts 150 --calls 80 --database "$profile/data/calls/records.db" >/dev/null
  fi
  mkdir -p "$profile/config"
  export XDG_CONFIG_HOME=$profile/config XDG_DATA_HOME=$profile/data
fi
exec "$root/build/bin/teldora" "$@"
