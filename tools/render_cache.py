"""Pictures the data tools render, kept between build trees, as the compiler cache keeps
objects: a fresh clone takes an album's pictures from an earlier build instead of rendering
them again.

An entry holds the byte strings one item's rendering made, under a key of everything that
decides them: the tools' own source, the item's input and the versions of the outside
programs that render it. The cache lies in $KV_RENDER_CACHE, else
$XDG_CACHE_HOME/kolvane-render (~/.cache/kolvane-render); like ccache it is left alone when
CCACHE_DISABLE is set, so that such a build renders everything. A damaged or unreadable
entry counts as missing; entries nobody used for 30 days are removed.
"""
import hashlib
import os
import struct
import subprocess
import tempfile
import time

MAGIC = b"KVRC1\n"
UNUSED_DAYS = 30


def folder():
    """The cache folder, or None when the build renders everything."""
    if os.environ.get("CCACHE_DISABLE"):
        return None
    if os.environ.get("KV_RENDER_CACHE"):
        return os.environ["KV_RENDER_CACHE"]
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "kolvane-render")


def source_of(*paths):
    """The bytes of the tools' own files, for a key."""
    data = b""
    for path in paths:
        with open(path, "rb") as f:
            data += f.read()
    return data


def program_version(*command):
    """What an outside program says of its version, for a key ("" when it does not run)."""
    try:
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False, timeout=60)
    except (OSError, subprocess.SubprocessError):
        return b""
    return done.stdout


def key_of(*parts):
    digest = hashlib.sha256()
    for part in parts:
        data = part.encode("utf-8") if isinstance(part, str) else part
        digest.update(struct.pack("<Q", len(data)))
        digest.update(data)
    return digest.hexdigest()


def load(key):
    """The byte strings kept under `key`, or None."""
    where = folder()
    if not where:
        return None
    path = os.path.join(where, key[:2], key)
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    if not data.startswith(MAGIC) or len(data) < len(MAGIC) + 4:
        return None
    pos = len(MAGIC)
    (count,) = struct.unpack_from("<I", data, pos)
    pos += 4
    blobs = []
    for _ in range(count):
        if pos + 8 > len(data):
            return None
        (length,) = struct.unpack_from("<Q", data, pos)
        pos += 8
        if pos + length > len(data):
            return None
        blobs.append(data[pos:pos + length])
        pos += length
    if pos != len(data):
        return None
    try:
        os.utime(path)
    except OSError:
        pass
    return blobs


def store(key, blobs):
    """Keeps the byte strings under `key`; a cache that cannot be written is passed over."""
    where = folder()
    if not where:
        return
    data = MAGIC + struct.pack("<I", len(blobs)) + b"".join(struct.pack("<Q", len(b)) + b for b in blobs)
    sub = os.path.join(where, key[:2])
    try:
        os.makedirs(sub, exist_ok=True)
        handle, temporary = tempfile.mkstemp(dir=sub, prefix=".neu-")
        try:
            with os.fdopen(handle, "wb") as f:
                f.write(data)
            os.replace(temporary, os.path.join(sub, key))
        except OSError:
            os.unlink(temporary)
            raise
    except OSError:
        pass


def cached(key, make):
    """The byte strings `make()` returns (a tuple, or None for an item left out), from the
    cache when it holds them for `key`."""
    blobs = load(key)
    if blobs is not None:
        return tuple(blobs)
    blobs = make()
    if blobs is not None:
        store(key, list(blobs))
    return blobs


def prune():
    """Removes the entries nobody used for UNUSED_DAYS days."""
    where = folder()
    if not where or not os.path.isdir(where):
        return
    limit = time.time() - UNUSED_DAYS * 86400
    for sub, _, files in os.walk(where):
        for name in files:
            path = os.path.join(sub, name)
            try:
                if os.stat(path).st_mtime < limit:
                    os.unlink(path)
            except OSError:
                pass
