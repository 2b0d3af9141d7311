#!/usr/bin/env python3
"""Times /healthz on a kept-alive connection while SIGN_INS clients sign in over and over."""
import argparse
import http.client
import json
import statistics
import threading
import time


def sign_in_loop(port, password, stop, done):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)

    def get(path):
        conn.request("GET", path)
        return json.loads(conn.getresponse().read())

    while not stop.is_set():
        key = get("/api/v1/pub/captcha/get")["data"]["key"]
        code = get(f"/api/v1/test/captcha?key={key}")["data"]["code"]
        body = json.dumps({"username": "admin", "password": password, "verifyCode": code,
                           "verifyKey": key})
        conn.request("POST", "/api/v1/system/login", body, {"Content-Type": "application/json"})
        if json.loads(conn.getresponse().read())["code"] == 0:
            done.append(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--sign-ins", type=int, default=40)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--name", default="server")
    parser.add_argument("--results", help="a file to append NAME MEDIAN P99 LONGEST to")
    args = parser.parse_args()
    stop, done = threading.Event(), []
    clients = [threading.Thread(target=sign_in_loop, args=(args.port, args.password, stop, done))
               for _ in range(args.sign_ins)]
    for client in clients:
        client.start()
    time.sleep(2)  # every client in its loop
    probe = http.client.HTTPConnection("127.0.0.1", args.port, timeout=60)
    times, signed_before = [], len(done)
    started = time.monotonic()
    while time.monotonic() - started < args.seconds:
        begun = time.perf_counter()
        probe.request("GET", "/healthz")
        assert probe.getresponse().read() == b"ok\n"
        times.append((time.perf_counter() - begun) * 1000)
        time.sleep(0.01)
    signed = len(done) - signed_before
    stop.set()
    for client in clients:
        client.join()
    times.sort()
    median, p99 = statistics.median(times), times[int(len(times) * 0.99)]
    print(f"{args.name}: /healthz under {args.sign_ins} sign-ins: {len(times)} answers, median "
          f"{median:.2f} ms, p99 {p99:.2f} ms, longest {times[-1]:.2f} ms; "
          f"{signed / args.seconds:.1f} sign-ins per second")
    if args.results:
        with open(args.results, "a") as out:
            out.write(f"{args.name} {median:.3f} {p99:.3f} {times[-1]:.3f}\n")


if __name__ == "__main__":
    main()
