#!/usr/bin/env python3
"""Order writers for the change-feed benchmarks (run.sh, writes.sh).

`steady`: changes orders at RATE per second over the stores whose tokens are given (one line
per store in TOKENS), the reviewer (REVIEWER) rejecting some and the stores resubmitting and
correcting them: adds, edits, rejections and resubmissions, as a group's working day. Prints
one JSON line: changes done, refused, failed.

`flat-out`: WRITERS threads, each with its own token (TOKENS, one line per writer) and an
OK-lens order of its own that it edits again and again for SECONDS: the cost of one order write
when many are written at once. Prints one JSON line: writes, failures, p50 and p99 in
milliseconds.
"""

import argparse
import http.client
import json
import random
import sys
import threading
import time

ORDER = {"orderType": "afd", "customerName": "压测客户", "age": 12, "eyeSide": "R",
         "phone": "13812345678", "shippingAddress": "杭州市测试路 1 号",
         "contactPerson": "测试联系人", "sphere": -2.25, "fk3Mm": 42.3, "reduction": -2.5,
         "positioningArc": 42.25, "orderDiameter": 10.6, "afdInfo": "3档",
         "lensType": "AFD片", "notes": "", "orderStatus": "pending", "rejectReason": ""}
NAMES = ["王芳", "李娜", "张伟", "王伟", "李芳", "张娜"]


class Api:
    """One kept-alive connection speaking for one token."""

    def __init__(self, port, token):
        self.connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        self.token = token
        # Each order's revision as this writer left it: only the order's own store edits it.
        self.revisions = {}

    def call(self, method, path, body=None):
        headers = {"Authorization": "Bearer " + self.token}
        data = None
        if body is not None:
            data = json.dumps(body).encode()
            headers["Content-Type"] = "application/json"
        try:
            self.connection.request(method, "/api/v1/" + path, body=data, headers=headers)
            answer = self.connection.getresponse()
        except (http.client.RemoteDisconnected, ConnectionResetError, BrokenPipeError):
            # The server closed the kept-alive connection while it was idle: once more on a new
            # one (the request was not read).
            self.connection.close()
            self.connection.request(method, "/api/v1/" + path, body=data, headers=headers)
            answer = self.connection.getresponse()
        envelope = json.loads(answer.read())
        return answer.status, envelope

    def add(self):
        """Adds an OK-lens order; returns its key (None when refused)."""
        _, proposal = self.call("GET", "order/okglass/preadd")
        if proposal.get("code") != 0:
            return None
        body = dict(ORDER, orderId=proposal["data"]["orderId"] + "0",
                    customerName=random.choice(NAMES))
        _, added = self.call("POST", "order/okglass/add", body)
        if added.get("code") != 0:
            return None
        _, listed = self.call("GET", "order/okglass/list?pageNum=1&pageSize=1"
                              "&sortField=createTime&sortOrder=descending")
        rows = listed.get("data", {}).get("orderList", [])
        if not rows:
            return None
        self.revisions[rows[0]["id"]] = rows[0].get("revision", 0)
        return rows[0]["id"]

    def edit(self, key):
        """Edits the order on the revision this writer last saw (an edit raises it by one)."""
        status, answer = self.call("PUT", "order/okglass/edit",
                                   dict(ORDER, id=key, customerName=random.choice(NAMES),
                                        revision=self.revisions.get(key, 0)))
        if answer.get("code") == 0:
            self.revisions[key] = self.revisions.get(key, 0) + 1
        return status, answer


def tokens_of(path):
    with open(path) as lines:
        return [line.strip() for line in lines if line.strip()]


def steady(args):
    stores = [Api(args.port, token) for token in tokens_of(args.tokens)]
    reviewer = Api(args.port, args.reviewer)
    orders = {i: {} for i in range(len(stores))}  # store → key → status
    done = refused = failed = 0
    end = time.monotonic() + args.seconds
    next_at = time.monotonic()
    while next_at < end:
        i = random.randrange(len(stores))
        store, mine = stores[i], orders[i]
        pending = [k for k, s in mine.items() if s == "pending"]
        rejected = [k for k, s in mine.items() if s == "rejected"]
        roll = random.random()
        try:
            if len(mine) < 3 or roll < 0.3:
                key = store.add()
                ok = key is not None
                if ok:
                    mine[key] = "pending"
            elif roll < 0.6:
                status, answer = store.edit(random.choice(list(mine)))
                ok = answer.get("code") == 0
            elif roll < 0.8 and pending:
                key = random.choice(pending)
                _, answer = reviewer.call("PUT", "order/okglass/setStatus",
                                          {"id": key, "status": "rejected",
                                           "rejectReason": "请核对参数"})
                ok = answer.get("code") == 0
                if ok:
                    mine[key] = "rejected"
            elif rejected:
                key = random.choice(rejected)
                _, answer = store.call("PUT", "order/okglass/setStatus",
                                       {"id": key, "status": "pending"})
                ok = answer.get("code") == 0
                if ok:
                    mine[key] = "pending"
            else:
                key = store.add()
                ok = key is not None
                if ok:
                    mine[key] = "pending"
            done += 1 if ok else 0
            refused += 0 if ok else 1
        except (OSError, http.client.HTTPException, ValueError) as error:
            failed += 1
            print("orders.py: %r" % error, file=sys.stderr)
        next_at += 1.0 / args.rate
        time.sleep(max(0.0, next_at - time.monotonic()))
    print(json.dumps({"changes": done, "refused": refused, "failed": failed}))


def flat_out(args):
    tokens = tokens_of(args.tokens)
    writers = [Api(args.port, token) for token in tokens]
    keys = [writer.add() for writer in writers]
    times, failures = [], [0]
    lock = threading.Lock()
    start = threading.Barrier(len(writers))

    def write(writer, key):
        mine = []
        start.wait()
        end = time.monotonic() + args.seconds
        while time.monotonic() < end:
            began = time.monotonic()
            try:
                _, answer = writer.edit(key)
                ok = answer.get("code") == 0
            except (OSError, http.client.HTTPException, ValueError):
                ok = False
            if ok:
                mine.append(time.monotonic() - began)
            else:
                with lock:
                    failures[0] += 1
        with lock:
            times.extend(mine)

    threads = [threading.Thread(target=write, args=(w, k)) for w, k in zip(writers, keys)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    times.sort()
    pick = lambda q: round(times[min(len(times) - 1, int(q * len(times)))] * 1000, 2)
    print(json.dumps({"writes": len(times), "failures": failures[0], "per_second":
                      round(len(times) / args.seconds, 1), "p50_ms": pick(0.5),
                      "p99_ms": pick(0.99)}))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["steady", "flat-out"])
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--tokens", required=True)
    parser.add_argument("--reviewer", default="")
    parser.add_argument("--rate", type=float, default=10.0)
    parser.add_argument("--seconds", type=float, default=60.0)
    args = parser.parse_args()
    (steady if args.mode == "steady" else flat_out)(args)


if __name__ == "__main__":
    main()
