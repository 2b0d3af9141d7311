#!/usr/bin/env python3
"""A new client's first answer: connects, sends the small signed-in call with Connection: close
and reads the answer to its end, COUNT times one after another; prints how long each took
(connect, request, answer) as median, 99th percentile and most, and how many failed."""
import argparse
import socket
import ssl
import statistics
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--token", required=True)
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--tls", action="store_true")
    args = parser.parse_args()
    context = ssl._create_unverified_context() if args.tls else None
    request = (
        "GET /api/v1/system/dict/data/getDictData?dictType=sys_user_sex&defaultValue= HTTP/1.1\r\n"
        f"Host: 127.0.0.1\r\nAuthorization: Bearer {args.token}\r\nConnection: close\r\n\r\n"
    ).encode()
    times, failed = [], 0
    for _ in range(args.count):
        started = time.perf_counter()
        try:
            with socket.create_connection(("127.0.0.1", args.port), timeout=30) as raw:
                conn = context.wrap_socket(raw, server_hostname="localhost") if context else raw
                conn.sendall(request)
                answer = b""
                while chunk := conn.recv(65536):
                    answer += chunk
            if not answer.startswith(b"HTTP/1.1 200"):
                failed += 1
                continue
        except OSError:
            failed += 1
            continue
        times.append((time.perf_counter() - started) * 1000)
    times.sort()
    p99 = times[min(len(times) - 1, int(len(times) * 0.99))] if times else float("nan")
    median = statistics.median(times) if times else float("nan")
    most = times[-1] if times else float("nan")
    print(f"{len(times)} first answers: median {median:.2f} ms, p99 {p99:.2f} ms, "
          f"most {most:.2f} ms; {failed} failed")


if __name__ == "__main__":
    main()
