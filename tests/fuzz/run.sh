#!/usr/bin/env bash
# Builds the fuzz targets with the sanitizers in their own build folder, writes a small seed corpus
# beside each and runs them side by side for SECONDS each (default 300). Findings land in
# <build>/tests/fuzz/art_<name>/; a summary of them is printed at the end.
#   bash tests/fuzz/run.sh [build folder] [seconds] [target names...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-fuzz}
seconds=${2:-300}
shift $(( $# > 2 ? 2 : $# ))
flags="-fsanitize=address,undefined -fsanitize=fuzzer-no-link"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DTOOLBOX_BUILD_FUZZ=ON -DTOOLBOX_BUILD_TESTS=OFF \
  -DTOOLBOX_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_C_FLAGS=$flags" >/dev/null
if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for f in "$root"/tests/fuzz/fuzz_*.cpp; do names+=("$(basename "$f" .cpp | sed 's/^fuzz_//')"); done
fi
cmake --build "$build" --target "${names[@]/#/fuzz_}" >/dev/null
cd "$build/tests/fuzz"

seed() { mkdir -p "corpus_$1"; printf "$3" >"corpus_$1/$2"; }
seed json s1 '\x00\x01{"a":1,"b":[true,null,"x\\u4e2d"],"c":{"d":1.5e+3}}'
seed json s2 '\x04b[2]\x01[1,2,{"k":"v"}]'
seed json s3 '\x0c\x01{"a" : [ 1 , -2.5 , "q\\"w" ] } // c'
seed json_value s1 '\x00\x00{"a":[1,2,{"b":"c"}]}\x01\x04\x02\x05\x00a\x01\x11\x01k\x01\x0f\x03\x0e\x00'
seed json_names s1 'ab\x01\xd6\xd0\xce\xc4'
seed converters s1 '\x01\xd6\xd0\xce\xc4abc'
seed converters s2 '\x02\xa4\xa4\xa4\xe5'
seed converters s3 '\x03\xe4\xb8\xad\xe6\x96\x87'
seed converters s4 '\x00\x2d\x4e\x87\x65\x00\x00'
seed escapes s1 '\x00\x00\x00<\x01>\x01a<b>c%%41%%u4E2D&#20013&#97+%%zz'
seed codec_roundtrip s1 'k\x01\xd6\xd0\xce\xc4abc 1+2'
seed digests s1 '\x00key\x011F,A0,07,'
seed digests s2 '\x01\x01SGVsbG8gd29ybGQ='
seed digests s3 '\x00\x0120240102030405'
seed ini s1 '\x01sec\x01key\x01v\x01K2\x01[sec]\r\nkey = value \r\n[other]\r\nk=v\r\n'
seed cds s1 '\x01CDS 1\nwhitelist=0123456789\nlength=4\npsm=7\nthreshold=128\nscale=2\n'
seed cds s2 'pw\x01CDS 1\n# c\n\nwhitelist=abc\npassword=pbkdf2-sha256$1$00ff$0011\n'
seed cds_image s1 '\x00\x00\x06BM\x76\x01\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x08\x00\x00\x00\x02\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x30\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff'
seed codepage s1 '\x01\x05?\x01\xd6\xd0\xce\xc4abc'
seed codepage s2 '\x23\x06\xa1\xa1\x01\x41\x03\x0a\x03\xd8\x00\xdc'
seed codepage_roundtrip s1 '\x00\xd6\xd0\xce\xc4abc\x80'
seed edb s1 '\x00a\x01b\x01\x00c\x01d\x01\x01\x00\x00\x00\x01\x05\x00\x00\x00\x01\x06\x01c\x01'
seed regexp s1 '\x0c(\\d+)-(\\w+)\x01[$2$1]\x01a 12-ab 34-cd'
seed regexp s2 '\x05(){0,80078000}x|(a){70000}|(?:b){2,3}?\x01$&$$\x01xaxbbb'
seed regexp s3 '\x1e^(?:[^\\s]{2,5}?|\\b)(?=(.))\x01$`\x01ab\r\ncd\xd6\xd0'
seed regexp s4 '\x3d(?<n>\xe4\xb8\xad+)\\k<n>|[\\u4e00-\\u9fa5]\x01-\x01\xd6\xd0\xd6\xd0a\xd6\xd0'

for n in "${names[@]}"; do
  mkdir -p "corpus_$n" "art_$n"
  # Tesseract keeps a few allocations of its own for good: no leak reports for the image target.
  extra=(-max_len=8192)
  [ "$n" = json ] && extra=(-max_len=65536) # deep nesting
  # A pattern near the compile bound takes twice that while the JIT compiles it.
  [ "$n" = regexp ] && extra=(-max_len=8192 -rss_limit_mb=2048)
  [ "$n" = cds_image ] && extra=(-max_len=8192 -detect_leaks=0 -rss_limit_mb=4000)
  "./fuzz_$n" "corpus_$n" -max_total_time="$seconds" -timeout=20 -artifact_prefix="art_$n/" \
    "${extra[@]}" >"log_$n.txt" 2>&1 &
done
wait || true
for n in "${names[@]}"; do
  found=$(ls "art_$n" | wc -l)
  ub=$(grep -ac 'runtime error' "log_$n.txt" || true)
  echo "$n: $found finding(s), $ub undefined-behaviour report(s)"
done
