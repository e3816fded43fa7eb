#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time from its seed folder, in a scratch
# corpus so that the repository is never written. Any crash, hang or sanitizer
# report makes the run fail; the input that did it is kept next to the corpus.
# The target's own temporary files go in the same folder, so that a run that
# dies leaves them there and a run that passes leaves nothing.
set -euo pipefail
exe="$1"; seeds="$2"; seconds="${3:-20}"
work="$(mktemp -d)"
trap 'rm -rf "$work/corpus"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
[[ -d "$seeds" ]] && cp -r "$seeds"/. "$work/corpus/" 2>/dev/null || true
cd "$work"
if ! TMPDIR="$work" "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
     -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" 2>"$work/log"; then
  tail -n 60 "$work/log"
  echo "fuzz failure; reproducer in $work/artifacts:" && ls "$work/artifacts"
  exit 1
fi
tail -n 12 "$work/log"
rm -rf "$work"
