#!/bin/bash
# Builds the engine libraries of the source tree SOURCE in BUILD, compiles the brain review
# (this folder) against them and runs it. Extra arguments go to the test program, e.g.
# --gtest_filter=brain_review.pass*; VELDMOOR_REVIEW_SCALE=N widens the random sweep, and
# REVIEW_SANITIZE=1 builds the engine and the review with ASan and UBSan, REVIEW_SANITIZE=thread
# with ThreadSanitizer.
#   usage: run_review.sh SOURCE BUILD [test arguments]
set -euo pipefail
source_tree=$(realpath "$1")
build=$(realpath -m "$2")
shift 2
here=$(dirname "$(realpath "$0")")
jobs=${REVIEW_JOBS:-2}
mkdir -p "$build"
if [ ! -f "$build/build.ninja" ]; then
  sanitize_option=()
  if [ "${REVIEW_SANITIZE:-0}" = 1 ]; then sanitize_option=(-DVELDMOOR_SANITIZE=ON); fi
  if [ "${REVIEW_SANITIZE:-0}" = thread ]; then
    sanitize_option=(-DCMAKE_CXX_FLAGS="-fsanitize=thread -O1")
  fi
  cmake -S "$source_tree" -B "$build" -G Ninja "${sanitize_option[@]}" >"$build/configure.log"
fi
libraries=(world script files display beings land core)
targets=()
for l in "${libraries[@]}"; do targets+=("veldmoor_$l"); done
cmake --build "$build" -j"$jobs" --target "${targets[@]}" >"$build/engine-build.log"
archives=()
for l in "${libraries[@]}"; do
  if [ -f "$build/libveldmoor_$l.a" ]; then archives+=("$build/libveldmoor_$l.a"); fi
done
# The kernels' interface follows the store's layout; check the one this tree has.
kernel_checks=()
flags_bands=()
if grep -q "void brain_lanes_step" "$source_tree/beings/brain_kernel.h"; then
  kernel_checks+=("$here/lanes_step_review.cc")
fi
if grep -q "void brain_bands_step" "$source_tree/beings/brain_kernel.h"; then
  kernel_checks+=("$here/bands_step_review.cc")
  # "One step of `count` bands (1 .. 3)" or "(1 or 2)": the most bands a call takes.
  most=$(grep -o 'bands (1 \(\.\.\|or\) [0-9]*)' "$source_tree/beings/brain_kernel.h" | grep -o '[0-9]*)' | tr -d ')' || true)
  flags_bands=(-DREVIEW_BANDS_PER_CALL="${most:-2}")
fi
if [ ${#kernel_checks[@]} -eq 0 ]; then
  echo "run_review.sh: no kernel check fits $source_tree/beings/brain_kernel.h" >&2
fi
flags=(-O2)
if [ "${REVIEW_SANITIZE:-0}" = 1 ]; then
  flags=(-O1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
fi
if [ "${REVIEW_SANITIZE:-0}" = thread ]; then flags=(-O1 -fsanitize=thread); fi
g++ -std=c++20 "${flags[@]}" "${flags_bands[@]}" -g -Wall -Wextra -Werror -I"$source_tree" -I"$here/.." \
  "$here/brain_slow_model.cpp" "$here/brain_review_test.cpp" "${kernel_checks[@]}" \
  -Wl,--start-group "${archives[@]}" -Wl,--end-group -lgtest -lgtest_main -pthread \
  -o "$build/brain_review"
"$build/brain_review" "$@"
