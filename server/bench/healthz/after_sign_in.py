#!/usr/bin/env python3
"""Times /healthz asked right after a sign-in (a slow request: the password's hash) has begun.

One sign-in at a time on its own connection, then, a moment later, /healthz on another
kept-alive one; the sign-in's answer is read after the probe's, and the next round waits a while
so that the server is idle again when it begins. The probe's time is how long a slow request that
has just begun holds up another connection's answer."""
import argparse
import http.client
import json
import socket
import statistics
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--rounds", type=int, default=100)
    parser.add_argument("--name", default="server")
    parser.add_argument("--results", help="a file to append NAME MEDIAN P99 LONGEST to")
    args = parser.parse_args()
    api = http.client.HTTPConnection("127.0.0.1", args.port, timeout=60)
    probe = http.client.HTTPConnection("127.0.0.1", args.port, timeout=60)
    probe.connect()
    probe.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def get(path):
        api.request("GET", path)
        return json.loads(api.getresponse().read())

    times = []
    for _ in range(args.rounds):
        key = get("/api/v1/pub/captcha/get")["data"]["key"]
        code = get(f"/api/v1/test/captcha?key={key}")["data"]["code"]
        body = json.dumps({"username": "admin", "password": args.password, "verifyCode": code,
                           "verifyKey": key})
        api.request("POST", "/api/v1/system/login", body, {"Content-Type": "application/json"})
        time.sleep(0.001)  # the sign-in is at work
        begun = time.perf_counter()
        probe.request("GET", "/healthz")
        assert probe.getresponse().read() == b"ok\n"
        times.append((time.perf_counter() - begun) * 1000)
        assert json.loads(api.getresponse().read())["code"] == 0
        time.sleep(0.05)
    times.sort()
    median, p99 = statistics.median(times), times[int(len(times) * 0.99)]
    print(f"{args.name}: /healthz 1 ms after a sign-in began: {len(times)} answers, median "
          f"{median:.2f} ms, p99 {p99:.2f} ms, longest {times[-1]:.2f} ms, "
          f"{sum(t > 1 for t in times)} over 1 ms")
    if args.results:
        with open(args.results, "a") as out:
            out.write(f"{args.name} {median:.3f} {p99:.3f} {times[-1]:.3f}\n")


if __name__ == "__main__":
    main()
