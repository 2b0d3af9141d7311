#!/usr/bin/env python3
"""Two order servers on one PostgreSQL database behind Debian's HAProxy, as the operator's guide
sets them up, telling them each store PC's address by the PROXY protocol (--mode proxy) or by
X-Forwarded-For (--mode xff). Store PCs are loopback addresses of their own (127.0.0.2, …); the
balancer connects to the servers from 127.0.0.9, the only trusted proxy.

Checks: the captcha rate, the failed sign-in limit and (with the PROXY protocol) the connection
cap count per store PC, and the online users and the sign-in log show it; a client that is not
the balancer cannot choose its address; and one
instance restarted the rolling way (drained at the balancer, stopped, started, put back) under a
stream of requests loses none of them."""
import argparse
import http.client
import json
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

PASSWORD = "Balancer-Test-2027"
BALANCER = "127.0.0.9"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def call(port, path, source, method="GET", body=None, token=None, headers=None):
    """One request on a connection of its own from `source`; (status, envelope or text)."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10, source_address=(source, 0))
    sent = {"Connection": "close", **(headers or {})}
    if token:
        sent["Authorization"] = "Bearer " + token
    if body is not None:
        sent["Content-Type"] = "application/json"
        body = json.dumps(body)
    conn.request(method, path, body=body, headers=sent)
    answer = conn.getresponse()
    text = answer.read().decode()
    conn.close()
    try:
        return answer.status, json.loads(text)
    except ValueError:
        return answer.status, text


class Instance:
    def __init__(self, args, work, name):
        self.args, self.port, self.name = args, free_port(), name
        self.data = os.path.join(work, name)
        self.log = open(os.path.join(work, name + ".log"), "ab")
        self.process = None

    def start(self):
        env = dict(os.environ, LANXI_SEED_PASSWORD=PASSWORD, LANXI_TRUSTED_PROXIES=BALANCER,
                   LANXI_CAPTCHAS_PER_ADDRESS_PER_MINUTE="3", LANXI_LOGIN_FAILURES_PER_ADDRESS="3",
                   LANXI_CONNECTIONS_PER_ADDRESS="2")
        self.process = subprocess.Popen(
            [self.args.server, "--listen", f"127.0.0.1:{self.port}", "--database",
             self.args.database, "--data-dir", self.data, "--test-hooks"],
            env=env, stdout=self.log, stderr=self.log)
        for _ in range(200):
            try:
                if call(self.port, "/readyz", "127.0.0.1")[0] == 200:
                    return
            except OSError:
                pass
            time.sleep(0.1)
        raise SystemExit(f"{self.name} did not get ready")

    def stop(self):
        self.process.terminate()
        if self.process.wait(timeout=30) != 0:
            raise SystemExit(f"{self.name} did not stop cleanly")


def haproxy_config(mode, port, admin, instances):
    proxy = mode == "proxy"
    lines = [
        "global", f"  stats socket {admin} level admin", "defaults",
        f"  mode {'tcp' if proxy else 'http'}", "  timeout connect 2s", "  timeout client 30s",
        "  timeout server 30s", "  retries 3", "  option redispatch",
        "frontend orders", f"  bind 127.0.0.1:{port}", "  default_backend lanxi_orders",
        "backend lanxi_orders", "  balance roundrobin", f"  source {BALANCER}",
        "  option httpchk GET /readyz", "  http-check expect status 200",
        "  default-server check inter 200ms fall 2 rise 1",
    ]
    if not proxy:
        lines += ["  option forwardfor", "  retry-on conn-failure empty-response"]
    for i, instance in enumerate(instances):
        send = (" send-proxy-v2" if i == 0 else " send-proxy") if proxy else ""
        lines.append(f"  server {instance.name} 127.0.0.1:{instance.port}{send}")
    return "\n".join(lines) + "\n"


def admin_command(admin, command):
    with socket.socket(socket.AF_UNIX) as s:
        s.connect(admin)
        s.sendall(command.encode() + b"\n")
        return s.recv(65536).decode()


def captcha(port, source, headers=None):
    return call(port, "/api/v1/pub/captcha/get", source, headers=headers)[1]


def failed_sign_in(port, source):
    body = {"username": "admin", "password": "wrong", "verifyCode": "x", "verifyKey": "x"}
    return call(port, "/api/v1/system/login", source, "POST", body)[1]["message"]


def sign_in(port, source):
    key = captcha(port, source)["data"]["key"]
    code = call(port, f"/api/v1/test/captcha?key={key}", source)[1]["data"]["code"]
    body = {"username": "admin", "password": PASSWORD, "verifyCode": code, "verifyKey": key}
    return call(port, "/api/v1/system/login", source, "POST", body)[1]["data"]["token"]


failures = []


def check(holds, what):
    print(("ok: " if holds else "FAILED: ") + what)
    if not holds:
        failures.append(what)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--database", required=True)
    parser.add_argument("--haproxy", default="/usr/sbin/haproxy")
    parser.add_argument("--mode", choices=["proxy", "xff"], required=True)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="lanxi-balancer-")
    instances = [Instance(args, work, "orders1"), Instance(args, work, "orders2")]
    for instance in instances:
        instance.start()
    port, admin = free_port(), os.path.join(work, "haproxy.sock")
    config = os.path.join(work, "haproxy.cfg")
    with open(config, "w") as f:
        f.write(haproxy_config(args.mode, port, admin, instances))
    balancer = subprocess.Popen([args.haproxy, "-db", "-f", config],
                                stdout=subprocess.DEVNULL, stderr=open(config + ".log", "wb"))
    try:
        for _ in range(100):
            try:
                if call(port, "/readyz", "127.0.0.1")[0] == 200:
                    break
            except OSError:
                time.sleep(0.1)
        run_checks(args.mode, port, admin, instances)
    finally:
        balancer.terminate()
        balancer.wait()
        for instance in instances:
            if instance.process.poll() is None:
                instance.stop()
    if failures:
        for instance in instances:
            sys.stderr.write(open(os.path.join(work, instance.name + ".log")).read()[-3000:])
        raise SystemExit(f"{len(failures)} checks failed ({args.mode})")


def run_checks(mode, port, admin, instances):
    # Captchas: three a minute per store PC, whichever instance answers.
    given = [captcha(port, "127.0.0.2").get("code") for _ in range(4)]
    check(given == [0, 0, 0, 1], f"store PC 127.0.0.2 gets three captchas, not a fourth ({given})")
    check(captcha(port, "127.0.0.3").get("code") == 0, "store PC 127.0.0.3 still gets its own")
    # A store PC that says it is another one is still itself.
    forged = captcha(port, "127.0.0.2", {"X-Forwarded-For": "192.0.2.99"}).get("code")
    check(forged == 1, "a forged X-Forwarded-For through the balancer changes nothing")
    direct = captcha(instances[0].port, "127.0.0.2", {"X-Forwarded-For": "192.0.2.98"})
    check(direct.get("code") == 1, "nor one sent to an instance directly")
    with socket.create_connection(("127.0.0.1", instances[0].port),
                                  source_address=("127.0.0.5", 0), timeout=10) as s:
        s.sendall(b"PROXY TCP4 192.0.2.97 127.0.0.1 1 2\r\nGET /healthz HTTP/1.1\r\n\r\n")
        check(s.recv(64).startswith(b"HTTP/1.1 400"), "a PROXY header from elsewhere is refused")

    # Failed sign-ins: three per store PC, then that PC (only) is held off.
    seen = [failed_sign_in(port, "127.0.0.4") for _ in range(4)]
    check(seen[3] == "登录失败次数过多，请稍后再试" and seen[0] == "验证码错误",
          f"store PC 127.0.0.4 is held off after three failures ({seen})")
    check(failed_sign_in(port, "127.0.0.5") == "验证码错误", "store PC 127.0.0.5 is not")

    if mode == "proxy":
        # Two connections per store PC on each instance: of six kept open from one PC, four
        # are answered; another PC is answered meanwhile.
        held, answered = [], 0
        for _ in range(6):
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5,
                                              source_address=("127.0.0.6", 0))
            try:
                conn.request("GET", "/healthz")
                answered += conn.getresponse().read() == b"ok\n"
            except (OSError, http.client.HTTPException):
                pass
            held.append(conn)
        check(answered == 4, f"four of six connections from one store PC are let in ({answered})")
        check(call(port, "/healthz", "127.0.0.7")[0] == 200, "another store PC is let in")
        for conn in held:
            conn.close()

    # The online users and the sign-in log show the store PC, not the balancer.
    token = sign_in(port, "127.0.0.8")
    online = call(port, "/api/v1/system/online/list?pageNum=1&pageSize=50", "127.0.0.8",
                  token=token)[1]["data"]["list"]
    check([row["ip"] for row in online] == ["127.0.0.8"],
          f"the online users show the store PC ({[row['ip'] for row in online]})")
    logged = call(port, "/api/v1/system/loginLog/list?pageNum=1&pageSize=50&ipaddr=127.0.0.4",
                  "127.0.0.8", token=token)[1]["data"]
    check(logged["total"] == 4 and {row["ipaddr"] for row in logged["list"]} == {"127.0.0.4"},
          f"the sign-in log shows the store PC's four failures ({logged['total']})")

    # A rolling restart of orders1 under a stream of requests: none is lost.
    lost, done, stop, phase = [], [0], threading.Event(), ["before"]

    def load(source):
        while not stop.is_set():
            try:
                status, envelope = call(port, "/api/v1/order/okglass/list?pageNum=1&pageSize=5",
                                        source, token=token)
                if status != 200 or envelope.get("code") != 0:
                    lost.append((phase[0], status))
            except (OSError, http.client.HTTPException) as e:
                lost.append((phase[0], repr(e)))
            done[0] += 1

    # A store PC each, so the connection cap never refuses them.
    threads = [threading.Thread(target=load, args=(f"127.0.0.{10 + i}",)) for i in range(4)]
    for thread in threads:
        thread.start()
    time.sleep(1)
    admin_command(admin, "set server lanxi_orders/orders1 state drain")
    phase[0] = "drained"
    time.sleep(1)
    phase[0] = "stopping"
    instances[0].stop()
    phase[0] = "starting"
    instances[0].start()
    phase[0] = "started"
    admin_command(admin, "set server lanxi_orders/orders1 state ready")
    phase[0] = "back"
    time.sleep(2)
    stop.set()
    for thread in threads:
        thread.join()
    check(done[0] > 100 and not lost,
          f"a rolling restart under {done[0]} requests loses none ({lost[:5]})")


if __name__ == "__main__":
    main()
