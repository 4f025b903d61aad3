#!/usr/bin/env bash
# Formats every C++ source of the project with the repository's .clang-format, or with --check
# only reports the files that differ from it and fails on any.
set -euo pipefail
cd "$(dirname "$0")/.."
folders=()
for folder in engine game quillmoor corvantis apps tools tests bench; do
  [ -d "$folder" ] && folders+=("$folder")
done
mapfile -d '' files < <(find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run -Werror "${files[@]}"
  echo "format: ${#files[@]} files match .clang-format"
else
  clang-format -i "${files[@]}"
fi
