#!/usr/bin/env bash
# Kills envprint's backup, compaction, restore and Excel import (through faultdriver) with SIGKILL at random
# moments over a book of 100,000 addresses, then checks that every book opens, passes
# integrity_check and holds either the old or the new rows. A backup into a folder of the
# user's choice (a USB stick) is killed too; the next backup there must leave nothing of ours
# but the new post.mdb.
#   run_faults.sh <faultdriver> [runs]
set -euo pipefail
driver=$1
runs=${2:-30}
rows=100000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The books, made once: the program folder with an older backup, and a newer book to restore.
"$driver" make "$work/base" $rows
mkdir -p "$work/base/dbbackup" "$work/source"
cp "$work/base/post.mdb" "$work/base/dbbackup/post.mdb"
"$driver" adjust "$work/base/dbbackup/post.mdb" -1000
cp "$work/base/post.mdb" "$work/source/post.mdb"
"$driver" adjust "$work/source/post.mdb" 500
# The workbook an import replaces the book with: the newer book's addresses.
"$driver" export "$work/source/post.mdb" "$work/source/book.xlsx"

now_ms() { date +%s%3N; }

# How long each step takes when left alone; the kills fall within that time.
declare -A took
for op in backup compact restore import outside; do
  rm -rf "$work/t" "$work/t-usb"; cp -r "$work/base" "$work/t"
  start=$(now_ms)
  if [ $op = restore ]; then "$driver" restore "$work/t" "$work/source/post.mdb" 2>/dev/null
  elif [ $op = outside ]; then "$driver" backupto "$work/t" "$work/t-usb" 2>/dev/null
  elif [ $op = import ]; then "$driver" import "$work/t" "$work/source/book.xlsx" 2>/dev/null
  else "$driver" $op "$work/t" 2>/dev/null; fi
  took[$op]=$(( $(now_ms) - start + 1 ))
done
echo "unkilled: backup ${took[backup]} ms, compaction ${took[compact]} ms, restore ${took[restore]} ms, import ${took[import]} ms, outside backup ${took[outside]} ms"

failed=0
ops=(backup compact restore import outside)
for ((i = 0; i < runs; i++)); do
  op=${ops[$((i % ${#ops[@]}))]}
  dir="$work/run$i"
  cp -r "$work/base" "$dir"
  delay=$(( RANDOM % (took[$op] + 1) ))
  if [ $op = restore ]; then "$driver" restore "$dir" "$work/source/post.mdb" 2>/dev/null &
  elif [ $op = outside ]; then "$driver" backupto "$dir" "$dir-usb" 2>/dev/null &
  elif [ $op = import ]; then "$driver" import "$dir" "$work/source/book.xlsx" 2>/dev/null &
  else "$driver" $op "$dir" 2>/dev/null & fi
  pid=$!
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  kill -9 $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  case $op in
    backup) ok=$("$driver" check "$dir" post.mdb $rows && "$driver" check "$dir" dbbackup/post.mdb $((rows - 1000)),$rows && echo yes || echo no) ;;
    compact) ok=$("$driver" check "$dir" post.mdb $rows && echo yes || echo no) ;;
    restore) ok=$("$driver" check "$dir" post.mdb $rows,$((rows + 500)) && echo yes || echo no) ;;
    import) ok=$("$driver" check "$dir" post.mdb $rows,$((rows + 500)) && echo yes || echo no) ;;
    outside) ok=$("$driver" backupto "$dir" "$dir-usb" 2>/dev/null && "$driver" checkfolder "$dir-usb" $rows \
                  && "$driver" check "$dir" post.mdb $rows && echo yes || echo no) ;;
  esac
  echo "run $i: $op killed after $delay ms: $ok"
  [ "$ok" = yes ] || failed=$((failed + 1))
  rm -rf "$dir" "$dir-usb"
done
echo "$failed of $runs runs left a damaged or short book"
[ $failed -eq 0 ]
