#!/usr/bin/env bash
# expect_exit.sh CODE [--says TEXT]... [--leaves-no PATTERN]... [--within COLUMNS] COMMAND...
# Runs the command and passes when it exits with CODE, its output (standard
# output and error together) holds every TEXT, no path matches any PATTERN
# afterwards (a glob, for what the run must clean up or never write) and, with
# --within, no line of the output is wider than COLUMNS.
want=$1
shift
says=()
absent=()
within=
while true; do
  case "$1" in
    --says) says+=("$2"); shift 2 ;;
    --leaves-no) absent+=("$2"); shift 2 ;;
    --within) within=$2; shift 2 ;;
    *) break ;;
  esac
done
output=$("$@" 2>&1)
got=$?
printf '%s\n' "$output"
status=0
if [ "$got" != "$want" ]; then
  echo "expected exit $want, got $got" >&2
  status=1
fi
for text in "${says[@]}"; do
  if [[ "$output" != *"$text"* ]]; then
    echo "expected the output to say: $text" >&2
    status=1
  fi
done
for pattern in "${absent[@]}"; do
  for path in $pattern; do
    if [ -e "$path" ]; then
      echo "expected nothing at $path" >&2
      status=1
    fi
  done
done
if [ -n "$within" ]; then
  while IFS= read -r line; do
    if [ "${#line}" -gt "$within" ]; then
      echo "expected at most $within columns, got ${#line}: $line" >&2
      status=1
    fi
  done <<<"$output"
fi
exit $status
