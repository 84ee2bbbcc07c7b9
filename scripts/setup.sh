#!/usr/bin/env bash
# Installs what building, running and testing VELKORN needs on Debian 12.
set -euo pipefail
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

packages=(
    build-essential cmake pkg-config
    libgtest-dev          # unit tests
    libasound2-dev        # the beeper's sound through ALSA
    tmux                  # real-terminal tests
    faketime              # moving the clock on in real-terminal tests
    alsa-utils            # aplay and friends for the audio tests' device configuration
)
if [ -n "${VELKORN_SETUP_EXTRA:-}" ]; then
    # shellcheck disable=SC2206
    packages+=(${VELKORN_SETUP_EXTRA})
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update -q
    "${as_root[@]}" apt-get install -y -q "${missing[@]}"
fi
