#!/usr/bin/env python3
"""A USB export onto a disk that fills up, through the real program.

usb_full_walk.py SOURCE BUILD: in a mount namespace of its own (it starts
itself again under unshare; without the right to make one it ends with 77,
a skip) starts scripts/run.sh on BUILD's programs, logs in, runs a venous
sample and makes its stored report bigger than the disk, mounts a 31 MiB file
system at the root's "/mnt/usb" (the free-space check passes) and presents it
(scripts/usb.sh). Exports the record from Database, Patient records: the box
says the export failed, with the warning icon, and no part of the archive is
on the disk, which has its room back. A backup of the logs and the diagnostic
data, the latter bigger than the disk, says it failed and leaves nothing on
the disk either. With a report that fits, the same
export says it succeeded and the whole archive is on the disk. Saves a
screenshot of each step (QUVO_SCREENSHOT_DIR). Needs DISPLAY (gui-run.sh gives
a private one).
"""
import os
import subprocess
import sys
import tarfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

NAMESPACE = "QUVO_USB_FULL_WALK_NAMESPACE"
if os.environ.get(NAMESPACE) != "1":
    env = dict(os.environ, **{NAMESPACE: "1"})
    probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"], capture_output=True)
    if probe.returncode != 0:
        print("skipped: no mount namespace may be made here (%s)" % probe.stderr.decode().strip(), flush=True)
        sys.exit(77)
    sys.exit(subprocess.run(["unshare", "--mount", "--propagation", "private", sys.executable] + sys.argv,
                            env=env).returncode)

import sample_walk as w  # noqa: E402  (the patient walk's helpers)
import qc_walk as q  # noqa: E402  (scans, records)

DISK_MIB = 31
REPORTS = "home/quvo/database/SampleReport"


def warning_icon(path):
    """The box's icon is the warning triangle (orange), not the success mark."""
    p = w.pixel(path, 388, 195)
    return p[0] > 200 and 100 < p[1] < 200 and p[2] < 90


def files_on(disk):
    out = []
    for top, _, names in os.walk(disk):
        out += [os.path.join(top, n) for n in names]
    return out


def free_kib(disk):
    st = os.statvfs(disk)
    return st.f_bavail * st.f_frsize // 1024


def backup(root, disk, room):
    """5. The logs and the diagnostic data backed up onto the disk, the
    diagnostic data bigger than it: "The backup failed." and the disk as it
    was, nothing of the backup on it; back on the database menu."""
    raw = os.path.join(root, "home", "quvo", "database", "q73Data", "Sample")
    os.makedirs(raw, exist_ok=True)
    with open(os.path.join(raw, "raw.bin"), "wb") as f:
        f.write(os.urandom((DISK_MIB + 2) * 1024 * 1024))
    w.tap(741, 394, 1.0)  # Back: the database menu
    w.tap(140, 322, 1.0)  # Backup
    w.tap(80, 328, 0.5)  # the logs and diagnostic data
    w.shot("backup_screen")
    w.tap(530, 395, 1.0)
    w.wait_for(lambda: w.blue(w.pixel(w.shot("current"), *w.QUESTION_OK)), 20, "the backup question")
    w.shot("backup_question")
    w.tap(*w.QUESTION_OK)
    w.wait_for(lambda: w.box_shown(w.shot("current")) and warning_icon(w.shot("current")), 120,
               "the backup's failure box")
    failed = w.shot("backup_failed")
    left = files_on(disk)
    if left:
        w.fail("left on the full disk by the backup: %s" % ", ".join(os.path.relpath(p, disk) for p in left))
    if free_kib(disk) != room:
        w.fail("the disk has %d KiB free after the failed backup, %d before (%s)" % (free_kib(disk), room, failed))
    w.tap(*w.BOX_OK)
    w.wait_for(lambda: not w.box_shown(w.shot("current")), 20, "the box to close")
    os.unlink(os.path.join(raw, "raw.bin"))
    w.tap(700, 395, 1.0)  # Return: the database menu


def main():
    with w.program("usb_full_walk_") as (run, root, work, log):
        walk(run, root, log)


def walk(run, root, log):
    w.log_in(run, log)
    disk = os.path.join(root, "mnt", "usb")
    # 1. A venous sample: one stored record.
    w.tap(400, 110, 0.5)
    w.tap(400, 260, 0.5)
    w.wait_for(lambda: "12 6A 00" in w.board_log(root), 20, "the instrument-state query")
    q.scan(root, "card", "KBA")
    w.on_screen(w.PATIENT, "the patient screen")
    w.tap(700, 400, 0.5)
    got = []
    w.wait_for(lambda: got.append(q.rows(root, "select Accession from PatientMeasureDB")) or len(got[-1]) == 1, 60,
               "the stored record")
    accession = got[-1][0][0]
    w.shot("result")
    # 2. Its report outgrows the disk: 33 MiB that no compression shrinks.
    reports = os.path.join(root, REPORTS)
    w.wait_for(lambda: any(n.startswith("SampleReport_%s." % accession) for n in os.listdir(reports)), 20,
               "the record's report file")
    for n in os.listdir(reports):
        if n.startswith("SampleReport_%s." % accession):
            os.unlink(os.path.join(reports, n))
    big = os.path.join(reports, "SampleReport_%s.xml.gz" % accession)
    with open(big, "wb") as f:
        f.write(os.urandom((DISK_MIB + 2) * 1024 * 1024))
    # 3. A 31 MiB disk where the USB disk is mounted, presented to the program.
    os.makedirs(disk, exist_ok=True)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dm" % DISK_MIB, "tmpfs", disk], check=True)
    try:
        export(root, disk, accession, big)
    finally:
        subprocess.run(["umount", "-l", disk])


def export(root, disk, accession, big):
    w.script(root, "usb", "insert")
    room = free_kib(disk)
    if room // 1024 < 30:
        w.fail("the disk has %d KiB free: the free-space check would refuse it" % room)
    # 4. Database, Patient records, the record, USB.
    w.open_patient_records(1.0)
    w.tap(200, 132, 0.8)
    w.shot("records")
    w.tap(250, 394, 1.0)
    w.wait_for(lambda: w.box_shown(w.shot("current")), 120, "the export's box")
    cut = w.shot("disk_full")
    if not warning_icon(cut):
        w.fail("the box of the export onto the full disk is no warning: " + cut)
    left = files_on(disk)
    if left:
        w.fail("left on the full disk: %s" % ", ".join(os.path.relpath(p, disk) for p in left))
    if free_kib(disk) != room:
        w.fail("the disk has %d KiB free after the failed export, %d before" % (free_kib(disk), room))
    w.tap(*w.BOX_OK)
    w.wait_for(lambda: not w.box_shown(w.shot("current")), 20, "the box to close")
    backup(root, disk, room)
    # 6. A report that fits: the same export goes whole.
    with open(big, "wb") as f:
        f.write(os.urandom(64 * 1024))
    w.tap(140, 103, 1.0)
    w.tap(200, 132, 0.8)
    w.tap(250, 394, 1.0)
    w.wait_for(lambda: w.box_shown(w.shot("current")), 60, "the second export's box")
    whole = w.shot("exported")
    if warning_icon(whole):
        w.fail("the export that fits says it failed: " + whole)
    placed = files_on(disk)
    if len(placed) != 1:
        w.fail("on the disk after the export: %s" % placed)
    with tarfile.open(placed[0]) as t:
        members = sorted(os.path.basename(m) for m in t.getnames())
    if "SampleReport_%s.xml.gz" % accession not in members:
        w.fail("the archive on the disk holds %s" % members)
    w.tap(*w.BOX_OK)
    print("walk done: record %s; onto the full disk: a warning and nothing left (%d KiB free); then %s whole" %
          (accession, room, os.path.relpath(placed[0], disk)), flush=True)


if __name__ == "__main__":
    main()
