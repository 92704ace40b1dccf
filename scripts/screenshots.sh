#!/usr/bin/env bash
# Makes the screenshots in docs/screenshots/: every screen of Teldora in both
# skins, on a phone held upright (480 x 800 at 192 dpi) and turned (800 x 480
# at 192 dpi) and on a desktop (1280 x 800 at 96 dpi), over a made-up address
# book, headless through the script driver. The main ones, which the README
# and the metainfo show, are the upright phone's (contacts.png, keypad.png,
# ...); docs/screenshots/gallery/ holds all of them, and docs/screenshots.md
# shows them. Run it after a build (scripts/start.sh or scripts/test.sh)
# when the look changes; it writes nothing else outside a temporary folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=$root/build/bin
out=$root/docs/screenshots
gallery=$out/gallery
[[ -x "$bin/teldora" ]] || { echo "build Teldora first (scripts/start.sh)" >&2; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run TMPDIR=$home/tmp
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES LC_TIME TELDORA_VIDEO
mkdir -p "$XDG_RUNTIME_DIR" "$TMPDIR" "$out" "$gallery"
chmod 700 "$XDG_RUNTIME_DIR"
"$bin/teldora-demo-data" "$XDG_DATA_HOME/teldora/contacts" --contacts 150 \
  --database "$XDG_DATA_HOME/calls/records.db" --calls 80 >/dev/null
# A few starred contacts for the favourites tab.
"$bin/teldora-contacts" list | awk -F'\t' 'NR % 6 == 1 && NR < 40 { print $1 }' |
  while read -r id; do "$bin/teldora-contacts" favorite "$id"; done
# No contact has this number: it asks whether to save it, and where.
unknown=+4930999888777

skin=default size=480x800@192
run() {  # SCRIPT: runs it on the current skin and size; its output in $home/out.txt
  mkdir -p "$XDG_CONFIG_HOME/teldora"
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quarn\\Teldora]\n"Skin"="%s"\n' "$skin" \
    > "$XDG_CONFIG_HOME/teldora/registry.reg"
  printf '%b' "$1" > "$home/script.txt"
  TELDORA_SCREEN=$size TELDORA_SCRIPT=$home/script.txt "$bin/teldora" > "$home/out.txt"
}
shoot() {  # FILE SCRIPT: the screen at the end of SCRIPT, as FILE
  run "$2shot $1\n"
}
# The middle of the first text with this id and text that SCRIPT leaves on the screen.
where() {  # SCRIPT ID TEXT
  run "$1texts\n"
  awk -F'\t' -v id="$2" -v text="$3" '$1 == id && $3 == text { split($2, r, " "); print int(r[1] + r[3] / 2), int(r[2] + r[4] / 2); exit }' \
    "$home/out.txt"
}
# The top of the first text with this id.
top_of() {  # SCRIPT ID
  run "$1texts\n"
  awk -F'\t' -v id="$2" '$1 == id { split($2, r, " "); print r[2]; exit }' "$home/out.txt"
}
# The top screen's node at the end of SCRIPT.
screen_after() {
  run "$1dump\n"
  head -1 "$home/out.txt" | sed 's/^{\([^}]*\)}.*/\1/'
}

# Every screen at the current size and skin, into the gallery as NAME-SCREEN.png.
screens() {  # NAME
  local name=$1 width height dpi scale
  width=${size%%x*} height=${size#*x} height=${height%@*} dpi=${size#*@}
  scale=$((dpi / 96))
  local g=$gallery/$name
  shoot "$g-contacts.png" "idle\n"
  shoot "$g-keypad.png" "idle\nkey 5\nkey 6\nkey 4\nidle\n"
  shoot "$g-favorites.png" "idle\ncmdline favorites\nidle\n"
  shoot "$g-menu.png" "idle\nkey SOFT_LEFT\nidle\n"
  shoot "$g-recents.png" "idle\ncmdline recents\nidle\n"
  local card="idle\nkey Down\nkey Down\nkey Down\nkey Enter\nidle\n"
  shoot "$g-card.png" "$card"
  local edit="${card}key SOFT_LEFT\nidle\n"
  shoot "$g-card-edit.png" "$edit"
  # The pencil at the right end of the head opens the name editor.
  local first
  first=$(top_of "$edit" firstname)
  shoot "$g-edit-name.png" "${edit}tap $((width - 20 * scale)) $((first + 10 * scale))\nidle\n"
  # A field's row opens its editor.
  local field
  field=$(run "${edit}texts\n" && awk -F'\t' '$1 == "big" { split($2, r, " "); print int(r[1] + r[3] / 2), int(r[2] + r[4] / 2); exit }' "$home/out.txt")
  shoot "$g-edit-field.png" "${edit}tap $field\nidle\n"
  # The card's last row, dragged into view, adds a field.
  local x=$((width / 2)) end
  end="${edit}down $x $((height * 9 / 10))\nmove $x $((height * 6 / 10))\nmove $x $((height * 3 / 10))\nmove $x $((height / 10))\nup $x $((height / 10))\nwait 1500\nidle\n"
  local add
  add=$(where "$end" "#text" "Add a field")
  [[ -n $add ]] || { echo "no \"Add a field\" on the card at $size" >&2; exit 1; }
  shoot "$g-choose-field.png" "${end}tap $add\nidle\n"
  # The contact selector, for a number to save into an existing contact:
  # the second entry of the menu an unknown number opens (the menu's texts
  # follow its caption).
  local asked="idle\ncmdline open:$unknown\nidle\n" existing
  existing=$(run "${asked}texts\n" && awk -F'\t' '$1 == "caption" { menu = 1 } menu && $1 == "#text" { if (++n == 2) { split($2, r, " "); print int(r[1] + r[3] / 2), int(r[2] + r[4] / 2); exit } }' "$home/out.txt")
  if [[ -n $existing && $(screen_after "${asked}tap $existing\nidle\n") == ContactSelectorForm ]]; then
    shoot "$g-selector.png" "${asked}tap $existing\nidle\n"
  else
    echo "the contact selector is not reached from an unknown number's menu; no $name-selector.png" >&2
    rm -f "$g-selector.png"
  fi
}

for size in 480x800@192 800x480@192 1280x800@96; do
  case $size in
  480x800@192) form=phone ;;
  800x480@192) form=landscape ;;
  *) form=desktop ;;
  esac
  for skin in default night; do
    label=daylight
    [[ $skin == night ]] && label=night
    screens "$form-$label"
  done
done

# The main ones, as the README and the metainfo name them.
for screen in contacts keypad recents card card-edit; do
  cp "$gallery/phone-daylight-$screen.png" "$out/$screen.png"
done
cp "$gallery/phone-night-contacts.png" "$out/contacts-night.png"
cp "$gallery/phone-night-card.png" "$out/card-night.png"
# The starred contacts with the menu open over them.
skin=default size=480x800@192
shoot "$out/favorites.png" "idle\ncmdline favorites\nidle\n"
shoot "$out/menu.png" "idle\ncmdline favorites\nidle\nkey SOFT_LEFT\nidle\n"

# The gallery's page, of the shots there are.
{
  echo "# Screenshots"
  echo
  echo "Every screen of Teldora in both shipped skins, Daylight and Night, at three"
  echo "sizes, over a made-up address book. \`scripts/screenshots.sh\` makes them and"
  echo "this page again after a build; the README shows the main ones."
  for form in "phone|Phone, upright: 480 × 800 at 192 dpi|240" "landscape|Phone, turned: 800 × 480 at 192 dpi|400" \
              "desktop|Desktop window: 1280 × 800 at 96 dpi|400"; do
    IFS='|' read -r name title width <<< "$form"
    printf '\n## %s\n\n| screen | Daylight | Night |\n|---|---|---|\n' "$title"
    for screen in "contacts:Contacts" "keypad:Type-to-find on the keypad" "favorites:Starred" "recents:Recent calls" \
                  "menu:Main menu" "card:Card" "card-edit:Card in edit mode" "edit-name:Name editor" \
                  "edit-field:Field editor" "choose-field:Field chooser" \
                  "selector:Contact selector, saving a number into an existing contact"; do
      IFS=: read -r file caption <<< "$screen"
      [[ -f $gallery/$name-daylight-$file.png && -f $gallery/$name-night-$file.png ]] || continue
      printf '| %s | <img src="screenshots/gallery/%s-daylight-%s.png" width="%s" alt="%s, Daylight"> | <img src="screenshots/gallery/%s-night-%s.png" width="%s" alt="%s, Night"> |\n' \
        "$caption" "$name" "$file" "$width" "$caption" "$name" "$file" "$width" "$caption"
    done
  done
} > "$root/docs/screenshots.md"
echo "screenshots in $out, shown in docs/screenshots.md"
