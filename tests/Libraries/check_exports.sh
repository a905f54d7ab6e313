#!/usr/bin/env bash
# Checks that each shared library exports exactly the functions its public header declares: no
# other symbol (data, type information, template instances) and no declared function missing.
#   check_exports.sh LIBRARY HEADER [LIBRARY HEADER]...
set -euo pipefail
failed=0
while [ $# -ge 2 ]; do
  library=$1 header=$2
  shift 2
  declared=$(sed -nE 's/^VEXA_[A-Z_]+_API [^(]*\b(Vexa[A-Za-z0-9_]*)[[:space:]]*\(.*/\1/p' "$header" | sort -u)
  if [ -z "$declared" ]; then
    echo "$header declares no export"
    failed=1
    continue
  fi
  exported=$(nm -D --defined-only "$library" | awk '{ print $NF " " $(NF-1) }' | sort)
  extra=$(echo "$exported" | awk '$2 != "T" { print; next } { print $1 }' | grep -vxF -f <(echo "$declared") || true)
  missing=$(echo "$declared" | grep -vxF -f <(echo "$exported" | awk '$2 == "T" { print $1 }') || true)
  if [ -n "$extra" ]; then
    echo "$(basename "$library") exports what its header does not declare:"
    echo "$extra" | sed 's/^/  /'
    failed=1
  fi
  if [ -n "$missing" ]; then
    echo "$(basename "$library") lacks functions its header declares:"
    echo "$missing" | sed 's/^/  /'
    failed=1
  fi
  [ -n "$extra$missing" ] || echo "$(basename "$library"): $(echo "$declared" | wc -l) functions, nothing else"
done
exit $failed
