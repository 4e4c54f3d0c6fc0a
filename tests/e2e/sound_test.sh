#!/usr/bin/env bash
# The terminal build sounds its tones on the sound device: ALSA's default device is pointed
# at its file plugin, and the editor's refusal must leave 0.2 s of 1500 Hz in the file.
. "$(dirname "$0")/tmux_lib.sh"

raw="$E2E_DIR/tone.raw"
cat >"$E2E_DIR/asound.conf" <<CONF
pcm.null { type null }
pcm.!default { type file slave.pcm "null" file "$raw" format "raw" }
CONF
PROGRAM_ENV="-u SSH_CONNECTION -u SSH_CLIENT -u SSH_TTY ALSA_CONFIG_PATH=$E2E_DIR/asound.conf"
start_at_main_menu "$(realpath "$1")"
send Enter
wait_for " РЕЖИМЫ РАБОТЫ:"
send Down Enter
wait_for "Поставить метку"
send Up  # an erase on an empty cell: refused
wait_for " ERROR "
expect_row 1 "                                      ▼"
send Escape Escape Escape
[ "$(wait_exit)" = 0 ] || fail "no clean end"

# 16-bit samples at 48 kHz: count the loud ones and the sign changes among them.
read -r loud crossings < <(od -An -v -td2 -w2 "$raw" | awk '
  { s = $1; if (s > 3000 || s < -3000) loud++
    if ((s < 0) != (last < 0)) crossings++; last = s }
  END { print loud + 0, crossings + 0 }')
ms=$(awk -v n="$(($(stat -c %s "$raw") / 2))" 'BEGIN { printf "%d", n / 48 }')
hz=$(awk -v c="$crossings" -v m="$ms" 'BEGIN { printf "%d", m ? c / 2 / (m / 1000) : 0 }')
echo "recorded $ms ms, about $hz Hz"
[ "$ms" -ge 190 ] && [ "$ms" -le 215 ] || fail "the tone lasted $ms ms, not 200"
[ "$hz" -ge 1485 ] && [ "$hz" -le 1515 ] || fail "the tone was $hz Hz, not 1500"
[ "$loud" -gt 5000 ] || fail "the tone was too quiet"
echo "1 passed, 0 failed"
