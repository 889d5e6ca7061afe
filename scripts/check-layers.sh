#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer. The folders of src/ are layers,
# listed here from the bottom; a folder may include its own layer and those below it.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(
  "core math"
  "parser"
  "geometry"
  "render"
  "scene"
  "world"
  "gui"
  "voxel"
  "building"
  "models"
  "exchange"
  "script"
  "app"
  "editor"
)

declare -A level
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do level[$folder]=$i; done
done

status=0
for dir in src/*/; do
  folder=$(basename "$dir")
  if [ -z "${level[$folder]:-}" ]; then
    echo "src/$folder is in no layer: add it to scripts/check-layers.sh and the README"
    status=1
  fi
done

while IFS=: read -r file line include; do
  folder=${file#src/}
  folder=${folder%%/*}
  target=${include#*\"}
  target=${target%%/*}
  [ -n "${level[$target]:-}" ] || continue
  if [ "${level[$target]}" -gt "${level[$folder]:-0}" ]; then
    echo "$file:$line: $folder includes $target, a higher layer: $include"
    status=1
  fi
done < <(grep -rn --include='*.h' --include='*.cpp' '^#include "' src)

[ "$status" -eq 0 ] && echo "layers: every include looks down"
exit "$status"
