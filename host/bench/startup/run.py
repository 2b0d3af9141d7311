#!/usr/bin/env python3
"""Start-up benchmark of the desktop program against a bare GTK + WebKitGTK page.

Runs, alternating and each on a fresh profile under one virtual X display: the bare page
(lanxi-bare-page) with and without the web process sandbox, and the desktop program
(lanxi-host-driver playing signin.scenario with --segment 0: the same start-up as
lanxi-orders, one process tree). For each it records, from the moment the process was
started: page load finished, the sign-in form drawn (the page's "signin-drawn" mark); then
the processor time of the whole process tree over a rest on the sign-in page, and the
proportional set size (PSS) of the tree (the desktop program's after signing in), in all and
by process. Prints medians and the ratios against the bare page with the sandbox on.

Needs a build (scripts/build.sh) whose web app talks to http://127.0.0.1:8900; starts its
own order server there. Not part of `make test`.
  host/bench/startup/run.py [--runs 7] [--build build]
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "../../.."))
SEED_PASSWORD = "Lanxi-Bench-2026"
SETTLE_S = 6  # the sign-in page's animation rests after 5 s without input
IDLE_S = 10
CLK_TCK = os.sysconf("SC_CLK_TCK")


def tree(root_pid):
    """The pids of a process and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            continue
    pids, todo = [], [root_pid]
    while todo:
        pid = todo.pop()
        pids.append(pid)
        todo.extend(children.get(pid, []))
    return pids


def cpu_ticks(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime + stime
        except OSError:
            pass
    return total


def pss_mib(pids):
    """PSS of each process of the tree by program name (summed over same-named processes)."""
    by_name = {}
    for pid in pids:
        try:
            with open(f"/proc/{pid}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        by_name[name] = by_name.get(name, 0) + int(line.split()[1]) / 1024
        except OSError:
            pass
    return by_name


def read_until(proc, prefix):
    for line in proc.stdout:
        if line.startswith(prefix):
            return line[len(prefix):].strip()
    raise RuntimeError(f"{prefix!r} never printed (exit {proc.wait()})")


def run_one(kind, build, work):
    profile = tempfile.mkdtemp(dir=work)
    if kind == "app":
        command = [f"{build}/bin/lanxi-host-driver", "--store", "app", "--profile", profile,
                   "--segment", "0", f"{HERE}/signin.scenario"]
        prefix = "print "
    else:
        command = [f"{build}/bin/lanxi-bare-page", "--profile", profile, f"{HERE}/page.html"]
        if kind == "bare-sandbox":
            command.insert(1, "--sandbox")
        prefix = "timings "
    started = time.time() * 1000
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, text=True, start_new_session=True,
                            env=dict(os.environ, LANXI_SEED_PASSWORD=SEED_PASSWORD))
    try:
        timings = json.loads(read_until(proc, prefix))
        result = {"load": timings["loadEnd"] - started, "drawn": timings["drawn"] - started}
        time.sleep(SETTLE_S)
        before = cpu_ticks(tree(proc.pid))
        time.sleep(IDLE_S)
        result["idle_cpu"] = 100.0 * (cpu_ticks(tree(proc.pid)) - before) / CLK_TCK / IDLE_S
        if kind == "app":
            read_until(proc, "print ")  # signed in
        time.sleep(5)
        result["pss_by"] = pss_mib(tree(proc.pid))
        result["pss"] = sum(result["pss_by"].values())
        return result
    finally:
        os.killpg(proc.pid, signal.SIGTERM)
        proc.wait()
        shutil.rmtree(profile, ignore_errors=True)


def start_server(build, work):
    data = os.path.join(work, "server")
    os.makedirs(data)
    log = open(os.path.join(work, "server.log"), "w")
    server = subprocess.Popen(
        [f"{build}/bin/lanxi-order-server", "--listen", "127.0.0.1:8900", "--data-dir", data,
         "--database", f"sqlite:{data}/db.sqlite", "--test-hooks"],
        stdout=log, stderr=subprocess.STDOUT,
        env=dict(os.environ, LANXI_SEED_PASSWORD=SEED_PASSWORD))
    for _ in range(600):
        with open(log.name) as f:
            if "listening on" in f.read():
                return server
        time.sleep(0.1)
    server.kill()
    raise RuntimeError("the order server did not start")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24 -nolisten tcp",
                               sys.executable, *sys.argv])
    build = os.path.abspath(args.build)
    kinds = ["bare-sandbox", "bare", "app"]
    results = {kind: [] for kind in kinds}
    with tempfile.TemporaryDirectory() as work:
        server = start_server(build, work)
        try:
            for run in range(args.runs):
                order = kinds if run % 2 == 0 else list(reversed(kinds))
                for kind in order:
                    results[kind].append(run_one(kind, build, work))
                    print(f"run {run + 1} {kind}: {results[kind][-1]}", file=sys.stderr)
        finally:
            server.terminate()
            server.wait()
    keys = ["load", "drawn", "idle_cpu", "pss"]
    medians = {kind: {key: statistics.median(r[key] for r in results[kind]) for key in keys}
               for kind in kinds}
    anchor = medians["bare-sandbox"]
    print(f"start-up benchmark, {args.runs} runs each, medians "
          f"(ratios against the bare page with the sandbox on)")
    print(f"{'':14}{'load finished':>16}{'form drawn':>16}{'idle CPU':>14}{'PSS':>16}")
    for kind in kinds:
        m = medians[kind]
        cells = [f"{m['load']:7.0f} ms {m['load'] / anchor['load']:4.2f}×",
                 f"{m['drawn']:7.0f} ms {m['drawn'] / anchor['drawn']:4.2f}×",
                 f"{m['idle_cpu']:6.1f} % core",
                 f"{m['pss']:6.0f} MiB {m['pss'] / anchor['pss']:4.2f}×"]
        print(f"{kind:14}" + "".join(f"{c:>16}" for c in cells))
    print("PSS by process, medians in MiB:")
    for kind in kinds:
        names = sorted({name for r in results[kind] for name in r["pss_by"]})
        parts = [f"{name} {statistics.median(r['pss_by'].get(name, 0) for r in results[kind]):.0f}"
                 for name in names]
        print(f"  {kind:14}" + ", ".join(parts))


if __name__ == "__main__":
    main()
