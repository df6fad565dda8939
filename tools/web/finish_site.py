#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Finishes a built site for serving:

  tools/web/finish_site.py SITE_DIR SERVICE_WORKER_TEMPLATE

writes SITE_DIR/service-worker.js from the template with the list of the files it keeps for
use without a network (every file of the site but online play's client, which only online
pages load and which is of no use without the network that their broker needs) and a version
that is a digest of them all (a new build is a new worker), then puts a .gz
(gzip -9) and a .br (brotli, best) beside each file that compresses, for the server to send
to browsers that take them. A compressed file newer than its source is kept as it is."""

import gzip
import hashlib
import json
import os
import subprocess
import sys

# Already compressed: sent as they are.
STORED_AS_IS = (".png", ".gz", ".br")
WORKER = "service-worker.js"
# Fetched from the network when an online page asks for it, never by the worker for everyone.
NOT_KEPT = ("online.js",)


def site_files(site):
    found = []
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.relpath(os.path.join(folder, name), site).replace(os.sep, "/")
            if not path.endswith((".gz", ".br")) and path != WORKER:
                found.append(path)
    return sorted(found)


def write_worker(site, template, files):
    digest = hashlib.sha256()
    for path in files:
        digest.update(path.encode() + b"\0")
        with open(os.path.join(site, path), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    with open(template, encoding="utf-8") as f:
        text = f.read()
    # The site's address itself is its landing page too.
    listed = ", ".join(json.dumps(path) for path in ["./"] + files if path not in NOT_KEPT)
    text = text.replace("@version@", digest.hexdigest()[:16]).replace("@files@", listed)
    target = os.path.join(site, WORKER)
    old = None
    if os.path.exists(target):
        with open(target, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(target, "w", encoding="utf-8") as f:
            f.write(text)


def compress(path):
    with open(path, "rb") as f:
        data = f.read()
    made = {".gz": lambda: gzip.compress(data, 9, mtime=0),
            ".br": lambda: subprocess.run(["brotli", "-c", "-q", "11", path], check=True,
                                          capture_output=True).stdout}
    for suffix, make in made.items():
        target = path + suffix
        if os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(path):
            continue
        packed = make()
        if len(packed) < len(data):
            with open(target, "wb") as f:
                f.write(packed)
        elif os.path.exists(target):
            os.remove(target)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: finish_site.py SITE_DIR SERVICE_WORKER_TEMPLATE")
    site, template = sys.argv[1], sys.argv[2]
    files = site_files(site)
    write_worker(site, template, files)
    for path in files + [WORKER]:
        if not path.endswith(STORED_AS_IS):
            compress(os.path.join(site, path))


if __name__ == "__main__":
    main()
