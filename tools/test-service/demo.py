#!/usr/bin/python3
"""Changes the running local service (the one scripts/run started) for a demonstration.

    demo.py slow-downloads     builds download at about 1 MiB/s from now on, and every
                               program's build is offered again, same version, at 8 MiB:
                               each install shows the progress bar for about 8 s
    demo.py new-build PROGRAM [MiB]
                               publishes a newer build of PROGRAM (default 64 MiB of
                               payload); after "Обновить список" in the hub it is listed under
                               "Обновления" when the program is installed

It finds the service through the control port that run-standalone.sh leaves in the
build folder (VANTOREL_BUILD_DIR, default build/ beside tools/).
"""
import json
import os
import sys
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
SLOW_BUILD_MIB = 8


def control_port():
    build = os.environ.get("VANTOREL_BUILD_DIR") or os.path.join(HERE, "..", "..", "build")
    try:
        with open(os.path.join(build, "local-service.port"), encoding="ascii") as f:
            return int(f.read().strip())
    except (OSError, ValueError):
        sys.exit("no local service has run from %s: start it with scripts/run" % os.path.normpath(build))


def call(method, path, body=None):
    data = None if body is None else json.dumps(body).encode()
    request = urllib.request.Request("http://127.0.0.1:%d%s" % (control_port(), path), data=data, method=method,
                                     headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(request, timeout=600) as answer:
            return json.loads(answer.read() or b"null")
    except urllib.error.HTTPError as e:
        sys.exit("the local service refused: %s" % e.read().decode(errors="replace"))
    except OSError:
        sys.exit("the local service is not running: start it with scripts/run")


def newer(version):
    parts = version.split("-", 1)[0].split("+", 1)[0].split(".")
    parts[-1] = str(int(parts[-1]) + 1)
    return ".".join(parts)


def main(argv):
    if argv[:1] == ["slow-downloads"] and len(argv) == 1:
        call("POST", "/script", {"prefix": "/v2/packages/", "passthrough": True, "times": -1,
                                 "chunk_size": 64 << 10, "chunk_delay": 0.06})
        # The stock builds are a few kilobytes and would be done before the bar
        # is drawn. The first listed build of a program is the one offered.
        offered = {}
        for p in call("GET", "/packages"):
            if p["platform"] == "windows" and p["architecture"] == "x64":
                offered.setdefault(p["product"], p["version"])
        for program, version in offered.items():
            call("POST", "/packages", {"product": program, "version": version, "size_mib": SLOW_BUILD_MIB})
        print("Builds now download at about 1 MiB/s, and every build is %d MiB." % SLOW_BUILD_MIB)
    elif argv[:1] == ["new-build"] and len(argv) in (2, 3):
        program = argv[1]
        size = int(argv[2]) if len(argv) == 3 else 64
        offered = [p["record"]["version"] for p in call("GET", "/packages")
                   if p["product"] == program and p["platform"] == "windows"]
        if not offered:
            sys.exit("the local service has no program %r" % program)
        version = newer(offered[0])
        call("POST", "/packages", {"product": program, "version": version, "size_mib": size})
        print("Published %s %s (%d MiB); press \"Обновить список\" in the hub." % (program, version, size))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
