#!/usr/bin/python3
"""Rewrites a package that cpack made so that it is the same, byte for byte,
whoever builds it, where and when.

    normalise-package.py SOURCE_DATE_EPOCH PACKAGE...

cpack lists a .tar.gz's or a .zip's members in the order the file system
gives them, and writes a .deb's ar members with the modes of the builder's
umask. Here:
  .tar.gz, .zip  every member in name order, owned by root (0/0), folders
                 0755, files 0644 or, when executable, 0755, dated
                 SOURCE_DATE_EPOCH (UTC in a zip); gzip's header carries no
                 name and the same date;
  .deb           each ar member's mode becomes 100644, as dpkg-deb writes it
                 (its contents cpack already makes reproducibly).
"""

import gzip
import io
import os
import sys
import tarfile
import time
import zipfile


def mode_of(info_mode, is_dir):
    return 0o755 if is_dir or info_mode & 0o111 else 0o644


def tarball(path, epoch):
    with tarfile.open(path, "r:gz") as source:
        members = [(m, source.extractfile(m).read() if m.isfile() else None)
                   for m in source.getmembers()]
    # Every folder gets its own entry, the top one included.
    names = {m.name for m, _ in members}
    for m, _ in list(members):
        parent = os.path.dirname(m.name)
        while parent and parent not in names:
            folder = tarfile.TarInfo(parent)
            folder.type = tarfile.DIRTYPE
            members.append((folder, None))
            names.add(parent)
            parent = os.path.dirname(parent)
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for m, data in sorted(members, key=lambda md: md[0].name):
            if not (m.isfile() or m.isdir()):
                sys.exit("%s: %s is neither a file nor a folder" % (path, m.name))
            m.mode = mode_of(m.mode, m.isdir())
            m.uid = m.gid = 0
            m.uname = m.gname = "root"
            m.mtime = epoch
            tar.addfile(m, io.BytesIO(data) if data is not None else None)
    with open(path, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", compresslevel=9,
                           fileobj=raw, mtime=epoch) as gz:
            gz.write(out.getvalue())


def zip_archive(path, epoch):
    with zipfile.ZipFile(path) as source:
        members = [(i, source.read(i)) for i in source.infolist()]
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # DOS dates start in 1980
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for info, data in sorted(members, key=lambda m: m[0].filename):
            entry = zipfile.ZipInfo(info.filename, stamp)
            entry.create_system = 3  # the mode below is a Unix one
            entry.compress_type = zipfile.ZIP_DEFLATED
            unix_mode = info.external_attr >> 16
            entry.external_attr = (
                (0o40000 if info.is_dir() else 0o100000) |
                mode_of(unix_mode, info.is_dir())) << 16
            if info.is_dir():
                entry.external_attr |= 0x10  # MS-DOS folder bit
            target.writestr(entry, data, compresslevel=9)
    with open(path, "wb") as raw:
        raw.write(out.getvalue())


def deb(path):
    with open(path, "r+b") as f:
        if f.read(8) != b"!<arch>\n":
            sys.exit("%s: not an ar archive" % path)
        at = 8
        while True:
            f.seek(at)
            header = f.read(60)
            if not header:
                break
            if len(header) != 60 or header[58:60] != b"`\n":
                sys.exit("%s: no ar member header at byte %d" % (path, at))
            f.seek(at + 40)
            f.write(b"100644  ")
            size = int(header[48:58])
            at += 60 + size + size % 2


def main():
    epoch = int(sys.argv[1])
    for path in sys.argv[2:]:
        if path.endswith(".tar.gz"):
            tarball(path, epoch)
        elif path.endswith(".zip"):
            zip_archive(path, epoch)
        elif path.endswith(".deb"):
            deb(path)
        else:
            sys.exit("normalise-package.py: no rule for %s" % path)


main()
