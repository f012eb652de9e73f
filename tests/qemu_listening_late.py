#!/usr/bin/env python3
"""qemu-user as a loaded machine may start it, for the walkthrough's test.

    QEMU_LISTENING_LATE=qemu-ARCH qemu_listening_late.py -g SOCKET ARGS...

qemu makes its gdb socket a moment before it listens on it, and gdb then finds
the socket but is refused. Here the socket is there and refuses first; then it
takes one connection and drops it, which a gdb that does not try again cannot
get past whenever it came; and only then does qemu itself start, with the same
arguments, in this process, so that the caller's timeout still ends it.
"""

import os
import socket
import sys
import time


def main():
    arguments = sys.argv[1:]
    path = arguments[arguments.index("-g") + 1]
    stand_in = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    stand_in.bind(path)
    time.sleep(0.5)
    stand_in.listen(1)
    # Bounded: a gdb that gave up never comes.
    stand_in.settimeout(30)
    try:
        connection, _ = stand_in.accept()
        connection.close()
    except socket.timeout:
        pass
    stand_in.close()
    os.unlink(path)
    qemu = os.environ["QEMU_LISTENING_LATE"]
    os.execv(qemu, [qemu] + arguments)


if __name__ == "__main__":
    main()
