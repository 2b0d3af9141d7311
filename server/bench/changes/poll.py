#!/usr/bin/env python3
"""Clients of the order lists' change feed, for run.sh: CLIENTS kept-alive connections, client i
speaking with line i of TOKENS, each asking `order/changes?since=V` every INTERVAL seconds with
the version of its last answer, their
first questions spread evenly over the first interval (so 1,000 clients every 10 s are a steady
100 requests a second). Clients come from many loopback addresses (127.0.1.1, …) as a head
office's PCs would, so the per-address cap does not refuse them. Runs for SECONDS, then prints
one JSON line: requests answered, failures, answers that named a kind, and the answer times' p50
and p99 in milliseconds.
"""

import argparse
import asyncio
import json
import time
import urllib.parse

ADDRESSES = [f"127.0.1.{i}" for i in range(1, 101)]


async def read_answer(reader):
    head = await reader.readuntil(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":", 1)[1])
    body = await reader.readexactly(length)
    return head.split(b" ", 2)[1] == b"200", json.loads(body)


async def client(i, args, token, stats, end):
    await asyncio.sleep(i * args.interval / args.clients)
    reader, writer = await asyncio.open_connection(
        args.host, args.port, local_addr=(ADDRESSES[i % len(ADDRESSES)], 0))
    since = 0
    next_at = time.monotonic()
    while next_at < end:
        request = (f"GET /api/v1/order/changes?since={urllib.parse.quote(str(since))} HTTP/1.1\r\n"
                   f"Host: {args.host}\r\nAuthorization: Bearer {token}\r\n\r\n")
        started = time.monotonic()
        writer.write(request.encode())
        await writer.drain()
        ok, answer = await read_answer(reader)
        if ok and answer.get("code") == 0:
            since = answer["data"]["version"]
            stats["times"].append(time.monotonic() - started)
            stats["with_kinds"] += 1 if answer["data"]["kinds"] else 0
        else:
            stats["failures"] += 1
        next_at += args.interval
        await asyncio.sleep(max(0.0, next_at - time.monotonic()))
    writer.close()


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--tokens", required=True)
    parser.add_argument("--clients", type=int, default=1000)
    parser.add_argument("--interval", type=float, default=10.0)
    parser.add_argument("--seconds", type=float, default=70.0)
    args = parser.parse_args()
    stats = {"times": [], "failures": 0, "with_kinds": 0}
    with open(args.tokens) as lines:
        tokens = [line.strip() for line in lines if line.strip()]
    end = time.monotonic() + args.seconds
    await asyncio.gather(*(client(i, args, tokens[i % len(tokens)], stats, end)
                           for i in range(args.clients)))
    times = sorted(stats["times"])
    pick = lambda q: round(times[min(len(times) - 1, int(q * len(times)))] * 1000, 3)
    print(json.dumps({"answered": len(times), "failures": stats["failures"],
                      "with_kinds": stats["with_kinds"],
                      "p50_ms": pick(0.5), "p99_ms": pick(0.99)}))


if __name__ == "__main__":
    asyncio.run(main())
