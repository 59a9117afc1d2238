#!/usr/bin/python3
"""Started by run-standalone.sh in place of the hub: turns slow downloads on with
demo.py, as a person trying the hub would, and checks that every program's offered
build is then large enough for the progress bar to be seen, and downloads."""
import json
import os
import ssl
import subprocess
import sys
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(HERE, "..", "..", "..", "..", "tools", "test-service", "demo.py")
MIB = 1 << 20


def control(path):
    with open(os.path.join(os.environ["VANTOREL_BUILD_DIR"], "local-service.port"), encoding="ascii") as f:
        port = int(f.read())
    with urllib.request.urlopen("http://127.0.0.1:%d%s" % (port, path), timeout=60) as answer:
        return json.loads(answer.read())


def offered():
    first = {}
    for p in control("/packages"):
        if p["platform"] == "windows" and p["architecture"] == "x64":
            first.setdefault(p["product"], p)
    return first


def main():
    before = offered()
    said = subprocess.run([sys.executable, DEMO, "slow-downloads"], capture_output=True, text=True, check=True)
    after = offered()
    faults = []
    if sorted(after) != sorted(before) or len(after) != 16:
        faults.append("programs offered: %s, before %s" % (sorted(after), sorted(before)))
    for program, p in sorted(after.items()):
        if p["version"] != before[program]["version"]:
            faults.append("%s: version %s, was %s" % (program, p["version"], before[program]["version"]))
        # At about 1 MiB/s a build of this size shows the bar for seconds.
        if p["size"] < 4 * MIB:
            faults.append("%s: the offered build has %d bytes" % (program, p["size"]))
    # One of them arrives whole, slowly, over the hub's own TLS origin.
    paint = after["paint"]
    context = ssl.create_default_context(cafile=os.path.join(os.environ["VANTOREL_BUILD_DIR"], "certs", "root-ca.pem"))
    context.check_hostname = False
    origin = "https://127.0.0.1:%s" % os.environ["VANTOREL_LOCAL_SERVICE_PORT"]
    login = urllib.request.Request(origin + "/v2/login", method="POST",
                                   data=json.dumps({"login": "demo", "password": "vantorel-demo"}).encode(),
                                   headers={"X-Vantorel-Client": "launcher", "Content-Type": "application/json"})
    with urllib.request.urlopen(login, timeout=60, context=context) as answer:
        token = json.loads(answer.read())["token"]
    request = urllib.request.Request(origin + paint["url"], headers={
        "X-Vantorel-Client": "launcher", "Accept-Encoding": "identity", "Authorization": "Bearer " + token})
    try:
        with urllib.request.urlopen(request, timeout=120, context=context) as answer:
            length = int(answer.headers["Content-Length"])
            first = answer.read(64 << 10)
        if length != paint["size"] or len(first) != 64 << 10:
            faults.append("paint answers with %d bytes announced, %d read first" % (length, len(first)))
    except OSError as e:
        faults.append("download of paint failed: %s" % e)
    if faults:
        print("\n".join(faults))
        print(said.stdout)
        return 1
    print("every build is offered at %d MiB or more" % (min(p["size"] for p in after.values()) // MIB))
    return 0


if __name__ == "__main__":
    sys.exit(main())
