#!/usr/bin/env bash
# Runs mqz solve on the ten standard 15x15 positions and prints each score,
# the total and its share of the best-known records. With --signature, one
# thread, seed 1 and budgets in positions instead: one line, the same on
# every run and machine (the total score, the positions judged and a
# checksum of the moves), that a change meant to keep behaviour must keep.
# usage: scripts/solve-bench.sh [SECONDS] [THREADS] [BOARDS_DIR] [SEED]
#        scripts/solve-bench.sh --signature [BOARDS_DIR]
# MQ_SOLVE_BUILD=DIR runs the mqz already built in DIR instead of building one.
set -euo pipefail
cd "$(dirname "$0")/.."
signature_positions=50000
signature_round_positions=20000

signature=false
if [ "${1:-}" = --signature ]; then
  signature=true
  shift
  boards=${1:-../shared/benchmark-boards}
else
  seconds=${1:-60}
  threads=${2:-2}
  boards=${3:-../shared/benchmark-boards}
  seed=${4:-1}
fi
[ -d "$boards" ] || boards=/work/shared/benchmark-boards
records=(3413 4023 4019 4215 4379 4869 3435 4771 5041 3937)

build=${MQ_SOLVE_BUILD:-build/native-release}
if [ -z "${MQ_SOLVE_BUILD:-}" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j2 --target mqz >/dev/null
fi

total=0
best=0
judged=0
lines=''
for i in $(seq 1 10); do
  board=$(printf '%s/position%02d.txt' "$boards" "$i")
  if $signature; then
    # At this budget the passes from the start stay narrow; the second run
    # takes the narrow rounds and the pass after them through their paces.
    for run in "$signature_positions" "$signature_round_positions --tune RestartWidth=1"; do
      # shellcheck disable=SC2086 # the run's words are options
      out=$("$build/mqz" solve --board "$board" --rule standard --threads 1 --seed 1 --positions $run 2>&1)
      total=$((total + $(sed -n 's/^score: //p' <<<"$out")))
      judged=$((judged + $(sed -n 's/^positions judged: \([0-9]*\).*/\1/p' <<<"$out")))
      lines+=$(sed -n 's/^moves: //p' <<<"$out")$'\n'
    done
    continue
  fi
  start=$(date +%s.%N)
  score=$("$build/mqz" solve --board "$board" --rule standard --seconds "$seconds" --threads "$threads" \
    --seed "$seed" 2>/dev/null | sed -n 's/^score: //p')
  took=$(echo "$(date +%s.%N) - $start" | bc)
  record=${records[$((i - 1))]}
  printf 'position%02d  %5d  of %5d  %5.1f%%  %5.1f s\n' "$i" "$score" "$record" \
    "$(echo "100 * $score / $record" | bc -l)" "$took"
  total=$((total + score))
  best=$((best + record))
done
if $signature; then
  echo "signature: score $total positions $judged moves $(cksum <<<"$lines" | cut -d' ' -f1)"
  exit 0
fi
printf 'total       %5d  of %5d  %5.1f%%  (%s s a board, %s threads, seed %s)\n' "$total" "$best" \
  "$(echo "100 * $total / $best" | bc -l)" "$seconds" "$threads" "$seed"
