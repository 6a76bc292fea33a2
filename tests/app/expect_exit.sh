#!/usr/bin/env bash
# expect_exit.sh CODE COMMAND...: runs the command, passes when it exits with CODE.
want=$1
shift
"$@"
got=$?
if [ "$got" != "$want" ]; then
  echo "expected exit $want, got $got" >&2
  exit 1
fi
