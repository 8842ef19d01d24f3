#!/usr/bin/env bash
# Times `mqz review` at its default budget on two finished games of the
# kind a player brings: a Small one (about 40 moves) and a Big one (about
# 150), each played by the search on a tiny budget, a fair but far from
# perfect player. Prints each game's moves, the wall time of the review and
# the three costliest moves it found.
# usage: scripts/review-bench.sh [THREADS] [TICKS]
# MQ_REVIEW_BUILD=DIR runs the mqz already built in DIR instead of building one.
set -euo pipefail
cd "$(dirname "$0")/.."
threads=${1:-2}
ticks=${2:-20260315}
# The player's budget for each move, in positions judged: a few games' worth.
player_positions=400

build=${MQ_REVIEW_BUILD:-build/native-release}
if [ -z "${MQ_REVIEW_BUILD:-}" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j2 --target mqz >/dev/null
fi
mqz=$build/mqz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A new game at size 0 (Small) or 2 (Big), level 2, scoring rule 0, played
# to its end one hint at a time.
play_game() {
  local size=$1 game=$2 move
  "$mqz" play storage/tests/corpus/saved_107.mqz "$game" level=2 "size=$size" scoring=0 --ticks "$ticks" \
    --date 2026-03-15
  while move=$("$mqz" hint "$game" --positions "$player_positions" --threads 1 2>/dev/null |
    sed -n 's/^hint: \([0-9]*,[0-9]*\) .*/\1/p') && [ -n "$move" ]; do
    "$mqz" play "$game" "$game" "$move" --date 2026-03-15
  done
}

for size in 0 2; do
  game=$work/game$size.mqz
  play_game "$size" "$game"
  moves=$("$mqz" show "$game" | sed -n 's/^moves: \([0-9]*\) applied.*/\1/p')
  start=$(date +%s.%N)
  "$mqz" review "$game" --threads "$threads" >"$work/review.txt" 2>/dev/null
  end=$(date +%s.%N)
  name=$([ "$size" = 0 ] && echo Small || echo Big)
  # The default budget, as mqz review sets it: 10 s and 0.25 s a move.
  budget=$(awk -v m="$moves" 'BEGIN { print 10 + 0.25 * m }')
  printf '%s game, %s moves: %.1f s on %s threads, for a budget of %.2f s (%.3f of it)\n' "$name" "$moves" \
    "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" "$threads" "$budget" \
    "$(awk -v a="$start" -v b="$end" -v t="$budget" 'BEGIN { print (b - a) / t }')"
  grep -E '^(score|best|reached):' "$work/review.txt" | tr '\n' ' '
  echo
  grep "^costliest:" "$work/review.txt" | sed -E "s/(better [0-9]+,[0-9]+)[^(]*\(/\1 ... (/"
done
