#!/usr/bin/env bash
# Measures the search. Three modes:
#  - The ten standard 15x15 positions (bench/boards): every seed's score on
#    each, its total and share of the best-known records' sum, then the mean
#    share over the seeds with their spread.
#  - --signature: one thread, seed 1 and budgets in positions; one line, the
#    same on every run and machine (the total score, the positions judged and
#    a checksum of the moves), that a change meant to keep behaviour keeps.
#  - --game-boards: the game's own boards, Small, Medium and Big at each
#    level under its first scoring rule, dealt by the game's own generator
#    from fixed tick counts; what --seconds reaches against what --long does.
# usage: scripts/solve-bench.sh [--seconds S | --positions N] [--threads N] [--seeds 'A B ...']
#                               [--boards DIR] [--tune NAME=VALUE]...
#        scripts/solve-bench.sh --signature
#        scripts/solve-bench.sh --game-boards [--seconds S] [--long S] [--threads N] [--seeds ...]
# A boards folder holds records.txt, a line a position: its file and record.
# MQ_SOLVE_BUILD=DIR runs the mqz already built in DIR instead of building one.
set -euo pipefail
cd "$(dirname "$0")/.."
signature_positions=50000
signature_round_positions=20000
# Tick counts the game deals its boards from: any fixed ones give fixed deals.
game_deal_ticks=(1000003 2000029 3000017)
game_size_names=(Small Medium Big)
# The game deals its next board from whatever game it has; this one is as good as any.
game_deal_from=storage/tests/corpus/saved_107.mqz

mode=standard
seconds=60
long=60
positions=0
threads=2
seeds='1'
boards=bench/boards
tunes=()
while [ $# -gt 0 ]; do
  case $1 in
    --signature) mode=signature ;;
    --game-boards) mode=game seconds=1 ;;
    --seconds) seconds=$2 && shift ;;
    --long) long=$2 && shift ;;
    --positions) positions=$2 && shift ;;
    --threads) threads=$2 && shift ;;
    --seeds) seeds=$2 && shift ;;
    --boards) boards=$2 && shift ;;
    --tune) tunes+=(--tune "$2") && shift ;;
    *) sed -n '/^# usage:/,/^# MQ_SOLVE_BUILD/s/^# //p' "$0" >&2 && exit 2 ;;
  esac
  shift
done

build=${MQ_SOLVE_BUILD:-build/native-release}
if [ -z "${MQ_SOLVE_BUILD:-}" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j2 --target mqz >/dev/null
fi
mqz=$build/mqz

# The score of one search: mqz solve's arguments.
score_of() {
  "$mqz" solve "$@" ${tunes[@]+"${tunes[@]}"} 2>/dev/null | sed -n 's/^score: //p'
}

if [ $mode = signature ]; then
  total=0
  judged=0
  lines=''
  while read -r file _; do
    # At this budget the passes from the start stay narrow; the second run
    # takes the narrow rounds and the pass after them through their paces.
    for run in "$signature_positions" "$signature_round_positions --tune RestartWidth=1"; do
      # shellcheck disable=SC2086 # the run's words are options
      out=$("$mqz" solve --board "$boards/$file" --rule standard --threads 1 --seed 1 --positions $run 2>&1)
      total=$((total + $(sed -n 's/^score: //p' <<<"$out")))
      judged=$((judged + $(sed -n 's/^positions judged: \([0-9]*\).*/\1/p' <<<"$out")))
      lines+=$(sed -n 's/^moves: //p' <<<"$out")$'\n'
    done
  done <"$boards/records.txt"
  echo "signature: score $total positions $judged moves $(cksum <<<"$lines" | cut -d' ' -f1)"
  exit 0
fi

# Mean and spread of the numbers on standard input, one a line.
summary() {
  awk '{ s += $1; q += $1 * $1; if (NR == 1 || $1 < lo) lo = $1; if (NR == 1 || $1 > hi) hi = $1 }
    END { m = s / NR; sd = NR > 1 ? sqrt((q - NR * m * m) / (NR - 1)) : 0
          printf "%.2f%% over %d seeds (%.2f to %.2f, standard deviation %.2f)", m, NR, lo, hi, sd }'
}

if [ $mode = game ]; then
  deals=$(mktemp -d)
  trap 'rm -rf "$deals"' EXIT
  printf '%-7s %7s %9s %5s %8s %8s %6s\n' board colours ticks seed "${seconds} s" "${long} s" share
  shares=''
  for size in 0 1 2; do
    for level in 0 1 2 3; do
      short_sum=0
      long_sum=0
      for ticks in "${game_deal_ticks[@]}"; do
        game=$deals/$size-$level-$ticks.mqz
        "$mqz" play "$game_deal_from" "$game" --ticks "$ticks" level=$level size=$size scoring=0 new
        for seed in $seeds; do
          short=$(score_of "$game" --rule 0 --seconds "$seconds" --threads "$threads" --seed "$seed")
          whole=$(score_of "$game" --rule 0 --seconds "$long" --threads "$threads" --seed "$seed")
          printf '%-7s %7d %9d %5d %8d %8d %5.1f%%\n' "${game_size_names[$size]}" $((level + 3)) "$ticks" \
            "$seed" "$short" "$whole" "$(echo "100 * $short / $whole" | bc -l)"
          short_sum=$((short_sum + short))
          long_sum=$((long_sum + whole))
        done
      done
      shares+=$(printf '%-7s %d colours: %s s reaches %5.1f%% of what %s s does\n' \
        "${game_size_names[$size]}" $((level + 3)) "$seconds" "$(echo "100 * $short_sum / $long_sum" | bc -l)" \
        "$long")$'\n'
    done
  done
  echo
  printf '%s' "$shares"
  exit 0
fi

mapfile -t files < <(cut -d' ' -f1 "$boards/records.txt")
mapfile -t records < <(cut -d' ' -f2 "$boards/records.txt")
best=0
for record in "${records[@]}"; do best=$((best + record)); done
budget=(--seconds "$seconds")
per_board="$seconds s"
if [ "$positions" -gt 0 ]; then
  budget=(--positions "$positions")
  per_board="$positions positions"
fi
printf 'seed '
for file in "${files[@]}"; do
  label=${file%.txt}
  printf '%6s' "${label#position}"
done
printf '   total   share\n'
shares=''
for seed in $seeds; do
  total=0
  printf '%4d ' "$seed"
  for file in "${files[@]}"; do
    score=$(score_of --board "$boards/$file" --rule standard "${budget[@]}" --threads "$threads" --seed "$seed")
    printf '%6d' "$score"
    total=$((total + score))
  done
  share=$(echo "100 * $total / $best" | bc -l)
  printf '  %6d  %5.2f%%\n' "$total" "$share"
  shares+=$share$'\n'
done
printf 'records %d; mean share %s; %s a board, %s threads%s\n' "$best" "$(printf '%s' "$shares" | summary)" \
  "$per_board" "$threads" "${tunes[*]+, ${tunes[*]}}"
