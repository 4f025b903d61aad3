#!/bin/sh
# The first command on a new machine: `./tanglehop.sh play`, `./tanglehop.sh test` or
# `./tanglehop.sh web` (as root or with sudo). It installs what the project needs, make included
# (scripts/setup.sh), then runs the Makefile target of the same name; with make present,
# `make play` is the same.
set -eu
cd "$(dirname "$0")"
if [ $# -eq 0 ]; then
    echo "usage: ./tanglehop.sh play|test|web|serve|bench|format   (targets of the Makefile)" >&2
    exit 2
fi
command -v make >/dev/null 2>&1 || ./scripts/setup.sh
exec make "$@"
