#!/usr/bin/python3
"""A FUSE file system whose reads or writes hang, for the window's tests.

Usage: hanging_file_system.py MOUNT_POINT reads|writes [RELEASE]
  reads:  "hang" is a 1 MiB file whose read() does not return until the
          file RELEASE exists.
  writes: "old.txt" holds "old\\n"; a write() does not return until then,
          so a save hangs with its temporary (this file system makes none
          without a name) beside the target.
Linux waits out a FUSE call already sent even for a process being killed:
the test's program ends only once it returns.
"""
import os
import time
import errno
import stat
import sys

from fusepy import FUSE, FuseOSError, Operations


class HangingFileSystem(Operations):
    def __init__(self, mode, release):
        self.mode = mode
        self.release = release
        self.files = {'/hang': b'\0' * (1 << 20)} if mode == 'reads' else {'/old.txt': b'old\n'}

    def getattr(self, path, fh=None):
        if path == '/':
            return dict(st_mode=stat.S_IFDIR | 0o777, st_nlink=2)
        if path in self.files:
            return dict(st_mode=stat.S_IFREG | 0o666, st_nlink=1, st_size=len(self.files[path]))
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        return ['.', '..'] + [name[1:] for name in self.files]

    def open(self, path, flags):
        return 0

    def create(self, path, mode, fi=None):
        self.files[path] = b''
        return 0

    def truncate(self, path, length, fh=None):
        self.files[path] = self.files[path][:length]

    def unlink(self, path):
        self.files.pop(path, None)

    def rename(self, old, new):
        self.files[new] = self.files.pop(old)

    def chmod(self, path, mode):
        return 0

    def chown(self, path, uid, gid):
        return 0

    def utimens(self, path, times=None):
        return 0

    def read(self, path, size, offset, fh):
        if self.mode == 'reads':
            self.wait_for_release()
        return self.files[path][offset:offset + size]

    def wait_for_release(self):
        while not (self.release and os.path.exists(self.release)):
            time.sleep(0.05)

    def write(self, path, data, offset, fh):
        self.wait_for_release()
        self.files[path] = self.files[path][:offset] + data
        return len(data)


if __name__ == '__main__':
    FUSE(HangingFileSystem(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else None), sys.argv[1], foreground=True, nothreads=False)
