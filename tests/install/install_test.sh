#!/usr/bin/env bash
# install_test.sh MODE BUILD_DIR SCRATCH
#   installed_program  install into SCRATCH/prefix; run the installed programs (the
#                      main form, a contact's card)
#   desktop_entry      desktop-file-validate the desktop entry
#   metainfo           appstreamcli validate --no-net the metainfo
#   debian_package     cpack -G DEB into SCRATCH; list the package's files
set -euo pipefail
mode=$1 build=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"

fail() { echo "FAIL: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null || { echo "SKIP: $1 is not installed (package $2)"; exit 77; }; }

# A home of its own, so no test meets the user's contacts or settings.
fresh_home() {
  local home=$1
  rm -rf "$home"
  mkdir -p "$home"/{config,data,run,tmp}
  chmod 700 "$home/run"
  export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    XDG_RUNTIME_DIR=$home/run TMPDIR=$home/tmp
  unset TELDORA_SCREEN TELDORA_VIDEO
}

# The main form as PROGRAM shows it, written to SHOT.
main_form_shot() {
  local program=$1 shot=$2
  printf 'idle\nshot %s\ndump\nquit\n' "$shot" > "$HOME/script.txt"
  TELDORA_SCRIPT=$HOME/script.txt "$program" > "$HOME/out.txt" 2> "$HOME/err.txt" ||
    fail "$program ended with $?: $(cat "$HOME/err.txt")"
  [[ -s $shot ]] || fail "$program wrote no shot"
  # The screen on top is the main form (its dump starts with its node).
  [[ $(head -c 6 "$HOME/out.txt") == "{Main}" ]] || fail "$program shows no main form: $(head -3 "$HOME/out.txt")"
}

# The card of the contact with Anna's number, opened as a later start asks,
# written to SHOT; its texts in $HOME/texts.txt.
card_shot() {
  local program=$1 shot=$2
  printf 'idle\ncmdline open:+46701234567\nidle\nshot %s\ndump\ntexts\nquit\n' "$shot" > "$HOME/script.txt"
  TELDORA_SCRIPT=$HOME/script.txt "$program" > "$HOME/out.txt" 2> "$HOME/err.txt" ||
    fail "$program ended with $?: $(cat "$HOME/err.txt")"
  [[ $(head -c 13 "$HOME/out.txt") == "{ContactForm}" ]] || fail "$program shows no card: $(head -3 "$HOME/out.txt")"
  grep -P '^[^\t{]*\t' "$HOME/out.txt" > "$HOME/texts.txt" || true
}

case $mode in
installed_program)
  prefix=$scratch/prefix
  cmake --install "$build" --prefix "$prefix" > "$scratch/install.log" || fail "cmake --install: $(tail -5 "$scratch/install.log")"
  expected=(
    bin/teldora bin/teldora-contacts bin/teldora-skin
    share/teldora/keyboard.txt share/teldora/english.lng share/teldora/german.lng share/teldora/russian.lng
    share/teldora/help_english.html share/teldora/help_german.html share/teldora/help_russian.html
    share/teldora/help.css
    share/teldora/skins/bin/default.skin share/teldora/skins/bin/night.skin share/teldora/skins/bin/splash.skin
    share/applications/teldora.desktop share/metainfo/org.teldora.Teldora.metainfo.xml
    share/icons/hicolor/scalable/apps/teldora.svg share/man/man1/teldora-contacts.1.gz
    share/man/man1/teldora.1.gz share/man/man1/teldora-skin.1.gz
    share/doc/teldora/copyright share/doc/teldora/changelog.gz
  )
  for f in "${expected[@]}"; do [[ -e $prefix/$f ]] || fail "not installed: $f"; done
  for f in bin/teldora bin/teldora-contacts bin/teldora-skin; do [[ -x $prefix/$f ]] || fail "not executable: $f"; done
  for size in 16 24 32 48 64 128 256 512; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/teldora.png
    [[ -f $png ]] || fail "no ${size}x${size} icon"
    # The PNG's own size, from its header (width and height at bytes 16..23).
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
    [[ $w == "$size" && $h == "$size" ]] || fail "the ${size}x${size} icon is ${w}x${h}"
  done
  # The skins' pictures came along.
  [[ $(find "$prefix/share/teldora/skins/bin" -name '*.bmp' | wc -l) -gt 100 ]] || fail "the skins' pictures are missing"
  # Programs of the build that are not for users stay out.
  for f in teldora-demo-data teldora-gallery; do [[ ! -e $prefix/bin/$f ]] || fail "$f is installed"; done
  for page in teldora teldora-contacts teldora-skin; do
    gzip -t "$prefix/share/man/man1/$page.1.gz" || fail "the manual page $page.1.gz is no gzip file"
  done
  if command -v man >/dev/null; then
    MANWIDTH=80 man -l "$prefix/share/man/man1/teldora-contacts.1.gz" 2>&1 | tr -s ' ' | grep -q 'teldora-contacts - read, change, import and export' ||
      fail "the manual page does not read"
  fi

  # The installed copy must not lean on the build: its data is found under
  # the prefix. Two contacts through the installed tool, then the installed
  # program shows them exactly as the build's program does.
  fresh_home "$scratch/home"
  "$prefix/bin/teldora-contacts" add Anna Lindqvist "" Mobile "+46 70 123 45 67" > /dev/null
  "$prefix/bin/teldora-contacts" add Bert Olsen Acme > /dev/null
  [[ $("$prefix/bin/teldora-contacts" list | cut -f3 | tr '\n' ' ') == "Lindqvist Olsen " ]] ||
    fail "the installed teldora-contacts lists: $("$prefix/bin/teldora-contacts" list)"
  main_form_shot "$prefix/bin/teldora" "$scratch/installed.png"
  grep -q "Gluck" "$HOME/tmp/teldora.txt" 2>/dev/null && fail "the installed program stopped: $(cat "$HOME/tmp/teldora.txt")"
  main_form_shot "$build/bin/teldora" "$scratch/built.png"
  cmp -s "$scratch/installed.png" "$scratch/built.png" || fail "the installed program shows another main form than the build's (see $scratch)"
  # A contact opens from the installed program: her card shows her names
  # and number, as the build's program shows it.
  card_shot "$prefix/bin/teldora" "$scratch/installed-card.png"
  for line in $'firstname\t.*\tAnna' $'lastname\t.*\tLindqvist' $'big\t.*\t+46 70 123 45 67'; do
    grep -q "^$line\$" "$HOME/texts.txt" || fail "the installed program's card lacks ${line//$'\t'/ }: $(cat "$HOME/texts.txt")"
  done
  card_shot "$build/bin/teldora" "$scratch/built-card.png"
  cmp -s "$scratch/installed-card.png" "$scratch/built-card.png" || fail "the installed program shows another card than the build's (see $scratch)"
  # And the list is what differs from an empty address book.
  fresh_home "$scratch/empty-home"
  main_form_shot "$prefix/bin/teldora" "$scratch/empty.png"
  ! cmp -s "$scratch/installed.png" "$scratch/empty.png" || fail "the main form shows no contacts"
  # The skin tool runs from the prefix too, and finds the installed skins sound.
  for skin in default night splash; do
    "$prefix/bin/teldora-skin" check "$prefix/share/teldora/skins/bin/$skin.skin" > "$scratch/check.txt" 2>&1 ||
      fail "teldora-skin check $skin.skin: $(cat "$scratch/check.txt")"
  done
  rm -rf "$scratch"
  ;;
window_app_id)
  # Run by CTest under tests/support/run_under_xvfb.sh.
  [[ -n ${DISPLAY:-} ]] || { echo "SKIP: no X server (package xvfb)"; exit 77; }
  need xdotool xdotool
  need xprop x11-utils
  fresh_home "$scratch/home"
  printf 'wait 4000\nquit\n' > "$HOME/script.txt"
  TELDORA_VIDEO=sdl TELDORA_SCRIPT=$HOME/script.txt "$build/bin/teldora" > "$HOME/out.txt" 2>&1 &
  pid=$!
  window=$(timeout 10 xdotool search --sync --pid "$pid" 2>/dev/null | head -1) || true
  [[ -n $window ]] || { kill "$pid" 2>/dev/null; fail "no window: $(cat "$HOME/out.txt")"; }
  class=$(xprop -id "$window" WM_CLASS)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # WM_CLASS(STRING) = "teldora", "teldora": both the name of the desktop entry.
  [[ $class == 'WM_CLASS(STRING) = "teldora", "teldora"' ]] || fail "the window's class is $class"
  ;;
desktop_entry)
  need desktop-file-validate desktop-file-utils
  out=$(desktop-file-validate "$TELDORA_DESKTOP_ENTRY" 2>&1) || fail "$out"
  [[ -z $out ]] || fail "desktop-file-validate: $out"
  # The application id the window gives the desktop (platform/window_sdl.cpp).
  grep -qx 'StartupWMClass=teldora' "$TELDORA_DESKTOP_ENTRY" || fail "StartupWMClass is not the window's application id"
  grep -q '^X-Purism-FormFactor=.*Mobile;' "$TELDORA_DESKTOP_ENTRY" || fail "Phosh would not show it on phones"
  grep -q '^X-KDE-FormFactor=.*handset;' "$TELDORA_DESKTOP_ENTRY" || fail "Plasma Mobile would not show it on phones"
  ;;
metainfo)
  need appstreamcli appstream
  appstreamcli validate --no-net --explain "$TELDORA_METAINFO" || fail "appstreamcli validate"
  # As installed: the metainfo with the desktop entry and icon it names.
  cmake --install "$build" --prefix "$scratch/tree/usr" > "$scratch/install.log" || fail "cmake --install"
  appstreamcli validate-tree --no-net --explain "$scratch/tree" || fail "appstreamcli validate-tree"
  # Every screenshot it names is one of docs/screenshots/, of the size it says.
  source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  grep -o 'width="[0-9]*" height="[0-9]*">[^<]*/screenshots/[^<]*\.png' "$TELDORA_METAINFO" > "$scratch/shots.txt"
  [[ -s $scratch/shots.txt ]] || fail "the metainfo names no screenshot"
  while read -r shot; do
    file=$source_dir/docs/screenshots/${shot##*/screenshots/}
    [[ -f $file ]] || fail "the metainfo names a screenshot docs/ lacks: ${file#"$source_dir/"}"
    read -r w h < <(od -An -tu1 -j16 -N8 "$file" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
    [[ $shot == "width=\"$w\" height=\"$h\">"* ]] || fail "${file##*/} is ${w}x${h}, the metainfo says ${shot%%>*}"
  done < "$scratch/shots.txt"
  rm -rf "$scratch"
  ;;
debian_package)
  need dpkg-deb dpkg
  need dpkg-shlibdeps dpkg-dev
  (cd "$build" && cpack -G DEB -B "$scratch" > "$scratch/cpack.log" 2>&1) || fail "cpack: $(tail -20 "$scratch/cpack.log")"
  deb=$(ls "$scratch"/teldora_*.deb)
  echo "== $(basename "$deb")"
  dpkg-deb --contents "$deb" | awk '{ print $6 }' | grep -v '/skins/bin/.*/.*\.bmp$' | tee "$scratch/files.txt"
  for f in ./usr/bin/teldora ./usr/bin/teldora-contacts ./usr/bin/teldora-skin ./usr/share/teldora/keyboard.txt \
           ./usr/share/teldora/skins/bin/default.skin ./usr/share/applications/teldora.desktop \
           ./usr/share/metainfo/org.teldora.Teldora.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/teldora.svg \
           ./usr/share/man/man1/teldora-contacts.1.gz ./usr/share/man/man1/teldora.1.gz \
           ./usr/share/doc/teldora/copyright ./usr/share/doc/teldora/changelog.gz; do
    grep -qx "$f" "$scratch/files.txt" || fail "the package lacks $f"
  done
  depends=$(dpkg-deb --field "$deb" Depends)
  echo "== Depends: $depends"
  # Named by dpkg-shlibdeps from the libraries the programs link.
  for lib in libsdl2-2.0-0 libfreetype6 libfontconfig1 libpng16-16 libjpeg62-turbo libsqlite3-0 libicu libc6 libstdc++6; do
    [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
  done
  rm -rf "$scratch/_CPack_Packages"
  ;;
*) fail "unknown mode $mode" ;;
esac
