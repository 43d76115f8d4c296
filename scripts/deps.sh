#!/usr/bin/env bash
# Installs the Debian packages vortanx needs to build, test and run, when they are missing.
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config libncurses-dev libpng-dev zlib1g-dev libgtest-dev
          libgmock-dev libbenchmark-dev tmux console-setup-linux libcairo2-dev fontconfig
          fonts-dejavu-core libcli11-dev
          pybind11-dev python3-dev python3-numpy python3-pytest python3-nbclient python3-nbformat
          python3-ipykernel python3-matplotlib python3-scipy python3-pandas
          xvfb xterm mlterm xfonts-base xdotool imagemagick
          slurm-wlm munge parallel clang-format libsundials-dev libeigen3-dev
          man-db dpkg-dev python3-setuptools python3-pip python3-venv zsh libdeflate-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
