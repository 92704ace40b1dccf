#!/usr/bin/env bash
# Makes the screenshots in docs/screenshots/: Teldora's screens at 480 x 800
# at 192 dpi on a made-up address book, headless through the script driver.
# Run it after a build (scripts/start.sh or scripts/test.sh) when the look
# changes; it writes nothing else outside a temporary folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=$root/build/bin
out=$root/docs/screenshots
[[ -x "$bin/teldora" ]] || { echo "build Teldora first (scripts/start.sh)" >&2; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run TMPDIR=$home/tmp
mkdir -p "$XDG_RUNTIME_DIR" "$TMPDIR" "$out"
chmod 700 "$XDG_RUNTIME_DIR"
"$bin/teldora-demo-data" "$XDG_DATA_HOME/teldora/contacts" --contacts 150 \
  --database "$XDG_DATA_HOME/calls/records.db" --calls 80 >/dev/null
# A few starred contacts for the favourites tab.
"$bin/teldora-contacts" list | awk -F'\t' 'NR % 6 == 1 && NR < 40 { print $1 }' |
  while read -r id; do "$bin/teldora-contacts" favorite "$id"; done

shoot() {  # SKIN SCRIPT
  mkdir -p "$XDG_CONFIG_HOME/teldora"
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quarn\\Teldora]\n"Skin"="%s"\n' "$1" \
    > "$XDG_CONFIG_HOME/teldora/registry.reg"
  printf '%b' "$2" > "$home/script.txt"
  TELDORA_SCREEN=480x800@192 TELDORA_SCRIPT=$home/script.txt "$bin/teldora" >/dev/null
}

shoot default "idle\nshot $out/contacts.png\nkey 5\nkey 6\nkey 4\nidle\nshot $out/keypad.png\n"
shoot default "idle\ncmdline favorites\nidle\nshot $out/favorites.png\nkey SOFT_LEFT\nidle\nshot $out/menu.png\n"
shoot default "idle\ncmdline recents\nidle\nshot $out/recents.png\n"
shoot night "idle\nshot $out/contacts-night.png\n"
# A contact's card, then the same card in edit mode (the soft key toggles it).
shoot default "idle\nkey Down\nkey Down\nkey Down\nkey Enter\nidle\nshot $out/card.png\nkey SOFT_LEFT\nidle\nshot $out/card-edit.png\n"
shoot night "idle\nkey Down\nkey Down\nkey Down\nkey Enter\nidle\nshot $out/card-night.png\n"
echo "screenshots in $out"
