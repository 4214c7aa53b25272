#!/usr/bin/env bash
# Presents a USB disk to the program of scripts/run.sh, or takes it away, as
# the instrument's hot-plug layer does: the disk is mounted at the staged
# root's "/mnt/usb" (its device "/dev/usb" and a line in the root's mount
# table) and the hot-plug line goes into the program's "/tmp/dev.monitor".
#   scripts/usb.sh insert   the disk goes in (the status bar shows its icon)
#   scripts/usb.sh remove   the disk comes out; what was written to it stays
#                           in the disk folder for the next insert
#   scripts/usb.sh status   in or out, and the disk folder
# The disk's files live in build/usb (QUVO_USB names another folder) while it
# is out; QUVO_ROOT names another root (default build/root). A file system
# already mounted at the root's "/mnt/usb" (a test's small disk) is the disk
# itself: it stays where it is, in and out.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
root=${QUVO_ROOT:-$here/build/root}
disk=${QUVO_USB:-$here/build/usb}
mounts="$root/proc/mounts"
line="/dev/usb /mnt/usb vfat rw,relatime 0 0"
if [ ! -d "$root/home/quvo" ]; then
  echo "usb.sh: no staged root at $root (start the program with scripts/run.sh)" >&2
  exit 1
fi
mounted() { [ -f "$mounts" ] && grep -qxF "$line" "$mounts"; }
# The program reads hot-plug lines from its FIFO; without it the line is lost.
tell() {
  local fifo="$root/tmp/dev.monitor"
  if [ ! -p "$fifo" ]; then
    echo "usb.sh: the program is not running (no $fifo); the disk is $1 all the same" >&2
    return 0
  fi
  if ! timeout 3 bash -c 'printf "%s\n" "$1" >"$2"' _ "0 $1" "$fifo"; then
    echo "usb.sh: the program is not reading its hot-plug FIFO" >&2
    return 1
  fi
}
case ${1:-} in
  insert)
    if mounted; then echo "usb.sh: a disk is in already" >&2; exit 1; fi
    mkdir -p "$root/mnt" "$root/proc" "$root/dev"
    if ! mountpoint -q "$root/mnt/usb"; then
      mkdir -p "$disk"
      # The bare mount point waits aside while the disk's folder takes its place.
      if [ -d "$root/mnt/usb" ]; then rm -rf "$root/mnt/.usb-mountpoint"; mv "$root/mnt/usb" "$root/mnt/.usb-mountpoint"; fi
      mv "$disk" "$root/mnt/usb"
    fi
    : >"$root/dev/usb"
    printf '%s\n' "$line" >>"$mounts"
    tell add
    echo "usb disk in: $root/mnt/usb"
    ;;
  remove)
    if ! mounted; then echo "usb.sh: no disk is in" >&2; exit 1; fi
    grep -vxF "$line" "$mounts" >"$mounts.new" || true
    mv "$mounts.new" "$mounts"
    rm -f "$root/dev/usb"
    if mountpoint -q "$root/mnt/usb"; then
      tell remove
      echo "usb disk out: its file system stays mounted at $root/mnt/usb"
      exit 0
    fi
    mkdir -p "$(dirname "$disk")"
    mv "$root/mnt/usb" "$disk"
    if [ -d "$root/mnt/.usb-mountpoint" ]; then mv "$root/mnt/.usb-mountpoint" "$root/mnt/usb"; else mkdir "$root/mnt/usb"; fi
    tell remove
    echo "usb disk out: its files are in $disk"
    ;;
  status)
    if mounted; then echo "in: $root/mnt/usb"; else echo "out: $disk"; fi
    ;;
  *) echo "usage: scripts/usb.sh insert | remove | status" >&2; exit 2 ;;
esac
