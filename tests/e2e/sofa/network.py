"""The suite runs in a network namespace of its own: only loopback, so
nothing it does reaches another machine, and its servers, ports and the
program's single-instance lock never meet those of a run beside it.

Two set-ups of that namespace:
  "none"    loopback only; the program sees no connection at all.
  "cut-off" as a box whose link is up but leads nowhere: a default route
            through a network interface to a router that never answers, and
            a name server that is not there, so every name fails at once.
            The program then thinks it is connected; nothing outside
            127.0.0.0/8 can be reached.
"""
import os
import shutil
import sys
import tempfile

from . import processes

MARK = "KIVORA_E2E_NAMESPACE"
SKIP = 77  # CTest's SKIP_RETURN_CODE for the suite


def enter_namespace():
    """Runs this program again inside new network and mount namespaces."""
    if os.environ.get(MARK) == "1":
        _prepare()
        return
    allowed = (os.geteuid() == 0 and shutil.which("unshare") and shutil.which("ip")
               and processes.run(["unshare", "--net", "--mount", "true"]).returncode == 0)
    if not allowed:
        print("end-to-end suite: needs root, unshare and ip to give the program a network "
              "of its own; skipped", flush=True)
        sys.exit(SKIP)
    env = dict(os.environ, **{MARK: "1"})
    os.execvpe("unshare", ["unshare", "--net", "--mount", "--", sys.executable, *sys.argv], env)


def _ip(*args):
    result = processes.run(["ip", *args])
    if result.returncode != 0:
        raise RuntimeError(f"ip {' '.join(args)}: {result.stderr.strip()}")


def _prepare():
    _ip("link", "set", "lo", "up")
    # A name server that is not there, in this mount namespace only.
    resolv = tempfile.NamedTemporaryFile("w", prefix="kivora-e2e-resolv.", delete=False)
    resolv.write("nameserver 127.0.0.1\noptions attempts:1 timeout:1\n")
    resolv.close()
    result = processes.run(["mount", "--bind", resolv.name, "/etc/resolv.conf"])
    os.unlink(resolv.name)  # the mount keeps it
    if result.returncode != 0:
        raise RuntimeError(f"cannot give the namespace its own resolv.conf: {result.stderr.strip()}")


_LINK = "kivora0"


def set_network(mode):
    """Switches the namespace to "none" or "cut-off" (see above)."""
    present = processes.run(["ip", "link", "show", _LINK]).returncode == 0
    if mode == "none":
        if present:
            _ip("link", "del", _LINK)
    elif mode == "cut-off":
        if not present:
            _ip("link", "add", _LINK, "type", "veth", "peer", "name", _LINK + "p")
            _ip("link", "set", _LINK + "p", "up")
            _ip("link", "set", _LINK, "up")
            _ip("addr", "add", "10.87.0.2/24", "dev", _LINK)
            _ip("route", "add", "default", "via", "10.87.0.1", "dev", _LINK)
    else:
        raise ValueError(mode)


def has_default_route():
    with open("/proc/net/route") as routes:
        return any(line.split()[1] == "00000000" for line in routes.readlines()[1:] if line.split())
