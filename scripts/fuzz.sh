#!/usr/bin/env bash
# Fuzzes every loader with libFuzzer under ASan and UBSan for SECONDS each, all at once.
#   scripts/fuzz.sh SECONDS [JOBS]
# Builds with clang in build-fuzz/. Each harness starts from the shipped files of its kind plus
# tests/fuzz/seeds/<name> and tests/fuzz/regressions/<name>; what it finds stays in build-fuzz/corpus.
# A crashing input is written to build-fuzz/crashes/<name>/; once it is fixed, copy it into
# tests/fuzz/regressions/<name>/ so that ./test replays it for good.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS}
jobs=${2:-4}
command -v clang++ > /dev/null || { echo "fuzz.sh: clang++ is needed (apt-get install clang)" >&2; exit 2; }

out=build-fuzz
# UBSan's function-type check makes clang 14 fail on coroutines ("cannot represent a difference across
# sections"); it only guards calls through mistyped function pointers, which this C++ code does not make.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined"
CC=clang CXX=clang++ cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKERNELWORKS_FUZZ=ON \
  -DKERNELWORKS_BENCH=OFF -DCMAKE_CXX_FLAGS="$flags" \
  > "$out.configure.log" 2>&1 || { cat "$out.configure.log" >&2; exit 1; }
names=(save template scene input_script autotap settings)
cmake --build "$out" -j"$jobs" --target "${names[@]/#/fuzz_}"

# Shipped files of each kind seed its corpus.
shipped() {
  case $1 in
    template) find assets/Resources -name '*.json' ;;
    scene) find assets/Scenes -name '*.json' ;;
    settings) grep -rl '"type"' assets/Resources --include='*.json' | grep -v /Prefab/ ;;
    input_script) find tests/app -name '*.jsonl' ;;
  esac
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for n in "${names[@]}"; do
  corpus="$out/corpus/$n"
  crashes="$out/crashes/$n"
  mkdir -p "$corpus" "$crashes"
  for f in $(shipped "$n") tests/fuzz/seeds/"$n"/* tests/fuzz/regressions/"$n"/*; do
    [ -f "$f" ] && cp "$f" "$corpus/seed-$(basename "$f")"
  done
  # -timeout: an input that takes 10 s is a hang; -rss_limit_mb: one that takes 2 GB is a leak or a bomb.
  "$out/tests/fuzz/fuzz_$n" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$crashes/" > "$out/fuzz_$n.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!names[@]}"; do
  n=${names[$i]}
  if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/fuzz_$n.log" | grep -o '[0-9]*$' || echo "?")
  speed=$(grep -o 'exec/s: [0-9]*' "$out/fuzz_$n.log" | tail -1 | grep -o '[0-9]*$' || echo "?")
  echo "$n: $status, $runs runs, $speed exec/s (log $out/fuzz_$n.log)"
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz.sh: a harness failed; inputs are in $out/crashes/" >&2
  exit 1
fi
