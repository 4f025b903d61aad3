#!/bin/sh
# Every include of the project's own headers is written from the repository root; one that
# climbs out of its folder ("../game/X.h") or names an absolute path would reach a layer
# behind its include root's back. Lists such lines and fails on any.
# Usage: tests/layers/check-include-paths.sh [repository root]
set -eu
cd "${1:-.}"
folders=""
for folder in engine game quillmoor corvantis apps tools tests bench; do
    [ -d "$folder" ] && folders="$folders $folder"
done
# shellcheck disable=SC2086 # the folder list is meant to split
count=$(find $folders -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \
    -o -name '*.inl' \) | wc -l)
[ "$count" -gt 0 ] || { echo "check-include-paths: no sources found in $(pwd)" >&2; exit 1; }
# shellcheck disable=SC2086
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](/|([^">]*/)?\.\.[/">])' \
    --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.inl' \
    $folders; then
    echo "check-include-paths: write these includes from the repository root" >&2
    exit 1
fi
echo "check-include-paths: $count sources, every include from the repository root"
