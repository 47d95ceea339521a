#!/usr/bin/env bash
# Fails when a C++ file of the tree is not as clang-format (version 14, the repository's
# .clang-format) would write it, and names the files. Apply it with: clang-format-14 -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."

format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "check-format.sh: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files() { git ls-files -z '*.cpp' '*.h'; }
else
  files() { find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0; }
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! files | xargs -0 "$format" --dry-run --Werror 2>"$report"; then
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$report" | cut -d: -f1 | sort -u |
    sed 's/^/not formatted: /' >&2
  exit 1
fi
echo "Every C++ file is formatted."
