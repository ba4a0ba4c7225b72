#!/bin/sh
# Runs one fuzzer for FUZZ_SECONDS (default 60) from the fuzzers' build folder:
#   fuzz-one.sh fuzz_NAME CORPUS...
# CORPUS entries are files or folders. What the fuzzer finds new is kept in finds/fuzz_NAME, a
# crashing input there as crash-...; seed files are copied into seeds/fuzz_NAME first, as the
# fuzzer takes folders only.
name=$1
shift
mkdir -p "finds/$name" "seeds/$name"
folders=""
for e in "$@"; do
    if [ -f "$e" ]; then
        cp "$e" "seeds/$name/"
    elif [ -d "$e" ]; then
        folders="$folders $e"
    fi
done
# shellcheck disable=SC2086
exec "./$name" -max_total_time="${FUZZ_SECONDS:-60}" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="finds/$name/" "finds/$name" "seeds/$name" $folders
