"""Runs the program with its descriptor limit set and all but a few of its
descriptors already taken, as by a parent that leaks them:
few_descriptors.py LIMIT FREE INPUT ERRORS PROGRAM ARGUMENT... Standard input
from INPUT, the error stream to ERRORS, standard output to the null device.
Prints the exit status."""
import os
import resource
import sys

limit, free, input_path, errors_path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
program = sys.argv[5:]
pid = os.fork()
if pid == 0:
    os.dup2(os.open(input_path, os.O_RDONLY), 0)
    os.dup2(os.open("/dev/null", os.O_WRONLY), 1)
    os.dup2(os.open(errors_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644), 2)
    os.closerange(3, 1 << 16)
    resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))
    taken = []
    while True:
        try:
            fd = os.open("/dev/null", os.O_RDONLY)
        except OSError:
            break
        os.set_inheritable(fd, True)
        taken.append(fd)
    for fd in taken[len(taken) - free:] if free > 0 else []:
        os.close(fd)
    os.execv(program[0], program)
_, status = os.waitpid(pid, 0)
print(os.waitstatus_to_exitcode(status))
