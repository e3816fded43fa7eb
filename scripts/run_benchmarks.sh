#!/usr/bin/env bash
# Runs every benchmark of bench/ and prints each figure beside its reference.
#
#   scripts/run_benchmarks.sh [-r ROUNDS] [-k] [-c TAG=DIR ...] [PROGRAM ...]
#
# -r ROUNDS  rounds (default 5); each round runs every benchmark once, each in a fresh process,
#            in the opposite order to the round before, so that a figure and its reference see
#            the same load drift;
# -k         keep the builds as they are (no configure or build step);
# -c TAG=DIR also run the same programs of another build (DIR/bench/PROGRAM, built beforehand,
#            such as an older commit's), interleaved with this one's: its figures are tagged TAG,
#            its pairs are reported beside this build's, and each of this build's figures is set
#            against the same figure of TAG;
# PROGRAM    only these programs of bench/ (default: all).
#
# Builds with QV_NATIVE=ON (build-bench-native/, as ./run.sh builds the program) and, for
# hrbf_bench, without (build-bench-generic/, baseline x86-64 as packages are built). Prints the
# median time of every benchmark with its range, then each figure against its reference: the
# median over rounds of figure / reference within a round, the range of that ratio, and the goal.
# The machine's load averages are printed first and last: figures from a loaded machine vary.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=5
build=1
others=() # "TAG DIR"
while getopts "r:kc:" opt; do
  case "$opt" in
    r) rounds="$OPTARG" ;;
    k) build=0 ;;
    c)
      [[ "$OPTARG" =~ ^([A-Za-z0-9_]+)=(.+)$ ]] || { echo "-c takes TAG=DIR" >&2; exit 2; }
      [[ "${BASH_REMATCH[1]}" == native || "${BASH_REMATCH[1]}" == generic ]] &&
        { echo "-c: the tags native and generic are this build's" >&2; exit 2; }
      others+=("${BASH_REMATCH[1]} ${BASH_REMATCH[2]}")
      ;;
    *) sed -n '2,15p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

programs=()
for f in bench/*.cpp; do programs+=("$(basename "$f" .cpp)"); done
if (($#)); then programs=("$@"); fi

native="build-bench-native"
generic="build-bench-generic"
configure() { # dir native
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=ON -DQV_NATIVE="$2" >/dev/null
}
if ((build)); then
  scripts/install_deps.sh
  configure "$native" ON
  cmake --build "$native" -j "$(nproc)" --target "${programs[@]}"
  for p in "${programs[@]}"; do
    if [[ "$p" == hrbf_bench ]]; then
      configure "$generic" OFF
      cmake --build "$generic" -j "$(nproc)" --target hrbf_bench
    fi
  done
fi

# The mesh-building benchmarks need an OpenGL context.
if [[ -z "${DISPLAY:-}" ]]; then
  compare=()
  for o in "${others[@]}"; do
    read -r tag dir <<<"$o"
    compare+=(-c "$tag=$dir")
  done
  exec xvfb-run -a -s "-screen 0 1600x1200x24" env QT_XCB_GL_INTEGRATION=xcb_glx \
    "$0" -k -r "$rounds" "${compare[@]}" "${programs[@]}"
fi
export QT_XCB_GL_INTEGRATION="${QT_XCB_GL_INTEGRATION:-xcb_glx}"

# Every (build, program, benchmark) to run, one per line: "tag binary name".
runs=()
for p in "${programs[@]}"; do
  builds=("native $native")
  [[ "$p" == hrbf_bench ]] && builds+=("generic $generic")
  builds+=("${others[@]}")
  for b in "${builds[@]}"; do
    read -r tag dir <<<"$b"
    bin="$dir/bench/$p"
    [[ -x "$bin" ]] || { echo "missing $bin (build it, or drop -k)" >&2; exit 1; }
    # A program may print notes of its own around the list: names hold no blanks.
    while read -r name; do
      [[ "$name" =~ ^[A-Za-z0-9_/:.-]+$ ]] && runs+=("$tag $bin $name")
    done < <("$bin" --benchmark_list_tests=true 2>/dev/null)
  done
done

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "load averages (1, 5, 15 min) before: $(load); $rounds rounds of ${#runs[@]} runs"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# The mesh benchmarks make their large files once for all their processes.
export QV_MESH_BENCH_DIR="${QV_MESH_BENCH_DIR:-$out/meshes}"
results="$out/results.csv" # round,tag,name,ms,mb_per_s
for ((r = 1; r <= rounds; ++r)); do
  order=("${!runs[@]}")
  if ((r % 2 == 0)); then
    rev=()
    for ((i = ${#order[@]} - 1; i >= 0; --i)); do rev+=("${order[i]}"); done
    order=("${rev[@]}")
  fi
  for i in "${order[@]}"; do
    read -r tag bin name <<<"${runs[i]}"
    # Names hold '/' and nothing else a regular expression would read specially.
    if ! "$bin" --benchmark_filter="^${name}\$" --benchmark_out="$out/one.csv" \
      --benchmark_out_format=csv >"$out/log" 2>&1; then
      echo "round $r: $tag $name failed:" >&2
      tail -5 "$out/log" >&2
      continue
    fi
    # Columns: name,iterations,real_time,cpu_time,time_unit,bytes_per_second,...,error_occurred
    awk -F, -v r="$r" -v tag="$tag" '
      NR > 1 && $1 ~ /^"/ {
        # Run options that a program fixed for itself (min_time, real_time, ...) are not part of the
        # name the pairs below use.
        name = $1; gsub(/"/, "", name); gsub(/\/(min_time|real_time|manual_time|iterations)[^\/]*/, "", name)
        if ($9 == "true") next
        scale = $5 == "ns" ? 1e-6 : $5 == "us" ? 1e-3 : $5 == "s" ? 1e3 : 1
        printf "%d,%s,%s,%.6g,%.6g\n", r, tag, name, $3 * scale, $6 / 1e6
      }' "$out/one.csv" >>"$results"
  done
  echo "round $r of $rounds done (load $(load))"
done

# A figure, its reference and the goal on figure / reference ("-": no goal). Tags: native,
# generic. Every reference here is measured in this run; readers that are no Debian package
# are only quoted below, with where their figures come from.
pairs="$out/pairs"
cat >"$pairs" <<'EOF'
native hermite_fit/50 native lu_reference/50 1.25
native hermite_fit/200 native lu_reference/200 1.25
native hermite_fit/800 native lu_reference/800 1.25
generic hermite_fit/800 generic lu_reference/800 1.25
native hermite_fit/800 generic hermite_fit/800 -
native eval_grid native sqrt_reference 0.5
native grad_grid native sqrt_reference 0.5
generic eval_grid generic sqrt_reference 0.5
generic grad_grid generic sqrt_reference 0.5
native eval_grid generic eval_grid -
native obj_quorval native obj_tinyobjloader 0.0588
native obj_assimp native obj_quorval -
native off_quorval native off_assimp 1
native obj_quorval_build native obj_quorval 1
native off_quorval_build native off_quorval 1
native fan/64 native grid/64 -
native fan/256 native grid/256 -
native one_file_per_material/all_materials_used native one_texture_file/all_materials_used -
native frame/64 native cpu_polygoniser/64 -
native redraw/64 native frame/64 -
native redraw/four/64 native redraw/single/64 -
EOF
# The other builds' figures against their own references, and this build's against theirs.
for o in "${others[@]}"; do
  read -r tag dir <<<"$o"
  awk -v t="$tag" '$1 == "native" && $3 == "native" { print t, $2, t, $4, $5 }' "$pairs" >"$pairs.$tag"
  awk -v t="$tag" '$1 == "native" { print "native", $2, t, $2, "-"; print "native", $4, t, $4, "-" }' \
    "$pairs" | sort -u >>"$pairs.$tag"
  cat "$pairs.$tag" >>"$pairs"
done
# The grid fill should scale to at least 0.7 x the core count.
cores="$(nproc)"
for res in 32 64 128; do
  echo "native fill/$res/threads:$cores native fill/$res/threads:1 $(awk -v c="$cores" 'BEGIN { printf "%.3f", 1 / (0.7 * c) }')"
done >>"$pairs"

awk -F, -v pairs="$pairs" '
  function median(list, n,    a, i, j, t) {
    n = split(list, a, " ")
    for (i = 2; i <= n; ++i)
      for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  function range(list,    a, i, n, lo, hi) {
    n = split(list, a, " "); lo = hi = a[1]
    for (i = 2; i <= n; ++i) { if (a[i] + 0 < lo + 0) lo = a[i]; if (a[i] + 0 > hi + 0) hi = a[i] }
    return sprintf("%.3g-%.3g", lo, hi)
  }
  {
    key = $2 " " $3
    if (!(key in ms)) order[++nb] = key
    ms[key] = ms[key] " " $4; mbs[key] = mbs[key] " " $5; at[key, $1] = $4; rounds[$1] = 1
  }
  END {
    printf "\n%-34s %12s %16s %10s\n", "benchmark (build)", "median ms", "range ms", "MB/s"
    for (i = 1; i <= nb; ++i) {
      k = order[i]; split(k, p, " ")
      m = median(mbs[k])
      printf "%-34s %12.4g %16s %10s\n", p[2] " (" p[1] ")", median(ms[k]), range(ms[k]),
             (m > 0 ? sprintf("%.0f", m) : "")
    }
    printf "\n%-34s %-30s %8s %14s %8s\n", "figure", "reference", "ratio", "range", "goal"
    while ((getline line < pairs) > 0) {
      split(line, q, " "); f = q[1] " " q[2]; ref = q[3] " " q[4]
      if (!(f in ms) || !(ref in ms)) continue
      list = ""
      for (r in rounds) if ((f, r) in at && (ref, r) in at && at[ref, r] > 0)
        list = list " " at[f, r] / at[ref, r]
      if (list == "") continue
      ratio = median(list)
      verdict = q[5] == "-" ? "" : (ratio + 0 <= q[5] + 0 ? "  met" : "  missed")
      printf "%-34s %-30s %8.3f %14s %8s%s\n", q[2] " (" q[1] ")", q[4] " (" q[3] ")", ratio,
             range(list), (q[5] == "-" ? "" : "<= " q[5]), verdict
    }
    if ("native obj_quorval" in ms) {
      # Quoted, not measured here: no ratio is taken against them.
      print "\nOBJ import goal: at most 1/17 of tinyobjloader'"'"'s time in the same run (17 x), that is"
      print "1.2 x rapidobj, which ran 14 x tinyobjloader on 15 threads on a quiet machine and 9.7 x on"
      print "a loaded one. Quoted from measurements on this 15-core machine (not in this run, neither"
      print "reader being a Debian package): rapidobj 1009 MB/s (15 threads; 1.4 GB/s quiet), fast_obj"
      print "587 MB/s (one thread), on the 198 MB grid.obj of mesh_load_bench."
    }
  }' "$results"
echo
echo "load averages (1, 5, 15 min) after: $(load)"
