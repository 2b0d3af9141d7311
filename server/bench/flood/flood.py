#!/usr/bin/env python3
"""Holds a flood of connections open against the order server, for run.sh.

Idle kept-alive connections each ask once (an unknown path: 404, kept alive) and then wait;
slow-head connections send a request line and then a header line every second; slow-body
connections send a head announcing 1 MiB and then a byte every second. A slow connection that
the server ends is replaced at once, so that as many are held all the time, and its lifetime is
recorded. Clients come from many loopback addresses (127.0.1.1, …) as a head office's PCs would,
so the per-address cap does not refuse them. Runs until killed (SIGTERM), then prints one JSON
line of what it saw.
"""

import argparse
import asyncio
import json
import signal
import ssl
import time

ADDRESSES = [f"127.0.1.{i}" for i in range(1, 101)]


def pick(i):
    return ADDRESSES[i % len(ADDRESSES)]


class Flood:
    def __init__(self, args):
        self.args = args
        self.tls = None
        if args.tls:
            self.tls = ssl.create_default_context()
            self.tls.check_hostname = False
            self.tls.verify_mode = ssl.CERT_NONE
        self.idle_open = 0
        self.idle_failed = 0
        self.lifetimes = {"head": [], "body": []}
        self.answers = {"head": {}, "body": {}}
        self.held = {"head": 0, "body": 0}
        self.writers = []

    async def connect(self, i):
        return await asyncio.open_connection(
            "127.0.0.1", self.args.port, ssl=self.tls, local_addr=(pick(i), 0),
            server_hostname="localhost" if self.tls else None)

    async def idle(self, i, gate):
        async with gate:
            try:
                reader, writer = await self.connect(i)
                writer.write(b"GET /api/v1/flood/idle HTTP/1.1\r\nHost: x\r\n\r\n")
                head = await reader.readuntil(b"\r\n\r\n")
                length = 0
                for line in head.split(b"\r\n"):
                    if line.lower().startswith(b"content-length:"):
                        length = int(line.split(b":")[1])
                await reader.readexactly(length)
                self.writers.append(writer)
                self.idle_open += 1
            except (OSError, asyncio.IncompleteReadError, ssl.SSLError):
                self.idle_failed += 1

    async def slow(self, kind, i):
        while True:
            try:
                reader, writer = await self.connect(i)
            except OSError:
                await asyncio.sleep(0.5)
                continue
            started = time.monotonic()
            self.held[kind] += 1
            if kind == "head":
                writer.write(b"GET /api/v1/pub/captcha/get HTTP/1.1\r\n")
                trickle = b"X-Slow: 1\r\n"
            else:
                writer.write(b"POST /api/v1/system/login HTTP/1.1\r\nHost: x\r\n"
                             b"Content-Type: application/json\r\nContent-Length: 1048576\r\n\r\n{")
                trickle = b" "

            async def feed():
                while True:
                    await asyncio.sleep(1)
                    writer.write(trickle)
                    await writer.drain()

            feeder = asyncio.ensure_future(feed())
            answer = b""
            try:
                answer = await reader.read(64)
                while await reader.read(4096):
                    pass
            except (OSError, ssl.SSLError):
                pass
            feeder.cancel()
            writer.close()
            self.held[kind] -= 1
            self.lifetimes[kind].append(time.monotonic() - started)
            status = answer[9:12].decode(errors="replace") or "closed"
            self.answers[kind][status] = self.answers[kind].get(status, 0) + 1

    def report(self):
        def spread(values):
            if not values:
                return None
            values = sorted(values)
            return {"ended": len(values), "min_s": round(values[0], 2),
                    "max_s": round(values[-1], 2)}
        return {"idle_open": self.idle_open, "idle_failed": self.idle_failed,
                "slow_head": spread(self.lifetimes["head"]),
                "slow_head_answers": self.answers["head"],
                "slow_body": spread(self.lifetimes["body"]),
                "slow_body_answers": self.answers["body"]}


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--tls", action="store_true")
    parser.add_argument("--idle", type=int, default=0)
    parser.add_argument("--slow-head", type=int, default=0)
    parser.add_argument("--slow-body", type=int, default=0)
    parser.add_argument("--ready", required=True, help="file written once the flood is held")
    args = parser.parse_args()
    flood = Flood(args)
    gate = asyncio.Semaphore(200)
    await asyncio.gather(*(flood.idle(i, gate) for i in range(args.idle)))
    tasks = [asyncio.ensure_future(flood.slow("head", i)) for i in range(args.slow_head)]
    tasks += [asyncio.ensure_future(flood.slow("body", i)) for i in range(args.slow_body)]
    while flood.held["head"] < args.slow_head or flood.held["body"] < args.slow_body:
        await asyncio.sleep(0.1)
    with open(args.ready, "w") as ready:
        ready.write("held\n")
    stop = asyncio.Event()
    asyncio.get_running_loop().add_signal_handler(signal.SIGTERM, stop.set)
    await stop.wait()
    print(json.dumps(flood.report()), flush=True)
    for task in tasks:
        task.cancel()


if __name__ == "__main__":
    asyncio.run(main())
